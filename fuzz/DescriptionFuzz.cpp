// Any text either reads as a stored description or gives a DescriptionError.
// What reads must store again in a form that reads back the same, and
// loading it into a generator must fail cleanly or succeed.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "component/Streaming.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneGenClass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace component;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ObjectEntry entry;
  try {
    entry = ParseDescription(text);
  } catch (const DescriptionError&) {
    return 0;
  }
  const std::string stored = FormatDescription(entry);
  if (FormatDescription(ParseDescription(stored)) != stored) std::abort();

  RegisterToneGenClass();
  TToneGen generator(nullptr);
  generator.SetName("G");  // a load that fails early leaves the name as it was
  try {
    LoadComponent(generator, entry);
  } catch (const DescriptionError&) {
  }
  StoreToText(generator);
  return 0;
}
