// The information window: its text, the link label's colour and the
// window's cursor, and the shell request per click.
#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include "AppFixture.h"
#include "app/MakerAddress.h"
#include "gui/ControlsFit.h"

namespace {

using apptest::AppFixture;

using InfoWindowTest = AppFixture;

TEST_F(InfoWindowTest, TheMemoHoldsTheTwentyEightStoredLinesReadOnly) {
  const auto& lines = Form3->Memo1->Lines();
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[14], "A program az alábbi frekvenciákat tartalmazza:");
  EXPECT_EQ(lines[16], "9918, 9740, 4959, 4870, 2479.5, 2435, 1394.7, 1369.6, 1239.7, 1217.5, 774.8, ");
  EXPECT_EQ(lines[17], "760.9, 619.9, 608.7, 464.9, 456.5, 309.9, 304.4, 155, 152.2Hz.");
  EXPECT_EQ(lines[19], "További információ.");
  EXPECT_EQ(lines[24], "A szoftvert mindenki csak saját felelősségére használhatja!");
  EXPECT_EQ(lines[26], "Jó egészséget!");
  EXPECT_EQ(lines[21], kMakerAddress);
  // These numbers count lines from 1, unlike the indexes above: 14 is lines[13], the gap before
  // the heading in lines[14].
  for (int empty : {3, 11, 12, 14, 16, 19, 23, 24, 26}) EXPECT_EQ(lines[empty - 1], "") << "line " << empty;
  const QPlainTextEdit* edit = Form3->Memo1->TextEdit();
  // The lines are checked a second time in the Qt document, which is what the user sees. Wrapping
  // a long line adds no block, so there is one block per stored line whatever the window's width.
  EXPECT_EQ(edit->document()->blockCount(), 28);
  EXPECT_EQ(edit->document()->findBlockByNumber(26).text().toStdString(), "Jó egészséget!");
  EXPECT_TRUE(edit->isReadOnly());
  EXPECT_EQ(edit->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(edit->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_EQ(Form3->Left(), 192);
  EXPECT_EQ(Form3->Top(), 125);
  EXPECT_EQ(Form3->Width(), 503);
  EXPECT_EQ(Form3->Height(), 518);
}

TEST_F(InfoWindowTest, TheLinkShowsTheBareHostInBlue) {
  const std::string address = kMakerAddress;
  // The host runs from just after "://" to the next slash. With no further slash the count becomes
  // huge and substr stops at the end of the string.
  const std::string host = address.substr(address.find("://") + 3, address.find('/', address.find("://") + 3) -
                                                                        (address.find("://") + 3));
  EXPECT_EQ(Form3->Label1->Caption(), host);
  EXPECT_EQ(Form3->Label1->Font().Color(), clBlue);
  EXPECT_EQ(Form3->Label1->Widget()->font().pixelSize(), 16);
}

TEST_F(InfoWindowTest, MouseMovesTurnTheLinkBlackAndBlueAndSetTheWindowsCursor) {
  // The fixture shows only the main window, so the information window has to be opened before the
  // mouse can move over it.
  Form1->Button2->Button()->click();
  QWidget* window = Form3->Window();
  QWidget* label = Form3->Label1->Widget();
  // The text area of a QPlainTextEdit is a child widget of its own, the viewport, and mouse events
  // over the text go there.
  QWidget* memo = Form3->Memo1->TextEdit()->viewport();
  QTest::mouseMove(window, QPoint(10, 470));  // the window's own surface
  EXPECT_EQ(Form3->Label1->Font().Color(), clBlack);
  EXPECT_EQ(Form3->Cursor(), crDefault);
  QTest::mouseMove(label, QPoint(5, 5));
  EXPECT_EQ(Form3->Label1->Font().Color(), clBlue);
  EXPECT_EQ(Form3->Cursor(), crHandPoint);
  EXPECT_EQ(window->cursor().shape(), Qt::PointingHandCursor);
  // A Qt widget without a cursor of its own shows its parent's, so setting the window's cursor is
  // enough to get the hand over the label.
  EXPECT_FALSE(label->testAttribute(Qt::WA_SetCursor));  // the label has no cursor of its own
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  // This move has to follow the one over the label: blue and the hand are then left over from it,
  // whereas the window's handler would have set black and the default cursor.
  QTest::mouseMove(memo, QPoint(20, 20));  // over the memo neither handler runs
  EXPECT_EQ(Form3->Label1->Font().Color(), clBlue);
  EXPECT_EQ(Form3->Cursor(), crHandPoint);
  QTest::mouseMove(window, QPoint(480, 10));
  EXPECT_EQ(Form3->Label1->Font().Color(), clBlack);
  // The palette is what Qt paints with, so this shows that the colour reached the widget and not
  // just the Font object.
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 0, 0));
  EXPECT_EQ(window->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(InfoWindowTest, EachClickOnTheLinkAsksTheShellOnceToOpenTheAddress) {
  Form1->Button2->Button()->click();
  QTest::mouseClick(Form3->Label1->Widget(), Qt::LeftButton);
  QTest::mouseClick(Form3->Label1->Widget(), Qt::LeftButton);
  // The recording shell only notes the requests, so nothing is opened. Two clicks must give two
  // entries: a second click is neither swallowed nor merged with the first.
  ASSERT_EQ(shell.requests.size(), 2u);
  for (const auto& r : shell.requests) {
    EXPECT_EQ(r.owner, Application->Handle());
    EXPECT_EQ(r.verb, "open");
    EXPECT_EQ(r.file, kMakerAddress);
    EXPECT_FALSE(r.hasParameters);
    EXPECT_FALSE(r.hasDirectory);
    EXPECT_EQ(r.showCommand, 0);
  }
  // A click on the link leaves the window open and brings up no message box.
  EXPECT_TRUE(Form3->Visible());
  EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(InfoWindowTest, ALinkThatOpensNothingSaysSoWithTheAddress) {
  shell.result = 31;  // no browser started
  Form1->Button2->Button()->click();
  QTest::mouseClick(Form3->Label1->Widget(), Qt::LeftButton);
  ASSERT_EQ(shell.requests.size(), 1u);
  ASSERT_EQ(dialogs.boxes.size(), 1u);
  const auto& box = dialogs.boxes[0];
  EXPECT_EQ(box.caption, "Sonavell");
  EXPECT_EQ(box.text, std::string("Nem sikerült böngészőt indítani a cím megnyitásához:\n\n") + kMakerAddress);
  EXPECT_EQ(box.type, MB_OK | MB_ICONERROR);
  EXPECT_EQ(box.owner, Form3->Window());
  EXPECT_TRUE(Form3->Visible());
}

// Shrunk to fit a small screen, the window keeps its link inside: the memo
// gives way. Tall enough again, the controls are as stored.
TEST_F(InfoWindowTest, AWindowTooShortForItsControlsKeepsTheLinkInside) {
  Form1->Button2->Button()->click();
  QWidget* window = Form3->Window();
  QWidget* link = Form3->Label1->Widget();
  QWidget* memo = Form3->Memo1->Widget();
  const QRect memoStored = memo->geometry(), linkStored = link->geometry();
  window->resize(window->width(), 455);
  EXPECT_LE(link->geometry().bottom(), 455 - 1 - controls_fit::kFootMargin);
  EXPECT_EQ(link->height(), linkStored.height());
  EXPECT_EQ(memo->y(), memoStored.y());
  EXPECT_EQ(memo->height(), memoStored.height() - (linkStored.y() - link->y()));
  // Its text, now maybe taller than it, can still be scrolled to.
  EXPECT_EQ(Form3->Memo1->TextEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
  window->resize(window->width(), 600);
  EXPECT_EQ(link->geometry(), linkStored);
  EXPECT_EQ(memo->geometry(), memoStored);
  EXPECT_EQ(Form3->Memo1->TextEdit()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(InfoWindowTest, ClosingHidesTheWindowAndInformacioShowsTheSameOneAgain) {
  Form1->Button2->Button()->click();
  QPlainTextEdit* edit = Form3->Memo1->TextEdit();
  QTextCursor cursor = edit->textCursor();
  // A position counts characters from the start of the document, so this is the seventh character
  // of the block. Being away from 0, it tells a window that was kept from one built anew.
  cursor.setPosition(edit->document()->findBlockByNumber(16).position() + 6);
  // textCursor() returned a copy; the move takes effect in the editor only when it is set back.
  edit->setTextCursor(cursor);
  QTest::keyClicks(edit, "xyz");  // typing changes nothing
  Form3->Window()->close();
  EXPECT_FALSE(Form3->Visible());
  EXPECT_TRUE(Form1->Visible());
  // Closing this window must only hide it, while the main window and the program carry on.
  EXPECT_FALSE(Application->Terminated());
  Form1->Button2->Button()->click();
  EXPECT_TRUE(Form3->Visible());
  // The same editor object with the same caret position proves that the form was hidden and not
  // destroyed.
  EXPECT_EQ(Form3->Memo1->TextEdit(), edit);
  EXPECT_EQ(edit->textCursor().position(), cursor.position());
  // Compared with the stored line, the text shows that the typed letters did not get in.
  EXPECT_EQ(edit->document()->findBlockByNumber(16).text().toStdString(), Form3->Memo1->Lines()[16]);
}

}  // namespace
