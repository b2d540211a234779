// Start-up and the main window.
#include <QApplication>
#include <QIcon>
#include <QSet>
#include <QRadioButton>
#include <QTest>
#include <algorithm>

#include "AppFixture.h"
#include "gui/SysUtils.h"

namespace {

using apptest::AppFixture;
using platform::testing::MultimediaCall;

using StartupTest = AppFixture;

// All three windows exist from start-up, so Form1, forminf and Form3 can be read here although
// only Form1 is on screen. Texts are compared in full, down to the two spaces that end the main
// caption, so a trimmed string would fail.
TEST_F(StartupTest, TheWindowsAreBuiltAsStoredAndOnlyTheMainOneIsShown) {
  EXPECT_EQ(Application->Title(), "Sonavell");
  EXPECT_EQ(Application->MainForm(), Form1);
  EXPECT_EQ(Form1->Caption(), "Ingyenes frekvencia generátor Orvanta  ");
  EXPECT_EQ(Form1->Left(), 375);
  EXPECT_EQ(Form1->Top(), 154);
  EXPECT_EQ(Form1->Width(), 628);
  EXPECT_EQ(Form1->Height(), 338);
  EXPECT_EQ(Form1->Label1->Caption(), "");
  EXPECT_EQ(Form1->Edit1->Text(), "3");
  EXPECT_EQ(Form1->RadioGroup1->ItemIndex(), 0);
  EXPECT_TRUE(Form1->RadioGroup1->Button(0)->isChecked());
  EXPECT_EQ(Form1->RadioGroup1->Button(0)->text().toStdString(), "Négyszög (alapértelmezett)");
  EXPECT_EQ(Form1->RadioGroup1->Button(1)->text().toStdString(), "Szinusz");
  EXPECT_EQ(Form1->Button5->Caption(), "Frekvencia generálás");
  EXPECT_EQ(Form1->Button2->Caption(), "Információ");
  EXPECT_EQ(Form1->Label2->Caption(), "Perc / frekvencia");
  EXPECT_EQ(Form1->Label3->Caption(), "(3 perc alapbeállítás)");
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(forminf->Visible());
  EXPECT_FALSE(Form3->Visible());
  EXPECT_EQ(forminf->Caption(), "info");
  EXPECT_EQ(Form3->Caption(), "Infomáció");
  // The controls' boxes and fonts as stored ("MS Sans Serif" drawn as Liberation Sans).
  EXPECT_EQ(Form1->Button5->Widget()->geometry(), QRect(392, 16, 185, 33));
  EXPECT_EQ(Form1->RadioGroup1->Widget()->geometry(), QRect(400, 112, 193, 81));
  EXPECT_EQ(Form1->Edit1->Widget()->geometry(), QRect(440, 232, 33, 24));
  EXPECT_EQ(Form1->Image1->Widget()->geometry(), QRect(64, 42, 297, 167));
  EXPECT_EQ(Form1->Label3->Left(), 488);
  const QFont font = Form1->Button5->Widget()->font();
  EXPECT_EQ(font.family().toStdString(), "Liberation Sans");
  EXPECT_EQ(font.pixelSize(), 13);
  EXPECT_TRUE(font.bold());
  EXPECT_EQ(Form1->Label3->Widget()->font().pixelSize(), 11);  // the window's font
  EXPECT_FALSE(Form1->Label3->Widget()->font().bold());
}

// Walks Qt's focus chain from Button2 and notes each control when the walk first reaches it. A
// chain member may be a child of the control, such as a radio button within the group, so ancestry
// counts as well as identity, and the search in `order` keeps a group from being entered twice.
// The chain is a ring, so 64 steps bound the walk if a control is never met.
TEST_F(StartupTest, TheTabOrderRunsInformacioRadioGroupStartMinutes) {
  const std::vector<TControl*> controls = {Form1->Button2, Form1->RadioGroup1, Form1->Button5, Form1->Edit1};
  std::vector<TControl*> order;
  QWidget* w = Form1->Button2->Widget();
  for (int i = 0; i < 64 && order.size() < controls.size(); ++i, w = w->nextInFocusChain())
    for (TControl* c : controls)
      if ((c->Widget() == w || c->Widget()->isAncestorOf(w)) && std::find(order.begin(), order.end(), c) == order.end())
        order.push_back(c);
  EXPECT_EQ(order, controls);
}

TEST_F(StartupTest, TheGeneratorAndTheTimerStartAsStored) {
  TToneGen* tone = Form1->ToneGen1;
  ASSERT_NE(tone, nullptr);
  EXPECT_EQ(tone->Owner(), Form1);
  EXPECT_EQ(tone->Duration(), 3000);
  EXPECT_EQ(tone->Frequency(), 440);
  EXPECT_TRUE(tone->Async());
  EXPECT_FALSE(tone->Loop());
  EXPECT_EQ(tone->AMFrequency(), 0.5f);
  for (int row = 0; row < kPartialRows; ++row) {
    EXPECT_EQ(tone->AMAmplitudes(row), 0);
    // The rows rise in steps of 0.5: row 0 holds 0.5, row 1 holds 1.0, row 2 holds 1.5. Such
    // halves are exact in a float, so plain equality is enough.
    EXPECT_EQ(tone->AMFrequencies(row), 0.5f * float(row + 1));
  }
  // The first generator sets the device to full volume.
  ASSERT_FALSE(sound.CallsOf(MultimediaCall::Kind::SetVolume).empty());
  EXPECT_EQ(sound.CallsOf(MultimediaCall::Kind::SetVolume).back().volume, 0xFFFFFFFFu);
  EXPECT_TRUE(sound.Plays().empty());
  // Timer1 ticks 180000 ms after start-up and every 180000 ms after that;
  // a tick with no run going on has no visible effect.
  EXPECT_EQ(Form1->Timer1->Interval(), 180000u);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  uint64_t next = 0;
  ASSERT_TRUE(clock.NextTick(next));
  EXPECT_EQ(next, 180000u);
  // 360000 ms takes in the ticks at 180000 and 360000, which leaves 540000 as the next one. The
  // checks after it show that neither tick opened the dialog or wrote to the label.
  clock.Advance(360000);
  ASSERT_TRUE(clock.NextTick(next));
  EXPECT_EQ(next, 540000u);
  EXPECT_FALSE(forminf->Visible());
  EXPECT_EQ(Form1->Label1->Caption(), "");
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(StartupTest, TheProgramRestoresTheDeviceVolumeWhenItEnds) {
  // Ending the program inside the test lets the recorder be read afterwards. Start-up leaves full
  // volume as the last setting, so a last value of 0x40003000 must come from this teardown. The
  // forms must not be used after this line.
  app.reset();
  ASSERT_FALSE(sound.CallsOf(MultimediaCall::Kind::SetVolume).empty());
  EXPECT_EQ(sound.CallsOf(MultimediaCall::Kind::SetVolume).back().volume, 0x40003000u);
}

TEST_F(StartupTest, ThePictureIsDecodedAndDrawnFromTheTopLeftCorner) {
  const QImage& picture = Form1->Image1->Picture();
  EXPECT_EQ(picture.width(), 300);
  EXPECT_EQ(picture.height(), 168);
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(41, 77, 103));
  EXPECT_EQ(picture.pixelColor(1, 0), QColor(39, 69, 97));
  EXPECT_EQ(picture.pixelColor(2, 0), QColor(50, 75, 105));
  // Drawn at its own size and clipped to the 297 x 167 box.
  const QImage shown = Form1->Image1->Widget()->grab().toImage();
  EXPECT_EQ(shown.size(), QSize(297, 167));
  EXPECT_EQ(shown.pixelColor(0, 0), picture.pixelColor(0, 0));
  // The far corner tells clipping from scaling: the 300 x 168 picture loses three columns and one
  // row, and pixel (296, 166) keeps its place. A picture shrunk to fit or centred would put
  // another pixel there.
  EXPECT_EQ(shown.pixelColor(296, 166), picture.pixelColor(296, 166));
}

TEST_F(StartupTest, TheWindowsCarryTheProgramsSixteenColourIcon) {
  const QIcon& icon = Application->Icon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(32, 32)});
  // Equal cache keys mean that the window shares the application's icon, not merely one that looks
  // the same.
  EXPECT_EQ(Form1->Window()->windowIcon().cacheKey(), icon.cacheKey());
  const QImage image = icon.pixmap(32, 32).toImage();
  QSet<QRgb> colours;
  // Fully transparent pixels are left out, since they show no colour and would add to the count.
  // The limit is an upper one because the picture need not use all sixteen.
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (qAlpha(image.pixel(x, y)) != 0) colours.insert(image.pixel(x, y));
  EXPECT_LE(colours.size(), 16);
}

TEST_F(StartupTest, TheRadioGroupSetsTheWaveformAtOnce) {
  // The second button goes first because index 0 is already chosen at start-up, so a click on it
  // would prove nothing. The point lies near the left edge, on the button's mark, as the middle of
  // a wide radio button can fall beyond the part that takes clicks.
  QTest::mouseClick(Form1->RadioGroup1->Button(1), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(Form1->RadioGroup1->ItemIndex(), 1);
  EXPECT_EQ(Form1->ToneGen1->Waveform(), tgSine);
  QTest::mouseClick(Form1->RadioGroup1->Button(0), Qt::LeftButton, {}, QPoint(6, 8));
  EXPECT_EQ(Form1->ToneGen1->Waveform(), tgSquare);
  EXPECT_TRUE(sound.Plays().empty());  // nothing sounds until a step starts
}

TEST_F(StartupTest, TwoPressesOfInformacioLeaveOneInformationWindowInFront) {
  Form1->Button2->Button()->click();
  Form1->Button2->Button()->click();
  EXPECT_TRUE(Form3->Visible());
  int shown = 0;
  // Counting top-level windows by title would catch a second window made by the second press,
  // which a look at Form3 alone would miss.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == "Infomáció") ++shown;
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(Form1->Visible());  // the main window stays usable
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The minutes field as each step reads it.
TEST_F(StartupTest, TheMinutesFieldIsReadAsAWholeNumberOfMinutes) {
  struct Row {
    const char* text;
    int minutes;  // -1: refused
    const char* box;
  };
  // Two messages tell two refusals apart: text that is no 32-bit integer, and an integer outside 0
  // to 35791. So 2147483648 gets the first and $7FFFFFFF, which is 2147483647, the second. The
  // upper limit keeps the period in milliseconds below 2^31: 35791 minutes are 2147460000 ms,
  // while 35792 would be 2147520000. A leading space passes, a trailing one does not.
  const Row rows[] = {
      {"3", 3, nullptr},
      {" 5", 5, nullptr},
      {"$A", 10, nullptr},
      {"0", 0, nullptr},
      {"35791", 35791, nullptr},
      {"5 ", -1, "'5 ' is not a valid integer value."},
      {"5.0", -1, "'5.0' is not a valid integer value."},
      {"", -1, "'' is not a valid integer value."},
      {"abc", -1, "'abc' is not a valid integer value."},
      {"2147483648", -1, "'2147483648' is not a valid integer value."},
      {"-1", -1, "'-1' is not a valid number of minutes: use 0 to 35791."},
      {"35792", -1, "'35792' is not a valid number of minutes: use 0 to 35791."},
      {"$7FFFFFFF", -1, "'$7FFFFFFF' is not a valid number of minutes: use 0 to 35791."},
  };
  for (const Row& row : rows) {
    if (row.minutes >= 0) {
      EXPECT_EQ(MinutesFromText(row.text), row.minutes) << row.text;
      continue;
    }
    // A refused text ends the run in step 1, before anything plays.
    dialogs.boxes.clear();
    // The rows share one running program, so both recordings start empty for each row; otherwise
    // the second refused text would find two boxes.
    sound.Clear();
    Form1->Edit1->SetText(row.text);
    const uint64_t before = clock.Now();
    Form1->Button5->Button()->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u) << row.text;
    EXPECT_EQ(dialogs.boxes[0].text, row.box);
    EXPECT_EQ(dialogs.boxes[0].caption, "Sonavell");
    EXPECT_EQ(dialogs.boxes[0].type, MB_OK | MB_ICONERROR);
    // The label already names the first frequency because a step writes its status before it reads
    // the minutes. The refusal then comes before any sound call, the dialog or a change to the
    // timer.
    EXPECT_EQ(Form1->Label1->Caption(), "Generált frekvencia: 9918HZ");
    EXPECT_TRUE(sound.Calls().empty()) << row.text;
    EXPECT_FALSE(forminf->Visible());
    EXPECT_EQ(Form1->Timer1->Interval(), 180000u);  // the timer is left as it was
    uint64_t next = 0;
    ASSERT_TRUE(clock.NextTick(next));
    // The clock stands still through all rows, so the first tick stays due at 180000. Restarting
    // the timer, even with the same period, would not show in this value, but a changed period
    // would.
    EXPECT_EQ(next, 180000u);
    EXPECT_EQ(clock.Now(), before);
  }
}

}  // namespace
