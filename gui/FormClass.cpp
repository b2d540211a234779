/*
 * Builds the property table of a form once, on the first call, and hands out the same one from
 * then on. The entries are joined in three runs, first the bounds and looks, then the font, then
 * the text metrics and events. Their order is the stored order, so a new property has to go in at
 * its place and not simply at the end.
 */
#include "gui/FormClass.h"

#include "gui/Form.h"
#include "gui/GraphicsProperties.h"

using namespace component;

const ClassInfo& FormClass() {
  using C = TForm;
  static const ClassInfo info = [] {
    std::vector<PropertyInfo> p = {
        // The outer bounds, frame included; always stored.
        MakeProperty<C>("Left", &C::Left, &C::SetLeft, PixelCodec()),
        MakeProperty<C>("Top", &C::Top, &C::SetTop, PixelCodec()),
        MakeProperty<C>("Width", &C::Width, &C::SetWidth, PixelCodec()),
        MakeProperty<C>("Height", &C::Height, &C::SetHeight, PixelCodec()),
        MakeProperty<C>("Caption", &C::Caption, &C::SetCaption, StringCodec(), ""),
        MakeProperty<C>("Color", &C::Color, &C::SetColor, ColorCodec(), clBtnFace),
        MakeProperty<C>("Cursor", &C::Cursor, &C::SetCursor, CursorCodec(), crDefault),
    };
    // A form's font is always stored: its controls use it.
    for (PropertyInfo& f : FontProperties<C>([](const C&) { return true; })) p.push_back(std::move(f));
    // The list goes into a vector because the elements of a bare initializer list are const and
    // could only be copied; the temporary vector lives until the loop ends.
    for (PropertyInfo& q : std::vector<PropertyInfo>{
             MakeProperty<C>("PixelsPerInch", &C::PixelsPerInch, &C::SetPixelsPerInch, IntegerCodec<int32_t>(), 96),
             MakeProperty<C>("TextHeight", &C::TextHeight, &C::SetTextHeight, IntegerCodec<int32_t>(), 13),
             MakeProperty<C>("OnMouseMove", &C::OnMouseMove, &C::SetOnMouseMove, MethodCodec<TMouseMoveEvent>(),
                             TEvent<TMouseMoveEvent>{}),
             MakeProperty<C>("OnClose", [](const C& c) { return c.OnClose; },
                             [](C& c, TEvent<TCloseEvent> h) { c.OnClose = std::move(h); }, MethodCodec<TCloseEvent>(),
                             TEvent<TCloseEvent>{}),
         })
      p.push_back(std::move(q));
    return MakeClassInfo<C>("TForm", nullptr, std::move(p));
  }();
  return info;
}
