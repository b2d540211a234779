/*
 * Builds the tables that tie property names in stored descriptions to getters, setters, codecs and
 * defaults. Values pass through a codec both ways: store turns a property into a Value, load
 * checks a Value before the setter sees it and throws PropertyValueError for one it cannot take.
 * The visual classes chain to ControlClass for the shared properties, while the timer stands
 * alone. The order of entries is the stored order, so a property that others depend on comes
 * before them.
 */
#include "gui/ControlClasses.h"

#include "gui/Button.h"
#include "gui/Edit.h"
#include "gui/Form.h"
#include "gui/GraphicsProperties.h"
#include "gui/Image.h"
#include "gui/Jpeg.h"
#include "gui/Label.h"
#include "gui/Memo.h"
#include "gui/ProgressBar.h"
#include "gui/RadioGroup.h"
#include "gui/Timer.h"

using namespace component;

namespace {

// A control is made on a form, never inside another component.
template <class T>
ClassInfo ControlClassInfo(std::string name, const ClassInfo* parent, std::vector<PropertyInfo> properties) {
  // Replaces the creator in the table: the owner has to be a TForm, because each control's
  // constructor takes one. A null owner or another component fails the dynamic_cast and yields
  // nullptr instead of a control, so callers have to check the result.
  ClassInfo info = MakeClassInfo<T>(std::move(name), parent, std::move(properties));
  info.create = [](TComponent* owner) -> TComponent* {
    auto* form = dynamic_cast<TForm*>(owner);
    return form != nullptr ? new T(*form) : nullptr;
  };
  return info;
}

Codec<int32_t> Int() { return IntegerCodec<int32_t>(); }
Codec<bool> Bool() { return BooleanCodec<bool>(); }

// The properties every control has.
const ClassInfo& ControlClass() {
  using C = TControl;
  // Built once, on the first call, and then kept for the life of the program. The derived tables
  // hold this object's address as their parent, so it must never be a temporary or be rebuilt.
  static const ClassInfo info = [] {
    // SetBounds takes all four numbers, so each setter passes the current value of the other
    // three. For a control at 10, 20 sized 75 by 25, loading Width = 100 calls SetBounds(10, 20,
    // 100, 25).
    std::vector<PropertyInfo> p = {
        MakeProperty<C>("Left", &C::Left, [](C& c, int32_t v) { c.SetBounds(v, c.Top(), c.Width(), c.Height()); },
                        PixelCodec()),
        MakeProperty<C>("Top", &C::Top, [](C& c, int32_t v) { c.SetBounds(c.Left(), v, c.Width(), c.Height()); },
                        PixelCodec()),
        MakeProperty<C>("Width", &C::Width, [](C& c, int32_t v) { c.SetBounds(c.Left(), c.Top(), v, c.Height()); },
                        PixelCodec()),
        MakeProperty<C>("Height", &C::Height, [](C& c, int32_t v) { c.SetBounds(c.Left(), c.Top(), c.Width(), v); },
                        PixelCodec()),
    };
    // The font is stored while the control has one of its own, and with it
    // ParentFont = false; after the font, so that it ends the load.
    for (PropertyInfo& f : FontProperties<C>([](const C& c) { return !c.ParentFont(); })) p.push_back(std::move(f));
    // Whether a colour is stored depends on OwnColor, not on its value. A control given clBtnFace
    // on purpose still stores it, although that is also the initial value, and so does not pick up
    // the form's colour when loaded.
    PropertyInfo color = MakeProperty<C>("Color", &C::Color, &C::SetColor, ColorCodec());
    color.stored = [](const TComponent& c) { return static_cast<const C&>(c).OwnColor(); };
    // These follow the font entries, in stored order. The last argument of MakeProperty is the
    // default, which need not be stored: a TabOrder of -1 or an OnClick without a handler is left
    // out. OnClick is a public field without accessors, hence the two lambdas.
    for (PropertyInfo& q : std::vector<PropertyInfo>{
             MakeProperty<C>("ParentFont", &C::ParentFont, &C::SetParentFont, Bool(), true),
             std::move(color),
             MakeProperty<C>("Cursor", &C::Cursor, &C::SetCursor, CursorCodec(), crDefault),
             MakeProperty<C>("TabOrder", &C::TabOrder, &C::SetTabOrder, Int(), -1),
             MakeProperty<C>("Visible", &C::Visible, &C::SetVisible, Bool(), true),
             MakeProperty<C>("OnClick", [](const C& c) { return c.OnClick; },
                             [](C& c, TEvent<TNotifyEvent> h) { c.OnClick = std::move(h); }, MethodCodec<TNotifyEvent>(),
                             TEvent<TNotifyEvent>{}),
             MakeProperty<C>("OnMouseMove", &C::OnMouseMove, &C::SetOnMouseMove, MethodCodec<TMouseMoveEvent>(),
                             TEvent<TMouseMoveEvent>{}),
         })
      p.push_back(std::move(q));
    // The root of the control classes, made without ControlClassInfo: a bare TControl also needs a
    // widget, so it cannot be created from a form alone.
    return MakeClassInfo<C>("TControl", nullptr, std::move(p));
  }();
  return info;
}

// A radio group shows its items in one column.
Codec<int32_t> OneColumnCodec() {
  // Storing is plain Int(); only loading is narrowed. A stored 1 passes and a stored 2 throws. The
  // check has to be here because the Columns setter ignores its argument and would drop a 2
  // without a word.
  return {Int().store, [](const Value& v) {
            const int32_t columns = Int().load(v);
            if (columns != 1) throw PropertyValueError("only one column is supported");
            return columns;
          }};
}

// A period of a timer: 0 or more milliseconds, within the signed 32-bit range.
Codec<uint32_t> PeriodCodec() {
  // Widened to 64 bits, so that even a period above 2147483647 set in code keeps its value and
  // does not turn negative.
  return {[](const uint32_t& v) { return Value(static_cast<int64_t>(v)); },
          [](const Value& v) {
            // Read as signed first, so that -1 is refused here instead of becoming 4294967295 in
            // the cast. What passes is 0 to 2147483647, which the cast keeps unchanged.
            const int32_t period = Int().load(v);
            if (period < 0) throw PropertyValueError("the period cannot be negative");
            return static_cast<uint32_t>(period);
          }};
}

}  // namespace

// Like the tables below, a function-local static: evaluating &ControlClass() in its initializer
// builds the parent first, whichever class is asked for first.
const ClassInfo& ButtonClass() {
  using C = TButton;
  static const ClassInfo info = ControlClassInfo<C>(
      "TButton", &ControlClass(), {MakeProperty<C>("Caption", &C::Caption, &C::SetCaption, StringCodec(), "")});
  return info;
}

// With all three at their defaults, a label that is left-justified, sized to its text and without
// a caption adds nothing to the properties of ControlClass.
const ClassInfo& LabelClass() {
  using C = TLabel;
  static const ClassInfo info = ControlClassInfo<C>(
      "TLabel", &ControlClass(),
      {
          MakeProperty<C>("Alignment", &C::Alignment, &C::SetAlignment,
                          EnumCodec<TAlignment>({"taLeftJustify", "taRightJustify", "taCenter"}),
                          TAlignment::taLeftJustify),
          MakeProperty<C>("AutoSize", &C::AutoSize, &C::SetAutoSize, Bool(), true),
          MakeProperty<C>("Caption", &C::Caption, &C::SetCaption, StringCodec(), ""),
      });
  return info;
}

// MaxLength comes before Text, so the limit is in force when the text is set, and QLineEdit cuts a
// longer text: with a limit of 5, "abcdefg" becomes "abcde".
const ClassInfo& EditClass() {
  using C = TEdit;
  static const ClassInfo info = ControlClassInfo<C>(
      "TEdit", &ControlClass(),
      {
          MakeProperty<C>("MaxLength", &C::MaxLength, &C::SetMaxLength, Int(), 0),
          MakeProperty<C>("Text", &C::Text, &C::SetText, StringCodec(), ""),
      });
  return info;
}

// "Lines.Strings" is one entry under a dotted name, bound straight to the memo's lines, so the
// list needs no class table of its own.
const ClassInfo& MemoClass() {
  using C = TMemo;
  static const ClassInfo info = ControlClassInfo<C>(
      "TMemo", &ControlClass(),
      {
          MakeProperty<C>("Lines.Strings", &C::Lines, &C::SetLines, StringListCodec(), std::vector<std::string>{}),
          MakeProperty<C>("ReadOnly", &C::ReadOnly, &C::SetReadOnly, Bool(), false),
          // Always stored: a new memo's scroll bars are Qt's, shown as needed.
          MakeProperty<C>("ScrollBars", &C::ScrollBars, &C::SetScrollBars,
                          EnumCodec<TScrollStyle>({"ssNone", "ssHorizontal", "ssVertical", "ssBoth"})),
          MakeProperty<C>("WordWrap", &C::WordWrap, &C::SetWordWrap, Bool(), true),
      });
  return info;
}

// Items.Strings comes before ItemIndex, so the items are there when a stored index selects one of
// them. Keep that order. Columns always reads as 1, its default.
const ClassInfo& RadioGroupClass() {
  using C = TRadioGroup;
  static const ClassInfo info = ControlClassInfo<C>(
      "TRadioGroup", &ControlClass(),
      {
          MakeProperty<C>("Caption", &C::Caption, &C::SetCaption, StringCodec(), ""),
          MakeProperty<C>("Columns", [](const C&) { return 1; }, [](C&, int32_t) {}, OneColumnCodec(), 1),
          MakeProperty<C>("Items.Strings", &C::Items, &C::SetItems, StringListCodec(), std::vector<std::string>{}),
          MakeProperty<C>("ItemIndex", &C::ItemIndex, &C::SetItemIndex, Int(), -1),
      });
  return info;
}

const ClassInfo& ImageClass() {
  using C = TImage;
  static const ClassInfo info = ControlClassInfo<C>(
      "TImage", &ControlClass(),
      {
          MakeProperty<C>("Picture.Data", &C::Jpeg,
                          [](C& c, const Binary& jpeg) {
                            // Data that cannot be decoded is reported as PropertyValueError, the
                            // same type the codecs throw, so a loader handles a bad picture like
                            // any other bad value.
                            try {
                              c.LoadJpeg(jpeg);
                            } catch (const EInvalidGraphic& e) {
                              throw PropertyValueError(e.what());
                            }
                          },
                          Codec<Binary>{[](const Binary& b) { return Value(b); },
                                        [](const Value& v) {
                                          // Any other kind of value gives a null pointer here.
                                          // ThrowWrongKind must not return, since the next step
                                          // dereferences b.
                                          const auto* b = std::get_if<Binary>(&v);
                                          if (b == nullptr) ThrowWrongKind("binary data", v);
                                          return *b;
                                        }},
                          Binary{}),
      });
  return info;
}

// Min and Max each keep the other end of the range: loading Max = 50 into a new bar calls
// SetRange(0, 50). Position comes last, once the range it belongs to is set.
const ClassInfo& ProgressBarClass() {
  using C = TProgressBar;
  static const ClassInfo info = ControlClassInfo<C>(
      "TProgressBar", &ControlClass(),
      {
          MakeProperty<C>("Min", &C::Min, [](C& c, int32_t v) { c.SetRange(v, c.Max()); }, Int(), 0),
          MakeProperty<C>("Max", &C::Max, [](C& c, int32_t v) { c.SetRange(c.Min(), v); }, Int(), 100),
          MakeProperty<C>("Position", &C::Position, &C::SetPosition, Int(), 0),
      });
  return info;
}

// A timer is no control, so it has no parent table and none of the bounds, font or mouse
// properties. The cast on SetOnTimer picks the overload that takes a TEvent, which carries the
// method name the handler is stored under.
const ClassInfo& TimerClass() {
  using C = TTimer;
  static const ClassInfo info = MakeClassInfo<C>(
      "TTimer", nullptr,
      {
          MakeProperty<C>("Enabled", &C::Enabled, &C::SetEnabled, Bool(), true),
          MakeProperty<C>("Interval", &C::Interval, &C::SetInterval, PeriodCodec(), 1000u),
          MakeProperty<C>("OnTimer", &C::OnTimer,
                          static_cast<void (C::*)(TEvent<TNotifyEvent>)>(&C::SetOnTimer),
                          MethodCodec<TNotifyEvent>(), TEvent<TNotifyEvent>{}),
      });
  return info;
}
