#include "app/Unit2.h"

#include "app/Unit1.h"
#include "tonegen/ToneGen.h"

Tforminf* forminf = nullptr;

Tforminf::Tforminf(TComponent* Owner) : TForm(Owner) {
  PublishField("Label1", Label1);
  PublishField("ProgressBar1", ProgressBar1);
  PublishField("Button1", Button1);
  PublishField("Label2", Label2);
  PublishMethod("Button1Click", &Tforminf::Button1Click);
  PublishMethod("FormClose", &Tforminf::FormClose);
  SetCloseOnEscape(true);  // Escape ends the step as the close button does
}

void Tforminf::Button1Click(TComponent* /*Sender*/) {
  Form1->ToneGen1->Stop();
  Close();
}

// Whatever ends a step, a tick, "Megszakít" or the dialog's own close button,
// the tone stops with it; otherwise the last one would go on after "End".
// After a tick or "Megszakít" the tone has already stopped and this stop
// changes nothing; it is the one stop of a close by the title bar, Escape
// or the desktop.
void Tforminf::FormClose(TComponent* /*Sender*/, TCloseAction& /*Action*/) { Form1->ToneGen1->Stop(); }
