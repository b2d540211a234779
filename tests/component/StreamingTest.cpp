/*
 * Exercises the round trip between live components and their text descriptions, with a widget that
 * logs its setter calls. The fixture registers three classes, and the tests store a component to
 * text, load text into an existing component or create one from a parsed description, then compare
 * text, values, owners and log. Published properties come from the class tables; position and
 * binary data come through DefineProperties and are applied after them. Failure tests check the
 * reported line, property and reason, and also what is left on the component afterwards.
 */
#include "component/Streaming.h"

#include <gtest/gtest.h>

#include "component/LongBool.h"

using namespace component;

namespace {

// The order of the enumerators must match the name list given to EnumCodec in WidgetClass: Star is
// the third here and shStar the third there.
enum class Shape : uint8_t { Round, Square, Star };

// A component with one property of each kind; every setter logs its call and
// whether the component was loading at the time.
class TWidget : public TComponent {
 public:
  using TComponent::TComponent;
  int16_t Size() const { return size_; }
  // The comma runs Log before the assignment, so the log follows the order of the calls. The other
  // setters do the same.
  void SetSize(int16_t v) { Log("Size"), size_ = v; }
  float Ratio() const { return ratio_; }
  void SetRatio(float v) { Log("Ratio"), ratio_ = v; }
  Shape Form() const { return shape_; }
  void SetForm(Shape v) { Log("Form"), shape_ = v; }
  LongBool Visible() const { return visible_; }
  void SetVisible(LongBool v) { Log("Visible"), visible_ = v; }
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string v) { Log("Caption"), caption_ = std::move(v); }
  std::vector<std::string> Lines() const { return lines_; }
  void SetLines(std::vector<std::string> v) { Log("Lines"), lines_ = std::move(v); }
  uint8_t Style() const { return style_; }
  void SetStyle(uint8_t v) { Log("Style"), style_ = v; }
  const std::string& OnClick() const { return onClick_; }
  void SetOnClick(std::string v) { Log("OnClick"), onClick_ = std::move(v); }

  // Declared binary property Data: a count byte, then that many bytes.
  std::vector<uint8_t> data;
  // The base call comes first, which puts the inherited Left ahead of Data in the stored text that
  // the first test expects.
  void DefineProperties(TFiler& filer) override {
    TComponent::DefineProperties(filer);
    filer.DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
          // Logged before anything is read, so a payload that turns out too short still leaves
          // Data in the log. The cut payload test relies on this.
          Log("Data");
          uint8_t n = 0;
          s.ReadBuffer(&n, 1);
          data.clear();
          for (int i = 0; i < n; ++i) {
            uint8_t b;
            // Reading byte by byte makes a short payload fail at the first missing byte: for 05
            // 0102 the count is 5, two bytes arrive and the third read throws.
            s.ReadBuffer(&b, 1);
            data.push_back(b);
          }
        },
        [this](TStream& s) {
          // The count goes out as one byte ahead of the contents, so {1, 2} is stored as 020102.
          const auto n = static_cast<uint8_t>(data.size());
          s.WriteBuffer(&n, 1);
          s.WriteBuffer(data.data(), n);
        },
        !data.empty());
  }

  // Setter names in call order, together with Data when the binary property is read.
  std::vector<std::string> log;
  // Counts the calls of Loaded, which must come to exactly one for a finished load, not one for
  // each property or nested object.
  int loadedCalls = 0;

 protected:
  void Loaded() override { ++loadedCalls; }

 private:
  // The suffix marks a call made outside loading. Comparing the log with bare names therefore
  // checks both the order and that Loading() was true at each call.
  void Log(const char* what) { log.push_back(std::string(what) + (Loading() ? "" : " (not loading)")); }
  // These starting values agree with the defaults in WidgetClass. If the two drifted apart, a new
  // widget would store more than its Ratio line.
  int16_t size_ = 10;
  float ratio_ = 0.5f;
  Shape shape_ = Shape::Round;
  LongBool visible_ = true;
  std::string caption_;
  std::vector<std::string> lines_;
  uint8_t style_ = 0;
  std::string onClick_;
};

// A second class that may own widgets, to check the class of nested objects.
class TPanel : public TComponent {
 public:
  using TComponent::TComponent;
};

// A container whose constructor makes its own part, as a form makes its controls.
class TFrame : public TComponent {
 public:
  // The part is owned by the frame and has its name before any description is read, so a nested
  // object called Part finds it instead of creating a second one.
  explicit TFrame(TComponent* owner) : TComponent(owner) { (new TWidget(this))->SetName("Part"); }
};

const ClassInfo& WidgetClass() {
  // A static local, built at the first call, so the returned reference stays valid. The order of
  // the entries is the order of storing. An entry with a default is left out of the text while the
  // property equals it; Ratio has none and is always written.
  static const ClassInfo info = MakeClassInfo<TWidget>(
      "TWidget", nullptr,
      {
          MakeProperty<TWidget>("Size", &TWidget::Size, &TWidget::SetSize, IntegerCodec<int16_t>(), 10),
          MakeProperty<TWidget>("Ratio", &TWidget::Ratio, &TWidget::SetRatio, FloatCodec<float>()),
          MakeProperty<TWidget>("Form", &TWidget::Form, &TWidget::SetForm,
                                EnumCodec<Shape>({"shRound", "shSquare", "shStar"}), Shape::Round),
          MakeProperty<TWidget>("Visible", &TWidget::Visible, &TWidget::SetVisible, BooleanCodec<LongBool>(),
                                LongBool(true)),
          MakeProperty<TWidget>("Caption", &TWidget::Caption, &TWidget::SetCaption, StringCodec(), ""),
          MakeProperty<TWidget>("Lines", &TWidget::Lines, &TWidget::SetLines, StringListCodec(),
                                std::vector<std::string>{}),
          MakeProperty<TWidget>("Font.Style", &TWidget::Style, &TWidget::SetStyle,
                                SetCodec<uint8_t>({"fsBold", "fsItalic", "fsUnderline"}), uint8_t{0}),
          MakeProperty<TWidget>("OnClick", &TWidget::OnClick, &TWidget::SetOnClick, IdentifierCodec(), ""),
      });
  return info;
}

const ClassInfo& PanelClass() {
  static const ClassInfo info = MakeClassInfo<TPanel>("TPanel", nullptr, {});
  return info;
}

const ClassInfo& FrameClass() {
  static const ClassInfo info = MakeClassInfo<TFrame>("TFrame", nullptr, {});
  return info;
}

class StreamingTest : public ::testing::Test {
 protected:
  // The registry must know a class before text can name it or a component of it can be stored.
  // GoogleTest builds a new fixture for each test, so registrations are not carried over.
  StreamingTest() {
    classes.Register(WidgetClass());
    classes.Register(PanelClass());
    classes.Register(FrameClass());
  }
  ClassRegistry classes;
};

TEST_F(StreamingTest, StoresNonDefaultValuesInDeclarationOrderThenDeclaredOnes) {
  TWidget w(nullptr);
  w.SetName("Widget1");
  // Everything else is at its default or empty, which leaves the one property without a default.
  EXPECT_EQ(StoreToText(w, classes), "object Widget1: TWidget\n  Ratio = 0.5\nend\n");

  // The zero top position is not stored, so the expected text has a Left line but no Top line.
  w.SetDesignPosition(568, 0);
  w.data = {1, 2};
  w.SetOnClick("Widget1Click");
  // 5 is bits 0 and 2, which are the first and third names of the set codec: fsBold and
  // fsUnderline.
  w.SetStyle(5);
  w.SetForm(Shape::Star);
  w.SetSize(-3);
  w.SetVisible(false);
  w.SetLines({"a", "b"});
  w.SetCaption("Fő");
  // The setters above ran in nearly the reverse order, so the text can match only if storing
  // follows the property table.
  EXPECT_EQ(StoreToText(w, classes),
            "object Widget1: TWidget\n"
            "  Size = -3\n"
            "  Ratio = 0.5\n"
            "  Form = shStar\n"
            "  Visible = false\n"
            "  Caption = \"Fő\"\n"
            "  Lines = (\n"
            "    \"a\"\n"
            "    \"b\")\n"
            "  Font.Style = [fsBold, fsUnderline]\n"
            "  OnClick = Widget1Click\n"
            "  Left = 568\n"
            "  Data = {020102}\n"
            "end\n");
}

TEST_F(StreamingTest, LoadAppliesPublishedInStoredOrderThenDeclaredWhileLoading) {
  TWidget w(nullptr);
  // Data and Top stand first in the text on purpose, to show that declared properties wait for the
  // published ones. Ratio is written as the integer 2, which a float property accepts.
  LoadFromText(w,
               "object Stored: TWidget\n"
               "  Data = {03 0A0B0C}\n"
               "  Top = 40\n"
               "  Caption = \"x\"\n"
               "  Size = 7\n"
               "  Ratio = 2\n"
               "end\n",
               classes);
  // Caption, Size and Ratio keep their order in the text, not the order of the class table, and
  // Data moves from first to last. No entry has the suffix, so all ran while loading.
  EXPECT_EQ(w.log, (std::vector<std::string>{"Caption", "Size", "Ratio", "Data"}));
  EXPECT_EQ(w.Name(), "Stored");
  EXPECT_EQ(w.Size(), 7);
  EXPECT_EQ(w.Ratio(), 2.0f);
  EXPECT_EQ(w.DesignTop(), 40);
  // The leading 03 is the count consumed by the reader, and 0A0B0C are the three bytes kept. The
  // space in the text has no meaning.
  EXPECT_EQ(w.data, (std::vector<uint8_t>{10, 11, 12}));
  EXPECT_FALSE(w.Loading());
  EXPECT_EQ(w.loadedCalls, 1);
}

TEST_F(StreamingTest, NestedObjectsFillOwnedComponentsOrCreateThemAndLoadedRunsAtTheEnd) {
  TPanel panel(nullptr);
  // Owned by the panel and named like the first nested object in the text, so loading should find
  // it there.
  auto* existing = new TWidget(&panel);
  existing->SetName("Kept");
  const std::string text =
      "object Panel1: TPanel\n"
      "  object Kept: TWidget\n"
      "    Size = 1\n"
      "  end\n"
      "  object Made: TWidget\n"
      "    Size = 2\n"
      "    object Inner: TWidget\n"
      "    end\n"
      "  end\n"
      "end\n";
  LoadFromText(panel, text, classes);
  ASSERT_EQ(panel.Components().size(), 2u);
  // Comparing the pointer shows that the existing widget was filled in place and not replaced by a
  // new one of the same name.
  EXPECT_EQ(panel.Components()[0], existing);
  EXPECT_EQ(existing->Size(), 1);
  // The cast checks the actual class of the created object, which was chosen by the name TWidget
  // in the text.
  auto* made = dynamic_cast<TWidget*>(panel.FindComponent("Made"));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->Size(), 2);
  EXPECT_EQ(made->Owner(), &panel);
  EXPECT_EQ(made->loadedCalls, 1);
  EXPECT_FALSE(made->Loading());
  ASSERT_NE(made->FindComponent("Inner"), nullptr);
  // Inner belongs to Made and not to the panel, so ownership follows the nesting of the text. This
  // is also why the panel has two components and not three.
  EXPECT_EQ(made->FindComponent("Inner")->Owner(), made);

  // Storing gives back what was read (Ratio has no default, so it appears).
  TPanel copy(nullptr);
  // The copy starts with no components, so here both Kept and Made have to be created from the
  // text.
  LoadFromText(copy, StoreToText(panel, classes), classes);
  EXPECT_EQ(StoreToText(copy, classes), StoreToText(panel, classes));
}

TEST_F(StreamingTest, CreateComponentMakesTheStoredClass) {
  TPanel owner(nullptr);
  // The text ends without a line break after the last end, which the parser accepts.
  TComponent* c = CreateComponent(ParseDescription("object W: TWidget\n  Size = 4\nend"), &owner, classes);
  auto* w = dynamic_cast<TWidget*>(c);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Owner(), &owner);
  EXPECT_EQ(w->Size(), 4);
  // Size is logged without the suffix, so a component created from text is already loading when
  // its setters run.
  EXPECT_EQ(w->log, std::vector<std::string>{"Size"});
}

TEST_F(StreamingTest, StoringAnUnregisteredClassIsRefused) {
  // TComponent itself is not among the classes the fixture registers. There is no text to point
  // at, so the error is not a DescriptionError.
  TComponent plain(nullptr);
  EXPECT_THROW(StoreComponent(plain, classes), std::invalid_argument);
}

TEST_F(StreamingTest, BadValuesAreReadErrorsNamingLineAndPropertyBeforeAnySetterRuns) {
  struct Case {
    const char* name;
    const char* body;  // lines 2.. of an object W: TWidget
    int line;
    const char* property;
    const char* reason;
  };
  const Case cases[] = {
      {"unknown property", "  Size = 1\n  Colour = 3\n", 3, "Colour", "unknown property of TWidget"},
      {"string for integer", "  Size = \"big\"\n", 2, "Size", "expected an integer, found a string"},
      {"integer out of range", "  Size = 40000\n", 2, "Size", "out of range: 40000 is not within -32768..32767"},
      {"float out of range", "  Ratio = 1e300\n", 2, "Ratio", "out of range for a 32-bit float"},
      {"identifier for float", "  Ratio = half\n", 2, "Ratio", "expected a number, found an identifier"},
      {"unknown enumeration", "  Form = shOval\n", 2, "Form", "unknown value shOval (expected one of shRound"},
      {"unnamed ordinal", "  Form = 1\n", 2, "Form", "found an integer"},
      {"boolean", "  Visible = 1\n", 2, "Visible", "expected true or false"},
      {"set element", "  Font.Style = [fsBold, fsWide]\n", 2, "Font.Style", "unknown set element fsWide"},
      {"set kind", "  Font.Style = fsBold\n", 2, "Font.Style", "expected a set"},
      {"list kind", "  Lines = \"a\"\n", 2, "Lines", "expected a string list"},
      {"handler kind", "  OnClick = \"Click\"\n", 2, "OnClick", "expected an identifier"},
      {"declared value kind", "  Left = 1.5\n", 2, "Left", "expected an integer, found a float"},
      {"binary kind", "  Data = 5\n", 2, "Data", "expected binary data, found an integer"},
  };
  for (const Case& c : cases) {
    TWidget w(nullptr);
    try {
      LoadFromText(w, std::string("object W: TWidget\n") + c.body + "end\n", classes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.Property(), c.property) << c.name << ": " << e.what();
      // Searches for a fragment, since several entries give just the telling part of a longer
      // message.
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
    // The log also covers the Data reader, so the binary kind case shows that a value of the wrong
    // kind never reaches it.
    EXPECT_TRUE(w.log.empty()) << c.name;
    EXPECT_FALSE(w.Loading()) << c.name;
  }
}

TEST_F(StreamingTest, ACutPayloadFailsAfterThePublishedValuesAndCreatedComponentsAreDestroyed) {
  TPanel panel(nullptr);
  const std::string text =
      "object P: TPanel\n"
      "  object Good: TWidget\n"
      "  end\n"
      "  object Bad: TWidget\n"
      "    Size = 3\n"
      "    Data = {05 0102}\n"
      "  end\n"
      "end\n";
  try {
    // The count byte promises 5 bytes and 2 follow. The kind of the value is right, so this shows
    // up only when the widget reads its payload, after Size has been applied.
    LoadFromText(panel, text, classes);
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& e) {
    EXPECT_EQ(e.Line(), 6);
    EXPECT_EQ(e.Property(), "Data");
    // The full message is built from the line, the property and the text of the stream error.
    EXPECT_EQ(std::string(e.what()), "line 6: Data: Stream read error");
  }
  // Good was complete and without error, yet it has to go as well: a failed load leaves behind
  // none of the components it created.
  EXPECT_TRUE(panel.Components().empty());
  EXPECT_FALSE(panel.Loading());

  // A created component whose constructor made the part being filled goes
  // with that part.
  const std::string framed =
      "object P: TPanel\n"
      "  object F: TFrame\n"
      "    object Part: TWidget\n"
      "      Size = 2\n"
      "    end\n"
      "    object Extra: TWidget\n"
      "      Size = x\n"
      "    end\n"
      "  end\n"
      "end\n";
  // Size = x gives an identifier where an integer belongs. The panel must end up without the
  // frame, although the frame made Part itself.
  EXPECT_THROW(LoadFromText(panel, framed, classes), DescriptionError);
  EXPECT_TRUE(panel.Components().empty());

  // An existing component keeps what was applied and the error says so.
  TWidget w(nullptr);
  EXPECT_THROW(LoadFromText(w, "object W: TWidget\n  Size = 3\n  Data = {05 0102}\nend", classes), DescriptionError);
  // Size comes before Data in applying, so it is already 3 when the payload fails, and it is not
  // rolled back.
  EXPECT_EQ(w.Size(), 3);
  EXPECT_EQ(w.log, (std::vector<std::string>{"Size", "Data"}));
  EXPECT_FALSE(w.Loading());
}

TEST_F(StreamingTest, ClassMismatchesAreReadErrors) {
  struct Case {
    const char* name;
    const char* text;
    int line;
    const char* reason;
  };
  // The root has to be of the class named in the text, while a nested class has to be known to the
  // registry. Each error points at the object line concerned.
  const Case cases[] = {
      {"root class", "object W: TPanel\nend", 1, "expected an object of class TWidget, found TPanel"},
      {"unknown class", "object W: TWidget\n  object X: TGadget\n  end\nend", 2, "unknown class TGadget"},
  };
  for (const Case& c : cases) {
    TWidget w(nullptr);
    try {
      LoadFromText(w, c.text, classes);
      ADD_FAILURE() << c.name << ": no error";
    } catch (const DescriptionError& e) {
      EXPECT_EQ(e.Line(), c.line) << c.name;
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << c.name << ": " << e.what();
    }
    // The unknown class must not leave a half-made child on the widget.
    EXPECT_TRUE(w.Components().empty()) << c.name;
  }

  TPanel panel(nullptr);
  (new TPanel(&panel))->SetName("Child");
  try {
    // Child exists by name but is a TPanel. The load refuses it instead of replacing it or adding
    // a second Child.
    LoadFromText(panel, "object P: TPanel\n  object Child: TWidget\n  end\nend", classes);
    ADD_FAILURE() << "no error";
  } catch (const DescriptionError& e) {
    EXPECT_EQ(e.Line(), 2);
    EXPECT_EQ(e.Reason(), "Child is not of class TWidget but TPanel");
  }
}

}  // namespace
