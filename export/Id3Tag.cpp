#include "export/Id3Tag.h"

#include <string>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The code point at `i` (moved past it); kReplacement for a malformed one.
char32_t NextCodePoint(std::string_view s, size_t& i) {
  const auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  const int more = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
  if (more < 0 || lead >= 0xF5) return kReplacement;
  char32_t value = lead & (0x3F >> more);
  for (int k = 0; k < more; ++k) {
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return kReplacement;
    value = value << 6 | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  constexpr char32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (value < kLeast[more] || value > 0x10FFFF || (value >= 0xD800 && value < 0xE000)) return kReplacement;
  return value;
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::u16string Utf16(std::string_view utf8) {
  std::u16string out;
  for (size_t i = 0; i < utf8.size();) {
    const char32_t c = NextCodePoint(utf8, i);
    if (c < 0x10000) {
      out.push_back(static_cast<char16_t>(c));
    } else {
      out.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    }
  }
  return out;
}

std::vector<uint8_t> Id3Tag(std::string_view title) {
  if (title.empty()) return {};
  std::vector<uint8_t> text = {0x01, 0xFF, 0xFE};  // UTF-16 with its byte order mark (little-endian)
  for (const char16_t unit : Utf16(title)) {
    text.push_back(static_cast<uint8_t>(unit));
    text.push_back(static_cast<uint8_t>(unit >> 8));
  }
  std::vector<uint8_t> frame = {'T', 'I', 'T', '2'};
  PutBig32(frame, static_cast<uint32_t>(text.size()));
  frame.insert(frame.end(), {0, 0});  // no flags
  frame.insert(frame.end(), text.begin(), text.end());
  std::vector<uint8_t> tag = {'I', 'D', '3', 3, 0, 0};
  const auto size = static_cast<uint32_t>(frame.size());  // synchsafe: 7 bits a byte
  for (int i = 3; i >= 0; --i) tag.push_back(static_cast<uint8_t>((size >> (7 * i)) & 0x7F));
  tag.insert(tag.end(), frame.begin(), frame.end());
  return tag;
}
