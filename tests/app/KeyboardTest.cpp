// The windows from the keyboard: the focus when a window opens, Enter and
// Space on the focused button, Escape; and what a screen reader reads.
#include <QAccessible>
#include <QApplication>
#include <QTest>

#include "AppFixture.h"

namespace {

using apptest::AppFixture;
using KeyboardTest = AppFixture;

// A key typed into the window, where its focus is.
void Type(TForm* form, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QWidget* focus = form->Window()->focusWidget();
  ASSERT_NE(focus, nullptr) << form->Caption();
  QTest::keyClick(focus, key, modifiers);
}

TEST_F(KeyboardTest, EachWindowOpensWithTheFocusOnItsFirstControlThatTakesIt) {
  EXPECT_EQ(Form1->Window()->focusWidget(), Form1->Button2->Widget());  // "Információ"
  Form1->Button2->Button()->click();
  EXPECT_EQ(Form3->Window()->focusWidget(), Form3->Memo1->Widget());
  // The progress bar comes first in the dialog's tab order but takes no
  // focus: every step opens with the focus on "Megszakít".
  std::vector<int> onMegszakit;
  RunProgramme([&](int step) {
    if (forminf->Window()->focusWidget() == forminf->Button1->Widget()) onMegszakit.push_back(step);
    Tick();
  });
  EXPECT_EQ(onMegszakit.size(), 20u);
}

// A key ended the step when it closed the dialog's modal showing.
bool StepEnded() { return forminf->ModalResult() != mrNone; }

TEST_F(KeyboardTest, EachKeyOnMegszakitEndsOneStep) {
  struct Key {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
  };
  const Key keys[] = {
      {"Space", Qt::Key_Space, Qt::NoModifier},
      {"Enter", Qt::Key_Return, Qt::NoModifier},
      {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
      {"Escape", Qt::Key_Escape, Qt::NoModifier},  // as the dialog's close button
  };
  std::vector<std::string> ended;
  const auto seen = RunProgramme([&](int step) {
    if (step <= static_cast<int>(std::size(keys))) {
      Type(forminf, keys[step - 1].key, keys[step - 1].modifiers);
      if (StepEnded()) {
        ended.push_back(keys[step - 1].name);
        return;
      }
    }
    Tick();
  });
  EXPECT_EQ(seen.size(), 20u);
  EXPECT_EQ(ended, (std::vector<std::string>{"Space", "Enter", "keypad Enter", "Escape"}));
  EXPECT_EQ(seen[4].at, 0u);  // no tick ended the first four steps
  EXPECT_EQ(Form1->Label1->Caption(), "End");
}

TEST_F(KeyboardTest, AHeldEnterPressesOnce) {
  bool repeatEndedAStep = true;
  RunProgramme([&](int step) {
    if (step == 1) return QTest::keyPress(forminf->Button1->Widget(), Qt::Key_Return);
    if (step == 2) {
      // The held key's repeats reach the next step's dialog.
      QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
      QApplication::sendEvent(forminf->Button1->Widget(), &repeat);
      repeatEndedAStep = StepEnded();
    }
    Tick();
  });
  EXPECT_FALSE(repeatEndedAStep);
}

TEST_F(KeyboardTest, EnterOpensTheInformationWindowAndEscapeHidesIt) {
  Type(Form1, Qt::Key_Return);  // on "Információ"
  EXPECT_TRUE(Form3->Visible());
  Type(Form3, Qt::Key_Escape);
  EXPECT_FALSE(Form3->Visible());
  Type(Form1, Qt::Key_Space);
  EXPECT_TRUE(Form3->Visible());
  // Escape in the main window does not end the program.
  Type(Form1, Qt::Key_Escape);
  EXPECT_TRUE(Form1->Visible());
  EXPECT_FALSE(Application->Terminated());
  EXPECT_TRUE(sound.Plays().empty());
}

std::string AccessibleName(TControl* control) {
  QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control->Widget());
  return read != nullptr ? read->text(QAccessible::Name).toStdString() : "(none)";
}

TEST_F(KeyboardTest, AScreenReaderReadsTheButtonsTheStatusAndTheDialogsText) {
  EXPECT_EQ(AccessibleName(Form1->Button5), "Frekvencia generálás");
  EXPECT_EQ(AccessibleName(Form1->Button2), "Információ");
  std::vector<std::string> read;
  RunProgramme([&](int step) {
    if (step == 1)
      for (TControl* c : std::initializer_list<TControl*>{Form1->Label1, forminf->Label2, forminf->Label1, forminf->Button1})
        read.push_back(AccessibleName(c));
    Tick();
  });
  EXPECT_EQ(read, (std::vector<std::string>{"Generált frekvencia: 9918HZ", "Generált frekvencia:", "9918 Hz.", "Megszakít"}));
}

}  // namespace
