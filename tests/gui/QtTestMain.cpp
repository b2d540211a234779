// The main of the test programs that use windows: one QApplication for the
// whole program, on Qt's offscreen platform unless the caller chose one,
// with one screen of the size the lab's X servers have (1280 x 800), so
// that the stored windows fit on it as on a user's screen.
#include <QApplication>
#include <QTemporaryFile>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  QTemporaryFile screens;
  // The test command chooses the offscreen platform for every test; the
  // screen is added to it here all the same.
  const QByteArray chosen = qgetenv("QT_QPA_PLATFORM");
  if (chosen.isEmpty() || chosen == "offscreen") {
    QByteArray platform = "offscreen";
    if (screens.open()) {
      screens.write(R"({"screens": [{"name": "lab", "x": 0, "y": 0, "width": 1280, "height": 800,)"
                    R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      screens.flush();
      platform += ":configfile=" + screens.fileName().toLocal8Bit();
    }
    qputenv("QT_QPA_PLATFORM", platform);
  }
  QApplication qt(argc, argv);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
