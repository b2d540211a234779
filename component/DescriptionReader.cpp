// The description reader: text to a tree of objects (the format is in
// Description.h).
#include "component/Description.h"

#include <charconv>
#include <limits>
#include <set>

#include "component/DescriptionSyntax.h"
#include "component/ShownText.h"

namespace component {

namespace {

using syntax::IsNameChar;
using syntax::IsNameStart;
using syntax::IsValidName;
using syntax::kMaxDepth;
using syntax::Utf8SequenceLength;

std::string ErrorMessage(int line, const std::string& property, const std::string& reason) {
  std::string m = "line " + std::to_string(line) + ": ";
  if (!property.empty()) m += property + ": ";
  return m + reason;
}

// Returns -1 for anything else, including the '\0' that Peek gives at the end, so callers need
// only test the sign.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the text statement by statement. Multi-line values (lists, binary)
// advance the line count as they go, so errors name the line where the fault
// is.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark
  }

  // Nesting is tracked with an explicit stack of open objects instead of recursion. childNames
  // runs parallel to it, one set per open object, so the two must be pushed and popped together.
  // An object joins its parent's children only when its "end" is read.
  ObjectEntry Parse() {
    std::vector<ObjectEntry> stack;
    std::vector<std::set<std::string>> childNames;
    bool done = false;
    ObjectEntry result;
    while (SkipBlankLines()) {
      // Without this, a fault in an object header or an "end" line would be blamed on the property
      // read before it.
      property_.clear();
      if (done) Fail("text after the end of the top-level object");
      // Taken before the entry is read, because a multi-line value moves line_ on and the entry
      // must record where it starts.
      const int line = line_;
      // Dots are allowed here because the word may turn out to be a property name such as
      // Font.Height.
      const std::string word = ReadName(true);
      if (word == "object") {
        // Checked before the push: with 64 objects open, the next one is refused.
        if (static_cast<int>(stack.size()) >= kMaxDepth) Fail("objects nested too deeply");
        stack.push_back(ReadObjectHeader(line));
        childNames.emplace_back();
        // The new object's own set is already on top, so its parent's set is one below: with two
        // objects open that is index 0. A top-level object has no siblings and skips the test.
        if (stack.size() > 1 && !childNames[stack.size() - 2].insert(stack.back().name).second)
          Fail("a second object named " + stack.back().name + " in " + stack[stack.size() - 2].name);
      } else if (word == "end") {
        ExpectEndOfLine();
        if (stack.empty()) Fail("end without an open object");
        // Moved out first, since pop_back destroys the element.
        ObjectEntry closed = std::move(stack.back());
        stack.pop_back();
        childNames.pop_back();
        if (stack.empty()) {
          result = std::move(closed);
          done = true;
        } else {
          stack.back().children.push_back(std::move(closed));
        }
      } else {
        if (stack.empty()) Fail("a property outside an object");
        ReadProperty(stack.back(), word, line);
      }
    }
    property_.clear();
    if (!stack.empty())
      Fail("missing end of object " + stack.back().name + " (opened on line " +
           std::to_string(stack.back().line) + ")");
    if (!done) Fail("no object in the description");
    return result;
  }

 private:
  [[noreturn]] void Fail(const std::string& reason) const {
    throw DescriptionError(line_, property_, reason);
  }

  bool AtEnd() const { return pos_ >= text_.size(); }
  // A NUL byte in the text looks the same as the end, so AtEnd decides wherever the difference
  // matters.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  void SkipSpaces() {
    while (!AtEnd() && (Peek() == ' ' || Peek() == '\t' || Peek() == '\r')) ++pos_;
  }
  // Skips whitespace across lines (inside lists, sets and binary values).
  void SkipWhitespace() {
    for (;;) {
      SkipSpaces();
      if (Peek() != '\n') return;
      ++pos_;
      ++line_;
    }
  }
  // Skips blank and comment lines; false at the end of the text.
  bool SkipBlankLines() {
    for (;;) {
      SkipSpaces();
      if (AtEnd()) return false;
      if (text_.substr(pos_, 2) == "//") {
        while (!AtEnd() && Peek() != '\n') ++pos_;
        if (AtEnd()) return false;
      }
      if (Peek() != '\n') return true;
      ++pos_;
      ++line_;
    }
  }
  // The entry must end here; the newline itself is left to SkipBlankLines so
  // that errors found after the entry still name its line.
  void ExpectEndOfLine() {
    SkipSpaces();
    if (!AtEnd() && Peek() != '\n') Fail("unexpected text after the entry: " + Excerpt());
  }
  // The start of the rest of the line, for error messages.
  std::string Excerpt() const {
    std::string_view rest = text_.substr(std::min(pos_, text_.size()));
    return ShownText(rest.substr(0, std::min<size_t>(rest.find('\n'), 24)));
  }

  std::string ReadName(bool dotted) {
    const size_t start = pos_;
    while (!AtEnd() && (IsNameChar(Peek()) || (dotted && Peek() == '.'))) ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    if (name.empty()) Fail("expected a name, found " + Excerpt());
    if (!IsValidName(name, dotted)) Fail("bad name " + ShownText(name));
    return std::string(name);
  }

  // The header must fit on one line, since SkipSpaces does not cross a newline. Spaces around the
  // colon are accepted.
  ObjectEntry ReadObjectHeader(int line) {
    ObjectEntry object;
    object.line = line;
    SkipSpaces();
    object.name = ReadName(false);
    SkipSpaces();
    if (Peek() != ':') Fail("expected ':' and a class name after the object name");
    ++pos_;
    SkipSpaces();
    object.className = ReadName(false);
    ExpectEndOfLine();
    return object;
  }

  void ReadProperty(ObjectEntry& object, const std::string& name, int line) {
    // Set before the checks so that their errors name the property.
    property_ = name;
    if (!object.children.empty()) Fail("a property after the nested objects of " + object.name);
    // Whole dotted names are compared, case included, so Font.Height and Font.Size can stand side
    // by side.
    for (const PropertyEntry& p : object.properties)
      if (p.name == name) Fail("given twice (first on line " + std::to_string(p.line) + ")");
    SkipSpaces();
    if (Peek() != '=') Fail("expected '=' after the property name");
    ++pos_;
    SkipSpaces();
    PropertyEntry entry{name, ReadValue(), line};
    ExpectEndOfLine();
    object.properties.push_back(std::move(entry));
  }

  // The first character alone decides the kind of value. Words such as true or tgSine stay
  // identifiers; giving them a meaning is left to whoever uses the tree.
  Value ReadValue() {
    const char c = Peek();
    if (c == '"') return ReadString();
    if (c == '[') return ReadSet();
    if (c == '(') return ReadList();
    if (c == '{') return ReadBinary();
    if (IsNameStart(c)) {
      std::string word = ReadName(true);
      // Compared after the whole word is read, so a name like nano stays an identifier. The signed
      // forms start with '-' or '+' and go to ReadNumber.
      if (word == "nan") return std::numeric_limits<double>::quiet_NaN();
      if (word == "inf") return std::numeric_limits<double>::infinity();
      return Identifier{std::move(word)};
    }
    if (c == '-' || c == '+' || c == '$' || (c >= '0' && c <= '9')) return ReadNumber();
    if (AtEnd() || c == '\n' || c == '\r') Fail("missing value");
    Fail("unexpected value " + Excerpt());
  }

  Value ReadNumber() {
    const size_t start = pos_;
    while (!AtEnd() && (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$' || Peek() == '+' ||
                        Peek() == '-'))
      ++pos_;
    std::string_view token = text_.substr(start, pos_ - start);
    const std::string shown = ShownText(token);
    if (token[0] == '$') {
      const std::string_view digits = token.substr(1);
      uint64_t v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
      if (digits.empty() || end != digits.data() + digits.size()) Fail("bad hexadecimal number " + shown);
      if (ec != std::errc() || v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        Fail("number out of range " + shown);
      return static_cast<int64_t>(v);
    }
    const bool negative = token[0] == '-';
    std::string_view body = token;
    if (token[0] == '+') body.remove_prefix(1);
    if (body == "-inf") return -std::numeric_limits<double>::infinity();
    if (body == "inf") return std::numeric_limits<double>::infinity();
    if (body == "nan" || body == "-nan")
      return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    const std::string_view digits = negative ? body.substr(1) : body;
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') Fail("bad number " + shown);
    if (body.find_first_of(".eE") != std::string_view::npos) {
      double v = 0;
      auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
      if (end != body.data() + body.size()) Fail("bad number " + shown);
      if (ec != std::errc()) Fail("number out of range " + shown);
      return v;
    }
    int64_t v = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), v);
    if (end != body.data() + body.size()) Fail("bad number " + shown);
    if (ec != std::errc()) Fail("number out of range " + shown);
    return v;
  }

  // Expects to stand on the opening quote and leaves the position just after the closing one. The
  // result holds the decoded bytes.
  std::string ReadString() {
    ++pos_;  // the opening quote
    std::string s;
    for (;;) {
      if (AtEnd() || Peek() == '\n') Fail("unterminated string");
      const char c = Peek();
      if (c == '"') {
        ++pos_;
        return s;
      }
      if (c == '\\') {
        s += ReadEscape();
      } else if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        Fail("control character in a string (write it as \\xHH)");
      } else {
        // Whole sequences are copied at once, so a continuation byte is met on its own only when
        // it is stray, which gives 0.
        const size_t n = Utf8SequenceLength(text_.substr(pos_));
        if (n == 0) Fail("a string that is not valid UTF-8 (write such bytes as \\xHH)");
        s.append(text_.substr(pos_, n));
        pos_ += n;
      }
    }
  }

  // \xHH yields one raw byte that is not checked as UTF-8, which lets a string carry arbitrary
  // bytes: \x41 gives 4 * 16 + 1 = 65, the letter A.
  char ReadEscape() {
    ++pos_;  // the backslash
    const char c = Peek();
    ++pos_;
    switch (c) {
      case '"': return '"';
      case '\\': return '\\';
      case 'n': return '\n';
      case 't': return '\t';
      case 'r': return '\r';
      case 'x': {
        const int hi = HexDigit(Peek());
        // Peek sees only the first digit, so the second needs its own bounds check.
        const int lo = hi < 0 ? -1 : HexDigit(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0');
        if (lo < 0) Fail("bad \\x escape in a string (two hexadecimal digits expected)");
        pos_ += 2;
        return static_cast<char>(hi * 16 + lo);
      }
      default:
        // Steps back so that the excerpt starts with the offending character.
        --pos_;
        Fail("unknown escape in a string: \\" + Excerpt());
    }
  }

  IdentifierSet ReadSet() {
    ++pos_;  // '['
    IdentifierSet set;
    SkipWhitespace();
    // The empty set is handled before the loop; inside it an identifier must follow each comma, so
    // "[fsBold, ]" is refused.
    if (Peek() == ']') {
      ++pos_;
      return set;
    }
    for (;;) {
      SkipWhitespace();
      if (!IsNameStart(Peek())) Fail("expected an identifier in the set, found " + Excerpt());
      set.push_back(ReadName(false));
      SkipWhitespace();
      if (Peek() == ']') {
        ++pos_;
        return set;
      }
      if (Peek() != ',') Fail("expected ',' or ']' in the set, found " + Excerpt());
      ++pos_;
    }
  }

  // Strings are separated by optional whitespace only, and a comma is an error. The list may span
  // lines, but each string must close on its own line.
  StringList ReadList() {
    ++pos_;  // '('
    StringList list;
    for (;;) {
      SkipWhitespace();
      if (Peek() == ')') {
        ++pos_;
        return list;
      }
      if (AtEnd()) Fail("unterminated list (missing ')')");
      if (Peek() != '"') Fail("expected a string or ')' in the list, found " + Excerpt());
      list.push_back(ReadString());
    }
  }

  Binary ReadBinary() {
    ++pos_;  // '{'
    Binary bytes;
    // -1 means none, as 0 is a valid nibble. Digits pair up across spaces and line breaks, so {0
    // 7} is the single byte 0x07.
    int pending = -1;  // the high nibble waiting for its low one
    for (;;) {
      SkipWhitespace();
      if (AtEnd()) Fail("unterminated binary value (missing '}')");
      const char c = Peek();
      if (c == '}') break;
      const int d = HexDigit(c);
      if (d < 0) Fail("bad hexadecimal digit " + Excerpt());
      ++pos_;
      if (pending < 0) {
        pending = d;
      } else {
        bytes.push_back(static_cast<uint8_t>(pending * 16 + d));
        pending = -1;
      }
    }
    if (pending >= 0) Fail("odd number of hexadecimal digits");
    ++pos_;
    return bytes;
  }

  // Only a view: the text must outlive the parser. The resulting tree holds its own strings and
  // does not depend on it.
  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::string property_;  // the property being read, for error messages
};

}  // namespace

// The base class gets the complete message; the parts are kept too, so a handler can use them
// without taking the message apart.
DescriptionError::DescriptionError(int line, const std::string& property, const std::string& reason)
    : EReadError(ErrorMessage(line, property, reason)), line_(line), property_(property), reason_(reason) {}

ObjectEntry ParseDescription(std::string_view text) { return Parser(text).Parse(); }

}  // namespace component
