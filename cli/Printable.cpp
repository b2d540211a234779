/*
 * Copies at most the first 60 bytes of a text and escapes control bytes, so a newline becomes
 * \x0A; bytes above 127 pass unchanged.
 */
#include "cli/Printable.h"

#include <cstdio>

std::string Printable(std::string_view text) {
  constexpr size_t kShown = 60;
  std::string shown;
  for (const char ch : text.substr(0, kShown)) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c == 127) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      shown += escaped;
    } else {
      shown += ch;
    }
  }
  if (text.size() > kShown) shown += "...";
  return shown;
}
