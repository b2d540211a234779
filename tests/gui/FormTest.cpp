// Forms built from stored descriptions: binding by name, read errors, the
// application's error box, modal and modeless showing, closing.
#include "gui/Form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "component/Description.h"
#include "gui/Application.h"
#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/Label.h"
#include "gui/Reader.h"
#include "gui/SysUtils.h"
#include "platform/dialogs.h"

namespace {

using component::DescriptionError;

// A form whose published names are the ones the stored description refers to. The handlers record
// what reached them, and the flags let a test make a click fail or a close be refused.
class TTestForm : public TForm {
 public:
  // Static, so the class name and the resource path can be had before a form exists.
  static constexpr const char* kClassName = "TTestForm";
  static constexpr const char* kDescription = ":/test/TestForm.form";
  // Publishing happens in the constructor because ReadForm looks the names up afterwards, to set
  // the fields and connect the events.
  explicit TTestForm(TComponent* owner) : TForm(owner) {
    PublishField("Button1", Button1);
    PublishField("Label1", Label1);
    PublishField("Edit1", Edit1);
    PublishMethod("Button1Click", &TTestForm::Button1Click);
    PublishMethod("FormMouseMove", &TTestForm::FormMouseMove);
    PublishMethod("FormClose", &TTestForm::FormClose);
  }
  void Button1Click(TComponent* sender) {
    // Recorded before the throw, so failed clicks count too.
    senders.push_back(sender);
    if (fail) throw Exception(error);
  }
  // Its parameters do not suit a click event, which is what the wrong shape case below needs.
  void FormMouseMove(TComponent*, TShiftState, int, int) {}
  void FormClose(TComponent*, TCloseAction& action) {
    // Counts each request to close, refused ones included; caNone is the answer that keeps the
    // form open.
    ++closes;
    if (keepOpen) action = TCloseAction::caNone;
  }

  // The three controls stay null until a description with objects of these names is read.
  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
  std::vector<TComponent*> senders;
  std::string error;
  bool fail = false;
  int closes = 0;
  bool keepOpen = false;
};

// The test form's description, read from the test program's resources.
std::string FormText() {
  QFile file(":/test/TestForm.form");
  // An EXPECT, because the fatal assertions of GoogleTest cannot be used in a function that
  // returns a value.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll().toStdString();
}

struct FormFixture : ::testing::Test {
  FormFixture() {
    app.Initialize();
    app.SetTitle("Sonavell");
    platform::SetDialogBackend(&dialogs);
  }
  // The destructor body runs before the members are destroyed, so the backend is taken out while
  // the recorder still exists.
  ~FormFixture() override { platform::SetDialogBackend(nullptr); }

  TTestForm* Load(const std::string& text = FormText()) {
    // The application is the owner, so the tests never delete a form.
    auto* form = new TTestForm(&app);
    ReadForm(*form, component::ParseDescription(text), "TTestForm");
    return form;
  }

  TApplication app;
  platform::testing::RecordingDialogs dialogs;
};

TEST_F(FormFixture, BuildsTheFormAndBindsFieldsAndHandlersByName) {
  TTestForm* form = Load();
  EXPECT_EQ(form->Name(), "Test1");
  EXPECT_EQ(form->Caption(), "Próba");
  EXPECT_EQ(form->Left(), 100);
  EXPECT_EQ(form->Width(), 300);
  EXPECT_EQ(form->Height(), 200);
  ASSERT_NE(form->Button1, nullptr);
  EXPECT_EQ(form->Edit1->Text(), "3");
  EXPECT_EQ(form->Label1->Caption(), "Címke");
  EXPECT_EQ(form->Button1->Widget()->parentWidget(), form->Window());
  // Qt's click() acts like a press by the user, so this goes through the handler bound by name
  // from the description.
  form->Button1->Button()->click();
  EXPECT_EQ(form->senders, std::vector<TComponent*>{form->Button1});
  // Reading a description alone must not show the form.
  EXPECT_FALSE(form->Visible());
}

TEST_F(FormFixture, AnUnknownHandlerPropertyOrClassIsAReadErrorNamingTheLine) {
  struct Case {
    const char* from;
    const char* to;
    int line;
    const char* property;
  };
  // The expected line numbers count lines of the form resource, so adding or removing lines there
  // means adjusting them. An empty property means that the error concerns the object as a whole.
  const Case cases[] = {
      {"OnClick = Button1Click", "OnClick = Button9Click", 20, "OnClick"},
      {"OnClick = Button1Click", "OnClick = FormMouseMove", 20, "OnClick"},  // wrong shape
      {"OnClose = FormClose", "OnClose = Button1Click", 7, "OnClose"},
      {"Caption = \"OK\"", "Kaption = \"OK\"", 18, "Kaption"},
      {"Caption = \"OK\"", "Caption = 12", 18, "Caption"},
      {"TabOrder = 1", "Visible = True", 19, "Visible"},  // booleans are true and false
      {"TabOrder = 1", "Cursor = crWait", 19, "Cursor"},
      {"object Edit1: TEdit", "object Edit1: TMystery", 22, ""},
      {"object Edit1: TEdit", "object Edit1: TLabel", 22, ""},  // the field holds a TEdit
      {"TabOrder = 0", "TabOrder = 0\n    object Inner: TButton\n    end", 29, ""},  // a control in a control
  };
  for (const Case& c : cases) {
    std::string text = FormText();
    // Changes the first occurrence. If the text to replace is not in the resource, replace throws
    // std::out_of_range and the test fails instead of passing unnoticed.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    try {
      Load(text);
      ADD_FAILURE() << c.to << " was accepted";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.to;
      EXPECT_EQ(e.Property(), c.property) << c.to;
    }
  }
}

TEST_F(FormFixture, AnExceptionFromAHandlerIsShownAndTheLoopGoesOn) {
  TTestForm* form = Load();
  struct Row {
    const char* message;
    const char* shown;
  };
  // A stop is added when the last byte sorts after '.'. The first message ends in 'e', so it gets
  // one; an empty message stays empty.
  const Row rows[] = {
      {"'abc' is not a valid integer value", "'abc' is not a valid integer value."},
      {"Ends with a stop.", "Ends with a stop."},
      {"Question?", "Question?."},      // '?' sorts after '.'
      {"Dash-", "Dash-"},              // '-' sorts before '.'
      {"", ""},
      {"Ékezetes á", "Ékezetes á."},   // any UTF-8 letter sorts after '.'
  };
  for (const Row& row : rows) {
    form->fail = true;
    form->error = row.message;
    form->Button1->Button()->click();
  }
  // Has to be fatal, as the loop below indexes one box for each row.
  ASSERT_EQ(dialogs.boxes.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(dialogs.boxes[i].text, rows[i].shown);
    EXPECT_EQ(dialogs.boxes[i].caption, "Sonavell");
    EXPECT_EQ(dialogs.boxes[i].type, MB_OK | MB_ICONERROR);
  }
  form->fail = false;
  form->Button1->Button()->click();
  // Six failing clicks and one good one make seven senders, while the number of boxes stays at
  // six: the handler still works after the errors.
  EXPECT_EQ(form->senders.size(), std::size(rows) + 1);
  EXPECT_EQ(dialogs.boxes.size(), std::size(rows));
}

TEST_F(FormFixture, ShowModalRunsANestedLoopUntilTheFormIsClosed) {
  TTestForm* main = Load();
  TTestForm* dialog = Load();
  main->Show();
  bool modalWhileShown = false;
  // Queued beforehand because ShowModal blocks. The timer fires inside the nested loop, and
  // without its Close the call would not return.
  QTimer::singleShot(0, [&] {
    // Noted here and checked later, since the form is modal only while ShowModal runs.
    modalWhileShown = QApplication::activeModalWidget() == dialog->Window() && dialog->Visible();
    dialog->Close();
  });
  // A plain Close, with no other result chosen, ends the modal showing as a cancel.
  EXPECT_EQ(dialog->ShowModal(), mrCancel);
  EXPECT_TRUE(modalWhileShown);
  EXPECT_FALSE(dialog->Visible());
  EXPECT_EQ(dialog->closes, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_THROW(main->ShowModal(), EInvalidOperation);  // already visible
}

TEST_F(FormFixture, TheWindowsCloseButtonEndsAModalShowingAndOnCloseCanRefuse) {
  TTestForm* dialog = Load();
  dialog->keepOpen = true;
  QTimer::singleShot(0, [&] {
    dialog->Window()->close();  // refused: still shown
    // A second timer lets the loop turn once more, so Visible is checked after the refusal has
    // been fully handled.
    QTimer::singleShot(0, [&] {
      EXPECT_TRUE(dialog->Visible());
      dialog->keepOpen = false;
      dialog->Window()->close();
    });
  });
  dialog->ShowModal();
  // One refused request and one accepted.
  EXPECT_EQ(dialog->closes, 2);
  EXPECT_FALSE(dialog->Visible());
}

TEST_F(FormFixture, ClosingASecondaryFormHidesItAndShowNeverMakesASecondWindow) {
  TTestForm* main = Load();
  TTestForm* other = Load();
  main->Show();
  other->Close();  // hidden already: stays hidden
  EXPECT_FALSE(other->Visible());
  other->Show();
  other->Show();
  EXPECT_TRUE(other->Visible());
  int windows = 0;
  // Adds 1 for a visible top-level window that belongs to this form, so two calls of Show must
  // still give 1.
  for (QWidget* w : QApplication::topLevelWidgets()) windows += w->isVisible() && w == other->Window();
  EXPECT_EQ(windows, 1);
  other->Window()->close();
  EXPECT_FALSE(other->Visible());
  EXPECT_TRUE(main->Visible());
  // Closing a form that is not the main one leaves the application running.
  EXPECT_FALSE(app.Terminated());
}

TEST_F(FormFixture, TheFirstFormCreatedIsTheMainOneAndClosingItEndsTheMessageLoop) {
  TTestForm* main = nullptr;
  TTestForm* second = nullptr;
  // CreateForm builds the form and sets the pointer passed in. The order of these two calls
  // decides which one is the main form.
  app.CreateForm(main);
  app.CreateForm(second);
  ASSERT_EQ(app.MainForm(), main);
  EXPECT_EQ(app.Handle(), main->Window());
  // Nothing in the test shows the main form, so finding it visible here means that it was shown by
  // the time Run handles events.
  QTimer::singleShot(0, [&] {
    EXPECT_TRUE(main->Visible());
    main->Window()->close();  // the close button of the main window
  });
  app.Run();  // returns once the main window is closed
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(main->closes, 1);
}

TEST_F(FormFixture, TheStoredBoundsApplyAtTheFirstShowingAndThenTheWindowIsTheUsers) {
  TTestForm* form = Load();
  form->Show();
  // The stored bounds describe the outer frame with its borders, hence frameGeometry and not
  // geometry.
  EXPECT_EQ(form->Window()->frameGeometry(), QRect(100, 80, 300, 200));
  // The user moves and resizes it; hiding, minimising and showing again keep that.
  form->Window()->move(150, 90);
  form->Window()->resize(320, 210);
  // Read back rather than written as numbers, because resize sets the size without the frame.
  const QRect user = form->Window()->frameGeometry();
  form->Hide();
  form->Show();
  EXPECT_EQ(form->Window()->frameGeometry(), user);
  form->Window()->setWindowState(Qt::WindowMinimized);
  form->Window()->setWindowState(Qt::WindowNoState);
  form->Show();
  EXPECT_EQ(form->Window()->frameGeometry(), user);
  // The form's own bounds have to follow what the user did to the window, not keep the stored
  // values.
  EXPECT_EQ(QRect(form->Left(), form->Top(), form->Width(), form->Height()), user);
  // Bounds the program sets apply at once.
  form->SetBounds(10, 20, 200, 100);
  // Unlike the stored bounds, which apply at the first showing, these move a window that is
  // already visible.
  EXPECT_EQ(form->Window()->frameGeometry(), QRect(10, 20, 200, 100));
}

}  // namespace
