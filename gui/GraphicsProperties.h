#pragma once
// Colours, cursors, font styles and fonts in stored descriptions: the codecs
// of the class tables (component/Properties.h) and the font's sub-table.
//
//   Left = 375                   pixels, -16777215..16777215
//   Color = clBtnFace            a named colour, or 0..$FFFFFF (0x00BBGGRR)
//   Cursor = crHandPoint         a named cursor
//   Font.Style = [fsBold]        a set of font styles
//   Font.Charset, Font.Color, Font.Height, Font.Name, Font.Style
//                                a control's or a form's font
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "component/Properties.h"
#include "gui/Graphics.h"

// A position or size in pixels: within the largest widget size Qt takes,
// either way, so that no sum of them overflows.
component::Codec<int32_t> PixelCodec();
component::Codec<TColor> ColorCodec();
component::Codec<TCursor> CursorCodec();
component::Codec<TFontStyles> FontStyleCodec();

// The stored properties of the font that C::Font() gives, in stored order,
// with a fresh font's values as their defaults. With `stored` set, it alone
// says whether the font is stored, all of it (a control stores no font while
// it uses its form's).
template <class C>
std::vector<component::PropertyInfo> FontProperties(std::function<bool(const C&)> stored = {}) {
  using component::MakeProperty;
  const TFont fresh;
  std::vector<component::PropertyInfo> font = {
      MakeProperty<C>("Font.Charset", [](const C& c) { return c.Font().Charset(); },
                      [](C& c, int32_t v) { c.Font().SetCharset(v); }, component::IntegerCodec<int32_t>(),
                      fresh.Charset()),
      MakeProperty<C>("Font.Color", [](const C& c) { return c.Font().Color(); },
                      [](C& c, TColor v) { c.Font().SetColor(v); }, ColorCodec(), fresh.Color()),
      MakeProperty<C>("Font.Height", [](const C& c) { return c.Font().Height(); },
                      [](C& c, int32_t v) { c.Font().SetHeight(v); }, component::IntegerCodec<int32_t>(),
                      fresh.Height()),
      MakeProperty<C>("Font.Name", [](const C& c) { return c.Font().Name(); },
                      [](C& c, std::string v) { c.Font().SetName(std::move(v)); }, component::StringCodec(),
                      fresh.Name()),
      MakeProperty<C>("Font.Style", [](const C& c) { return c.Font().Style(); },
                      [](C& c, TFontStyles v) { c.Font().SetStyle(v); }, FontStyleCodec(), fresh.Style()),
  };
  if (stored)
    for (component::PropertyInfo& p : font)
      p.stored = [stored](const TComponent& c) { return stored(static_cast<const C&>(c)); };
  return font;
}
