#include "app/Unit3.h"

#include "app/MakerAddress.h"
#include "gui/Application.h"
#include "platform/shell.h"

TForm3* Form3 = nullptr;

TForm3::TForm3(TComponent* Owner) : TForm(Owner) {
  PublishField("Memo1", Memo1);
  PublishField("Label1", Label1);
  PublishMethod("Label1MouseMove", &TForm3::Label1MouseMove);
  PublishMethod("FormMouseMove", &TForm3::FormMouseMove);
  PublishMethod("Label1Click", &TForm3::Label1Click);
  SetCloseOnEscape(true);  // Escape hides the window
}

void TForm3::Label1MouseMove(TComponent* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
  Label1->Font().SetColor(clBlue);
  SetCursor(crHandPoint);
}

void TForm3::FormMouseMove(TComponent* /*Sender*/, TShiftState /*Shift*/, int /*X*/, int /*Y*/) {
  Label1->Font().SetColor(clBlack);
  SetCursor(crDefault);
}

void TForm3::Label1Click(TComponent* /*Sender*/) {
  // Whether a browser could be started is not looked at.
  ShellExecuteA(Application->Handle(), "open", kMakerAddress, nullptr, nullptr, SW_HIDE);
}
