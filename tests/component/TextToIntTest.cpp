/*
 * Checks the conversion of text to a 32-bit integer: which spellings are accepted with which
 * value, and that refused text leaves the output variable alone.
 */
#include "component/TextToInt.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Accepted {
  std::string text;
  int32_t value;
};

TEST(TextToIntTest, AcceptsBlanksSignDecimalAndEveryHexPrefix) {
  // The limits depend on the sign, also in hexadecimal: -$80000000 is the smallest value, while
  // $80000000 without the sign is refused below.
  const Accepted cases[] = {
      {"0", 0},           {"60", 60},           {"   60", 60},           {"+60", 60},
      {"-60", -60},       {"-0", 0},            {"  -7", -7},           {"$3C", 60},
      {"$3c", 60},        {"x3C", 60},          {"X3c", 60},            {"0x3C", 60},
      {"0X3C", 60},       {"-$3C", -60},        {"+0x10", 16},          {"007", 7},
      {"2147483647", 2147483647},               {"-2147483648", INT32_MIN},
      {"$7FFFFFFF", 2147483647},                {"-$80000000", INT32_MIN},
      {std::string(10000, '0') + "42", 42},     {std::string(5000, ' ') + "1", 1},
  };
  for (const auto& c : cases) {
    // No case expects 12345, so a success that failed to write its result would be noticed.
    int32_t value = 12345;
    EXPECT_TRUE(TryTextToInt(c.text, value)) << '"' << c.text.substr(0, 40) << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text.substr(0, 40) << '"';
  }
}

TEST(TextToIntTest, RejectsAnythingElseAndLeavesTheValue) {
  // The explicit lengths keep the zero bytes in the strings. "\0" "6" is split because "\06" would
  // be a single octal escape.
  const std::string rejected[] = {
      "", " ", "+", "-", "$", "x", "0x", "-$", "60 ", " 60\t", "\t60", "6 0", "+-6",
      "- 6", "--6", "$-6", "0x-6", "$$6", "0$6", "12a", "$3G", "1e3", "1.0", "0b1",
      "2147483648", "-2147483649", "$80000000", "$FFFFFFFF", "-$80000001",
      "99999999999999999999999999999999", "$" + std::string(1000, 'F'),
      std::string("6\0", 2), std::string("\0" "6", 2), "\xEF\xBC\x96", "6\xFF", "\xC3",
  };
  for (const auto& text : rejected) {
    int32_t value = 12345;
    EXPECT_FALSE(TryTextToInt(text, value)) << '"' << text << '"';
    EXPECT_EQ(value, 12345) << '"' << text << '"';
  }
}

}  // namespace
