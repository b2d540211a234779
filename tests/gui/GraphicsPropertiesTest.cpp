// The pixel, colour, cursor and font-style codecs of stored descriptions:
// what each stores, that it reads back the same, and what it refuses.
#include "gui/GraphicsProperties.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using component::Identifier;
using component::IdentifierSet;
using component::Value;

// Checks both directions, so a codec that stores and loads inconsistently fails. Callers name T
// explicitly, since a literal such as 0 could deduce a type other than the codec's. The casts
// serve just the failure message.
template <class T>
void ExpectStoresAs(const component::Codec<T>& codec, T value, const Value& stored) {
  EXPECT_TRUE(codec.store(value) == stored) << "value " << static_cast<int64_t>(value);
  EXPECT_EQ(codec.load(stored), value) << "value " << static_cast<int64_t>(value);
}

TEST(GraphicsPropertiesTest, NamedValuesStoreByNameOthersAsNumbersAndReadBack) {
  const auto color = ColorCodec();
  ExpectStoresAs<TColor>(color, clBtnFace, Identifier{"clBtnFace"});
  ExpectStoresAs<TColor>(color, clBlue, Identifier{"clBlue"});
  ExpectStoresAs<TColor>(color, clBlack, Identifier{"clBlack"});
  // This colour has no name, so it is stored as a number.
  ExpectStoresAs<TColor>(color, 0x123456, int64_t{0x123456});
  // Tested for loading alone: clBlue is stored by name, so the number would not come back.
  EXPECT_EQ(color.load(int64_t{0xFF0000}), clBlue);  // a number that has a name
  ExpectStoresAs<TCursor>(CursorCodec(), crHandPoint, Identifier{"crHandPoint"});
  ExpectStoresAs<TCursor>(CursorCodec(), crDefault, Identifier{"crDefault"});
  ExpectStoresAs<TFontStyles>(FontStyleCodec(), 0, IdentifierSet{});
  // The combined flags are stored as a set with one name for each style.
  ExpectStoresAs<TFontStyles>(FontStyleCodec(), fsBold | fsUnderline, IdentifierSet{"fsBold", "fsUnderline"});
}

TEST(GraphicsPropertiesTest, RefusesUnknownNamesOutOfRangeColoursAndOtherKinds) {
  struct Row {
    const char* what;
    std::function<void()> load;
    const char* reason;
  };
  // The loads are wrapped in functions so that they throw inside the try below. 16777216 is one
  // more than the largest pixel value, 16777215, and 0x1000000 is one more than the largest 24-bit
  // colour.
  const Row rows[] = {
      {"pixels beyond a widget", [] { PixelCodec().load(int64_t{16777216}); },
       "out of range: 16777216 is not within -16777215..16777215"},
      {"colour name", [] { ColorCodec().load(Identifier{"clPurple"}); }, "unknown colour clPurple"},
      {"negative colour", [] { ColorCodec().load(int64_t{-1}); }, "colour out of range"},
      {"colour beyond 24 bits", [] { ColorCodec().load(int64_t{0x1000000}); }, "colour out of range"},
      {"colour as text", [] { ColorCodec().load(std::string("clBlue")); }, "expected an identifier, found a string"},
      {"cursor name", [] { CursorCodec().load(Identifier{"crWait"}); }, "unknown cursor crWait"},
      {"cursor number", [] { CursorCodec().load(int64_t{-21}); }, "expected an identifier, found an integer"},
      {"style name", [] { FontStyleCodec().load(IdentifierSet{"fsBold", "fsBlink"}); }, "unknown font style fsBlink"},
      {"style not a set", [] { FontStyleCodec().load(Identifier{"fsBold"}); }, "expected a set, found an identifier"},
  };
  for (const Row& row : rows) {
    try {
      row.load();
      ADD_FAILURE() << row.what << " was accepted";
    } catch (const PropertyValueError& e) {
      // The whole message must match, not a fragment. The std::string makes this a comparison of
      // contents instead of pointers.
      EXPECT_EQ(std::string(e.what()), row.reason) << row.what;
    }
  }
}

}  // namespace
