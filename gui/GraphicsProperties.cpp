/*
 * Converts colours, cursors, font styles and pixel numbers to and from stored values, each codec
 * being a pair of functions, one to store and one to load. Names and constants sit in tables that
 * both directions search, so an entry added to a table can be written and read at once. Loading
 * answers bad input by throwing and does not fall back to a default.
 */
#include "gui/GraphicsProperties.h"

#include <string>
#include <utility>

using component::Value;

namespace {

template <class T>
using Names = std::vector<std::pair<const char*, T>>;

const Names<TColor>& ColorNames() {
  static const Names<TColor> names = {
      {"clBlack", clBlack},         {"clRed", clRed},       {"clGreen", clGreen},
      {"clBlue", clBlue},           {"clWhite", clWhite},   {"clBtnFace", clBtnFace},
      {"clWindowText", clWindowText}, {"clWindow", clWindow}, {"clBtnText", clBtnText},
  };
  return names;
}

const Names<TCursor>& CursorNames() {
  static const Names<TCursor> names = {
      {"crDefault", crDefault}, {"crArrow", crArrow},         {"crCross", crCross},
      {"crIBeam", crIBeam},     {"crHourGlass", crHourGlass}, {"crHandPoint", crHandPoint},
  };
  return names;
}

// A stored set lists its styles in this order.
const Names<TFontStyle>& FontStyleNames() {
  static const Names<TFontStyle> names = {
      {"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}};
  return names;
}

// Null when no entry matches, which leaves the fallback to the caller.
template <class T>
const char* NameOf(const Names<T>& names, T value) {
  for (const auto& [name, v] : names)
    if (v == value) return name;
  return nullptr;
}

// The value of a named identifier; `what` names the kind in the message.
template <class T>
T Named(const Names<T>& names, const Value& v, const char* what) {
  const auto* id = std::get_if<component::Identifier>(&v);
  // The pointer is used right below, so this call must not return.
  if (id == nullptr) component::ThrowWrongKind("an identifier", v);
  for (const auto& [name, value] : names)
    if (id->name == name) return value;
  throw PropertyValueError(std::string("unknown ") + what + " " + id->name);
}

}  // namespace

component::Codec<int32_t> PixelCodec() {
  constexpr int64_t kLimit = 16777215;  // QWIDGETSIZE_MAX
  const auto integer = component::IntegerCodec<int32_t>();
  return {integer.store, [integer](const Value& v) {
            const int32_t pixels = integer.load(v);
            // Both ends are allowed: 16777215 passes and 16777216 throws.
            if (pixels < -kLimit || pixels > kLimit)
              throw PropertyValueError("out of range: " + std::to_string(pixels) + " is not within -" +
                                       std::to_string(kLimit) + ".." + std::to_string(kLimit));
            return pixels;
          }};
}

component::Codec<TColor> ColorCodec() {
  return {[](const TColor& color) {
            // The name wins over the number: 0x0000FF is stored as clRed, while 0x123456 has no
            // name and is stored as 1193046.
            if (const char* name = NameOf(ColorNames(), color)) return Value(component::Identifier{name});
            return Value(static_cast<int64_t>(color));
          },
          [](const Value& v) {
            if (const auto* i = std::get_if<int64_t>(&v)) {
              // The upper bound keeps the kSystemColor bits out of a plain number, so a system
              // colour can be loaded only by its name.
              if (*i < 0 || *i > 0xFFFFFF) throw PropertyValueError("colour out of range");
              return static_cast<TColor>(*i);
            }
            return Named(ColorNames(), v, "colour");
          }};
}

component::Codec<TCursor> CursorCodec() {
  return {[](const TCursor& cursor) {
            const char* name = NameOf(CursorNames(), cursor);
            return name != nullptr ? Value(component::Identifier{name}) : Value(static_cast<int64_t>(cursor));
          },
          [](const Value& v) { return Named(CursorNames(), v, "cursor"); }};
}

component::Codec<TFontStyles> FontStyleCodec() {
  return {[](const TFontStyles& styles) {
            component::IdentifierSet set;
            // Each bit is tested by itself: 5 gives [fsBold, fsUnderline] and 0 an empty set.
            for (const auto& [name, style] : FontStyleNames())
              if ((styles & style) != 0) set.push_back(name);
            return Value(set);
          },
          [](const Value& v) {
            const auto* set = std::get_if<component::IdentifierSet>(&v);
            if (set == nullptr) component::ThrowWrongKind("a set", v);
            // An empty set stays 0, and a repeated name changes nothing because the bits are
            // joined with OR.
            TFontStyles styles = 0;
            for (const std::string& item : *set)
              styles |= Named(FontStyleNames(), Value(component::Identifier{item}), "font style");
            return styles;
          }};
}
