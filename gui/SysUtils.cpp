/*
 * Offers TryTextToInt in two forms, one returning false on bad text and one throwing an error that
 * quotes it.
 */
#include "gui/SysUtils.h"

#include "component/TextToInt.h"

bool TryStrToInt(const std::string& text, int32_t& value) { return TryTextToInt(text, value); }

int32_t StrToInt(const std::string& text) {
  int32_t value = 0;
  if (!TryTextToInt(text, value)) throw EConvertError("'" + text + "' is not a valid integer value");
  return value;
}
