// Windows built from stored descriptions of any text: the three forms of the
// program (each with its published fields and handlers) and a bare form for
// any other class, with their controls, fonts, handler bindings, the tone
// generator and the JPEG picture. A description is read or refused with a
// read error; nothing else may escape, crash or leak. A form that reads
// stores a description that reads again into a form that stores the same.
// Qt runs on its offscreen platform.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "app/Unit1.h"
#include "app/Unit2.h"
#include "app/Unit3.h"
#include "component/Description.h"
#include "fuzz/FuzzCheck.h"
#include "gui/Application.h"
#include "gui/Form.h"
#include "gui/Reader.h"

namespace {

std::unique_ptr<TForm> NewForm(const std::string& className) {
  if (className == TForm1::kClassName) return std::make_unique<TForm1>(nullptr);
  if (className == Tforminf::kClassName) return std::make_unique<Tforminf>(nullptr);
  if (className == TForm3::kClassName) return std::make_unique<TForm3>(nullptr);
  return std::make_unique<TForm>(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  static TApplication application;  // and with it Qt's application object
  Application->Initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  component::ObjectEntry entry;
  try {
    entry = component::ParseDescription(text);
  } catch (const component::DescriptionError&) {
    return 0;
  }
  std::unique_ptr<TForm> form = NewForm(entry.className);
  try {
    ReadForm(*form, entry, entry.className);
  } catch (const component::DescriptionError&) {
    return 0;
  }
  const std::string stored = component::FormatDescription(StoreForm(*form));
  std::unique_ptr<TForm> again = NewForm(entry.className);
  ReadForm(*again, component::ParseDescription(stored), entry.className);
  FUZZ_CHECK(component::FormatDescription(StoreForm(*again)) == stored);
  return 0;
}
