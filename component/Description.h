#pragma once
// Stored descriptions: the readable text form in which components, forms and
// their controls are stored, and the tree it is read into.
//
//   object Form1: TForm1
//     Left = 375
//     Caption = "Ingyenes frekvencia generátor Orvanta  "
//     Font.Style = [fsBold]
//     Items = ("Négyszög (alapértelmezett)" "Szinusz")
//     OnClick = Button5Click
//     object ToneGen1: TToneGen
//       Duration = 3000
//       AMFrequency = 0.5
//       AMArrayData = {07000000 00000000}
//     end
//   end
//
// One entry per line: "object NAME: CLASS" opens an object, "end" closes it,
// "NAME = VALUE" is a property (NAME may be dotted: Font.Height). An object
// lists its properties first, then its nested objects; a property name may
// appear once per object and a nested object's name once per parent. Values:
//   integer     -12, +7, 3000, $FF (hexadecimal); 64-bit signed range
//   float       0.5, -1.25e3, nan, -nan, inf, -inf (a dot or exponent makes
//               a float); stored in the shortest form that reads back exactly
//   string      "UTF-8 text" with \" \\ \n \t \r \xHH escapes, on one line;
//               raw control characters and malformed UTF-8 must be escaped
//   identifier  tgSine, true, false, Button5Click, Form1.Button1 (but nan
//               and inf read as floats)
//   set         [fsBold, fsItalic] (identifiers, possibly empty)
//   list        ("one" "two") of strings, possibly spanning lines
//   binary      {hex digits}, possibly spanning lines, whitespace ignored
// Blank lines and lines starting with "//" are ignored; so are a leading
// UTF-8 byte-order mark and carriage returns before line ends. Objects nest
// at most 64 deep. Anything else is a read error naming the line, the
// property being read (if any) and the reason.
#include <string>
#include <string_view>
#include <vector>

#include "component/Stream.h"
#include "component/Value.h"

namespace component {

struct PropertyEntry {
  std::string name;
  Value value;
  int line = 0;  // 1-based line of the property in the text it was read from
};

struct ObjectEntry {
  std::string name;
  std::string className;
  std::vector<PropertyEntry> properties;  // in stored order
  std::vector<ObjectEntry> children;      // owned components, in stored order
  int line = 0;
};

// A read error that names the line (and the property) and the reason.
class DescriptionError : public EReadError {
 public:
  DescriptionError(int line, const std::string& property, const std::string& reason);
  int Line() const { return line_; }
  const std::string& Property() const { return property_; }
  const std::string& Reason() const { return reason_; }

 private:
  int line_;
  std::string property_;
  std::string reason_;
};

// Reads one object (with its children) from the text; throws DescriptionError.
ObjectEntry ParseDescription(std::string_view text);
// Writes an object in the text form, two spaces of indent per level; what it
// writes reads back to the same tree. Throws std::invalid_argument for a name
// or identifier that could not be read back (empty, spaces, bad characters).
std::string FormatDescription(const ObjectEntry& object);

}  // namespace component
