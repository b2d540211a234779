#include "component/DescriptionSyntax.h"

namespace component::syntax {

bool IsValidName(std::string_view s, bool dotted) {
  if (s.empty()) return false;
  bool segmentStart = true;
  for (char c : s) {
    if (c == '.' && dotted && !segmentStart) {
      segmentStart = true;
    } else if (segmentStart ? IsNameStart(c) : IsNameChar(c)) {
      segmentStart = false;
    } else {
      return false;
    }
  }
  // A trailing dot, as in "Font.", leaves a segment unstarted and fails.
  return !segmentStart;
}

}  // namespace component::syntax
