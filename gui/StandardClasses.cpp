#include "gui/StandardClasses.h"

#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/Image.h"
#include "gui/Label.h"
#include "gui/Memo.h"
#include "gui/ProgressBar.h"
#include "gui/RadioGroup.h"
#include "gui/Reader.h"
#include "gui/Timer.h"

namespace {
template <class T>
void Register(const char* name) {
  RegisterComponentClass(name, {[](TForm& form) -> TComponent* { return new T(form); }, LoadStoredProperties});
}
}  // namespace

void RegisterStandardClasses() {
  Register<TButton>("TButton");
  Register<TLabel>("TLabel");
  Register<TEdit>("TEdit");
  Register<TMemo>("TMemo");
  Register<TRadioGroup>("TRadioGroup");
  Register<TImage>("TImage");
  Register<TProgressBar>("TProgressBar");
  RegisterComponentClass("TTimer", {[](TForm& form) -> TComponent* { return new TTimer(&form); },
                                    LoadStoredProperties});
}
