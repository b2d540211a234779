#pragma once
// The rules of the strict integer conversion of text, read the slow, obvious
// way, as the fuzz targets' reference: strip blanks, sign, prefix, then
// digits one by one with a wide accumulator that saturates. True and the
// value when the text is a whole number within the signed 32-bit range.
#include <cstdint>
#include <string_view>

inline bool ReferenceTextToInt(std::string_view t, int64_t& out) {
  size_t i = 0;
  while (i < t.size() && t[i] == ' ') ++i;
  int sign = 1;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) sign = t[i++] == '-' ? -1 : 1;
  int base = 10;
  if (t.substr(i, 2) == "0x" || t.substr(i, 2) == "0X") base = 16, i += 2;
  else if (i < t.size() && (t[i] == '$' || t[i] == 'x' || t[i] == 'X')) base = 16, i += 1;
  if (i == t.size()) return false;
  int64_t magnitude = 0;
  for (; i < t.size(); ++i) {
    const char c = t[i];
    int d = -1;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
    if (d < 0) return false;
    magnitude = magnitude > (int64_t{1} << 40) ? magnitude : magnitude * base + d;
  }
  out = sign * magnitude;
  return out >= INT32_MIN && out <= INT32_MAX;
}

