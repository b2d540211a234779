#include "component/ShownText.h"

#include "component/DescriptionSyntax.h"

namespace component {

namespace {

// Whether the character encoded in `sequence` (well-formed UTF-8) is one
// that a terminal would act on rather than show.
bool Acts(std::string_view sequence) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(sequence[i]); };
  if (IsControlCharacter(sequence)) return true;
  if (sequence.size() != 3 || byte(0) != 0xE2) return false;
  const unsigned low = (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);  // of U+2000..U+2FFF
  return low == 0x028 || low == 0x029 || low == 0x00E || low == 0x00F || (low >= 0x02A && low <= 0x02E) ||
         (low >= 0x066 && low <= 0x069);
}

void AppendEscaped(std::string& out, std::string_view bytes) {
  constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    out += "\\x";
    out += kHex[c >> 4];
    out += kHex[c & 15];
  }
}

// The characters of text whose first byte lies in [from, to).
void AppendRange(std::string& out, std::string_view text, size_t from, size_t to) {
  for (size_t i = from; i < to;) {
    const size_t length = syntax::Utf8SequenceLength(text.substr(i));
    const std::string_view sequence = text.substr(i, length == 0 ? 1 : length);
    if (length == 0 || Acts(sequence))
      AppendEscaped(out, sequence);
    else
      out.append(sequence);
    i += sequence.size();
  }
}

// The first character boundary at or after i: past the continuation bytes
// of a character that starts before i (at most three).
size_t Boundary(std::string_view text, size_t i) {
  for (int skipped = 0; skipped < 3 && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80;
       ++skipped)
    ++i;
  return i;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  std::string out;
  if (text.size() <= kShownBytes) {
    AppendRange(out, text, 0, text.size());
    return out;
  }
  // Whole characters: the head ends before the character that would cross
  // its bound, the tail starts at the first boundary in its bound.
  size_t head = 0;
  while (head < kShownHeadBytes) {
    const size_t length = syntax::Utf8SequenceLength(text.substr(head));
    const size_t step = length == 0 ? 1 : length;
    if (head + step > kShownHeadBytes) break;
    head += step;
  }
  AppendRange(out, text, 0, head);
  out += "...";
  AppendRange(out, text, Boundary(text, text.size() - kShownTailBytes), text.size());
  return out;
}

std::string ShownText(std::string_view text) { return "'" + PrintableText(text) + "'"; }

}  // namespace component
