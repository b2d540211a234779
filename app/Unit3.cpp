#include "app/Unit3.h"

#include <cstdint>
#include <string>

#include "app/MakerAddress.h"
#include "gui/Application.h"
#include "platform/dialogs.h"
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
  // A click that opens nothing says so, with the address to copy.
  const auto result = reinterpret_cast<uintptr_t>(
      ShellExecuteA(Application->Handle(), "open", kMakerAddress, nullptr, nullptr, SW_HIDE));
  if (result > 32) return;
  const std::string text = std::string("Nem sikerült böngészőt indítani a cím megnyitásához:\n\n") + kMakerAddress;
  MessageBoxA(Window(), text.c_str(), Application->Title().c_str(), MB_OK | MB_ICONERROR);
}
