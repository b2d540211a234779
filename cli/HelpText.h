#pragma once
// A line of the usage text put together at compile time from words and the
// generator's numbers (its ranges and defaults), so that the option tables,
// which hold their help as string_view, stay constants and the numbers are
// said in one place.
//
//   constexpr HelpText kHelp = HelpText("length in ms, ") << 10 << ".." << 32767;
#include <cstddef>
#include <string_view>

class HelpText {
 public:
  constexpr HelpText(const char* text) { Append(text); }  // NOLINT: implicit, as a string literal

  friend constexpr HelpText operator<<(HelpText help, std::string_view text) {
    help.Append(text);
    return help;
  }
  friend constexpr HelpText operator<<(HelpText help, long long number) {
    if (number < 0) help.Append("-");
    // The magnitude, counted in the negative so that the lowest number has one.
    char digits[24] = {};
    size_t n = 0;
    for (long long rest = number < 0 ? number : -number; n == 0 || rest != 0; rest /= 10)
      digits[n++] = static_cast<char>('0' - rest % 10);
    while (n > 0) help.Append(std::string_view(&digits[--n], 1));
    return help;
  }

  constexpr operator std::string_view() const { return {text_, size_}; }  // NOLINT: implicit on purpose

 private:
  static constexpr size_t kCapacity = 120;
  // Past the capacity the constant evaluation fails: a compile error.
  constexpr void Append(std::string_view text) {
    for (const char c : text) {
      if (size_ == kCapacity) throw "HelpText: the line is too long";
      text_[size_++] = c;
    }
  }
  char text_[kCapacity] = {};
  size_t size_ = 0;
};
