/*
 * Checks StrToInt against two tables: texts it must accept, with their values, and texts it must
 * refuse with an EConvertError that quotes the whole text.
 */
#include "gui/SysUtils.h"

#include <gtest/gtest.h>

namespace {

struct Accepted {
  const char* text;
  int32_t value;
};

TEST(StrToIntTest, AcceptsBlanksSignsDecimalAndHexadecimal) {
  const Accepted rows[] = {
      {"3", 3},           {" 5", 5},           {"   +7", 7},      {"-12", -12},
      {"$A", 10},         {"xff", 255},        {"X1f", 31},       {"0x10", 16},
      {"0X7fffffff", 2147483647}, {"-$80000000", INT32_MIN}, {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN}, {"0", 0},    {"-0", 0},         {"00012", 12},
  };
  for (const Accepted& row : rows) EXPECT_EQ(StrToInt(row.text), row.value) << "text '" << row.text << "'";
}

TEST(StrToIntTest, RejectsEverythingElseWithTheConversionMessage) {
  // Blanks may only lead, and a tab is not one of them. 2147483648 and -2147483649 lie one past
  // the accepted limits, and a sign goes before the hexadecimal prefix, not after it.
  const char* rows[] = {"",     " ",   "5 ",  "5.0",        "abc",         "+",          "-",
                        "$",    "0x",  "x",   "\t5",        "5a",          "2147483648", "-2147483649",
                        "$100000000", "99999999999999999999", "1e3", "+-5", "0x-5"};
  for (const char* text : rows) {
    try {
      StrToInt(text);
      ADD_FAILURE() << "accepted '" << text << "'";
    } catch (const EConvertError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("'") + text + "' is not a valid integer value");
    }
  }
}

}  // namespace
