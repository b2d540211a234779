/*
 * Turns a text description of nested objects into a tree of ObjectEntry values, and such a tree
 * back into text. Parse takes the first word of a statement, keeps the open objects on a stack,
 * and the Read methods move the shared pos_ and line_ past what they accept. A fault in the text
 * throws a DescriptionError, so the caller gets no partial tree. Formatting recurses over the tree
 * with the parser's name rule, depth limit and UTF-8 test, and throws std::invalid_argument for a
 * name or depth that the parser would refuse.
 */
#include "component/Description.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>

namespace component {

namespace {

std::string ErrorMessage(int line, const std::string& property, const std::string& reason) {
  std::string m = "line " + std::to_string(line) + ": ";
  if (!property.empty()) m += property + ": ";
  return m + reason;
}

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the well-formed UTF-8 sequence at s[0..], or 0 if there is none
// (stray continuation byte, overlong form, surrogate, beyond U+10FFFF, cut).
size_t Utf8SequenceLength(std::string_view s) {
  // Reads s[0] unchecked, so the caller must pass at least one byte.
  const auto b0 = static_cast<unsigned char>(s[0]);
  if (b0 < 0x80) return 1;
  size_t n;
  // The bounds for the second byte, narrowed below for four lead bytes; later bytes take the full
  // 80 to BF. After E0 or F0 a low second byte would be an overlong form, after ED a high one a
  // surrogate, and after F4 a high one lies beyond U+10FFFF. So ED A0 80, which would be U+D800,
  // gives 0.
  unsigned char lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < (i == 1 ? lo : 0x80) || b > (i == 1 ? hi : 0xBF)) return 0;
  }
  return n;
}

// A name: identifier segments joined by dots (Font.Height); dots only when
// the caller allows them.
bool IsValidName(std::string_view s, bool dotted) {
  if (s.empty()) return false;
  // True at the start and after a dot, where a letter or underscore must follow. Font.Height
  // passes; .Font, Font. and A..B fail, the second because the text ends while a segment is still
  // due.
  bool segmentStart = true;
  for (char c : s) {
    if (c == '.' && dotted && !segmentStart) {
      segmentStart = true;
    } else if (segmentStart ? IsNameStart(c) : IsNameChar(c)) {
      segmentStart = false;
    } else {
      return false;
    }
  }
  return !segmentStart;
}

// Parse and AppendObject share this limit: 64 objects inside one another pass in both, and a 65th
// level is refused by both. It also bounds the recursion in AppendObject.
constexpr int kMaxDepth = 64;

// Reads the text statement by statement. Multi-line values (lists, binary)
// advance the line count as they go, so errors name the line where the fault
// is.
class Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) {
    if (text_.substr(0, 3) == "\xEF\xBB\xBF") pos_ = 3;  // a byte-order mark
  }

  ObjectEntry Parse() {
    std::vector<ObjectEntry> stack;
    // Runs in step with the stack: one set for each open object, holding the names of the objects
    // nested directly in it. The same name may therefore appear under different parents.
    std::vector<std::set<std::string>> childNames;
    bool done = false;
    ObjectEntry result;
    while (SkipBlankLines()) {
      // Otherwise an error in this statement would name the property of an earlier one.
      property_.clear();
      if (done) Fail("text after the end of the top-level object");
      // Kept now because a list or binary value can move line_ on before the entry is stored.
      const int line = line_;
      const std::string word = ReadName(true);
      if (word == "object") {
        if (static_cast<int>(stack.size()) >= kMaxDepth) Fail("objects nested too deeply");
        stack.push_back(ReadObjectHeader(line));
        childNames.emplace_back();
        if (stack.size() > 1 && !childNames[stack.size() - 2].insert(stack.back().name).second)
          Fail("a second object named " + stack.back().name + " in " + stack[stack.size() - 2].name);
      } else if (word == "end") {
        ExpectEndOfLine();
        if (stack.empty()) Fail("end without an open object");
        ObjectEntry closed = std::move(stack.back());
        stack.pop_back();
        childNames.pop_back();
        if (stack.empty()) {
          result = std::move(closed);
          // The loop goes on after the top-level object closes, so blank and comment lines may
          // follow it but another statement is refused.
          done = true;
        } else {
          stack.back().children.push_back(std::move(closed));
        }
      } else {
        if (stack.empty()) Fail("a property outside an object");
        ReadProperty(stack.back(), word, line);
      }
    }
    // The loop ends without reaching its own clear, so property_ may still name the last property
    // read, which has no part in the errors below.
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
  // The null character at the end matches no syntax, so most tests need no bounds check. A null
  // byte in the text looks the same, which is why loops that must stop at the end ask AtEnd() as
  // well.
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }

  // A carriage return counts as a space, so lines ending in CR LF read like those ending in LF.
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
      // Comments are recognised here alone, where a statement could start. After an entry, as in
      // "Left = 5 // x", ExpectEndOfLine refuses the text.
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
  // The rest of the line, shortened, for error messages.
  std::string Excerpt() const {
    // The clamp matters because substr throws when its start lies beyond the end of the text.
    std::string_view rest = text_.substr(std::min(pos_, text_.size()));
    // On the last line find returns npos, and the minimum then leaves 24 characters. Bytes outside
    // printable ASCII become question marks, so a cut UTF-8 sequence does no harm to the message.
    std::string s(rest.substr(0, std::min<size_t>(rest.find('\n'), 24)));
    for (char& c : s)
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
    return "'" + s + "'";
  }

  // Takes the longest run of name characters first and checks it afterwards, so the error shows
  // the whole word: 2nd is reported as a bad name, not as a stray digit.
  std::string ReadName(bool dotted) {
    const size_t start = pos_;
    while (!AtEnd() && (IsNameChar(Peek()) || (dotted && Peek() == '.'))) ++pos_;
    const std::string_view name = text_.substr(start, pos_ - start);
    if (name.empty()) Fail("expected a name, found " + Excerpt());
    if (!IsValidName(name, dotted)) Fail("bad name '" + std::string(name) + "'");
    return std::string(name);
  }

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
    property_ = name;
    // Properties come before nested objects, the order in which AppendObject writes them.
    if (!object.children.empty()) Fail("a property after the nested objects of " + object.name);
    for (const PropertyEntry& p : object.properties)
      if (p.name == name) Fail("given twice (first on line " + std::to_string(p.line) + ")");
    SkipSpaces();
    if (Peek() != '=') Fail("expected '=' after the property name");
    ++pos_;
    SkipSpaces();
    // Members in braces are evaluated left to right, and line was taken before the value was read,
    // so a list over several lines is recorded at the line where its property starts.
    PropertyEntry entry{name, ReadValue(), line};
    ExpectEndOfLine();
    object.properties.push_back(std::move(entry));
  }

  Value ReadValue() {
    const char c = Peek();
    if (c == '"') return ReadString();
    if (c == '[') return ReadSet();
    if (c == '(') return ReadList();
    if (c == '{') return ReadBinary();
    if (IsNameStart(c)) {
      std::string word = ReadName(true);
      // Without a sign these two look like identifiers, so they become doubles here; the signed
      // forms start with + or - and go through ReadNumber.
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
    // Takes more than a number can hold, so that 12abc or 1-2 is refused as one token instead of
    // leaving a tail behind.
    while (!AtEnd() && (IsNameChar(Peek()) || Peek() == '.' || Peek() == '$' || Peek() == '+' ||
                        Peek() == '-'))
      ++pos_;
    std::string_view token = text_.substr(start, pos_ - start);
    std::string shown = "'";  // appended: GCC 12 at -O3 warns falsely on "'" + ... + "'"
    shown.append(token).append("'");
    if (token[0] == '$') {
      const std::string_view digits = token.substr(1);
      uint64_t v = 0;
      auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v, 16);
      // On overflow from_chars still moves end past all the digits. Testing the form first
      // therefore keeps the two messages apart: $FG is a bad number, while $FFFFFFFFFFFFFFFF is
      // well formed but exceeds the int64_t maximum.
      if (digits.empty() || end != digits.data() + digits.size()) Fail("bad hexadecimal number " + shown);
      if (ec != std::errc() || v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
        Fail("number out of range " + shown);
      return static_cast<int64_t>(v);
    }
    const bool negative = token[0] == '-';
    std::string_view body = token;
    // from_chars accepts a leading minus but not a plus.
    if (token[0] == '+') body.remove_prefix(1);
    if (body == "-inf") return -std::numeric_limits<double>::infinity();
    if (body == "inf") return std::numeric_limits<double>::infinity();
    if (body == "nan" || body == "-nan")
      return negative ? -std::numeric_limits<double>::quiet_NaN() : std::numeric_limits<double>::quiet_NaN();
    const std::string_view digits = negative ? body.substr(1) : body;
    // Demands a digit right after the sign, which turns away .5 and a doubled sign such as --5.
    if (digits.empty() || digits[0] < '0' || digits[0] > '9') Fail("bad number " + shown);
    // The spelling decides the type: 5 is an int64_t, while 5.0 and 5e0 are doubles. AppendDouble
    // relies on this.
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
        // Copies a whole sequence at a time, so a malformed one is found at its first byte. Bytes
        // that are not UTF-8 can still enter the string through \xHH.
        const size_t n = Utf8SequenceLength(text_.substr(pos_));
        if (n == 0) Fail("a string that is not valid UTF-8 (write such bytes as \\xHH)");
        s.append(text_.substr(pos_, n));
        pos_ += n;
      }
    }
  }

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
        // The second digit is looked at when the first is valid, with its own bounds test as it
        // lies one past Peek(). Exactly two digits are taken: \x41B gives A and then B.
        const int lo = hi < 0 ? -1 : HexDigit(pos_ + 1 < text_.size() ? text_[pos_ + 1] : '\0');
        if (lo < 0) Fail("bad \\x escape in a string (two hexadecimal digits expected)");
        pos_ += 2;
        return static_cast<char>(hi * 16 + lo);
      }
      default:
        // Steps back so that the excerpt begins with the character after the backslash.
        --pos_;
        Fail("unknown escape in a string: \\" + Excerpt());
    }
  }

  IdentifierSet ReadSet() {
    ++pos_;  // '['
    IdentifierSet set;
    SkipWhitespace();
    // The empty set is settled before the loop, because the loop wants a name after the bracket
    // and after each comma; [A, ] is refused. Repeated names are kept, in the order given.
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

  // Strings follow one another with optional whitespace and no commas. A single string may not
  // cross a line, but the list may.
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
    // Digits pair up across whitespace and line ends: 4 and then F give 79. A nibble still waiting
    // at the closing brace means an odd count.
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

  std::string_view text_;
  size_t pos_ = 0;
  int line_ = 1;
  std::string property_;  // the property being read, for error messages
};

// ---- Formatting ----

void CheckName(const std::string& name, bool dotted, const char* what) {
  // Checked before the name is written, because names go out unquoted and a space or colon in one
  // would change how the line reads.
  if (!IsValidName(name, dotted)) throw std::invalid_argument(std::string("cannot store ") + what + " '" + name + "'");
}

void AppendQuoted(std::string& out, std::string_view s) {
  static const char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (u < 0x20 || u == 0x7F || Utf8SequenceLength(s.substr(i)) == 0) {
      // One byte is escaped and the scan resumes at the next, so valid text after a bad byte stays
      // readable: C3 28 becomes \xC3 followed by an opening parenthesis.
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      const size_t n = Utf8SequenceLength(s.substr(i));
      out.append(s.substr(i, n));
      i += n;
      // i has already moved past the sequence, so the increment below must be skipped.
      continue;
    }
    ++i;
  }
  out += '"';
}

void AppendDouble(std::string& out, double v) {
  if (std::isnan(v)) {
    // The sign of a NaN is kept, as ReadNumber tells the two spellings apart.
    out += std::signbit(v) ? "-nan" : "nan";
    return;
  }
  if (std::isinf(v)) {
    out += v < 0 ? "-inf" : "inf";
    return;
  }
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);  // shortest form that reads back exactly
  std::string s(buf, r.ptr);
  // 3 becomes 3.0, while 1e+20 already has its e.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";  // keep it a float when read back
  out += s;
}

void AppendBinary(std::string& out, const Binary& bytes, const std::string& indent) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr size_t kPerLine = 32;
  // Up to 16 bytes stay on the property's line in groups of four, so five bytes 1 to 5 give
  // {01020304 05}. From 17 on, rows of 32 bytes start on new lines, where the line break stands in
  // for the space.
  const bool multiLine = bytes.size() > 16;
  out += '{';
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (multiLine && i % kPerLine == 0) {
      out += '\n';
      out += indent;
    } else if (i > 0 && i % 4 == 0) {
      out += ' ';
    }
    out += kHex[bytes[i] >> 4];
    out += kHex[bytes[i] & 15];
  }
  out += '}';
}

void AppendValue(std::string& out, const Value& value, const std::string& indent) {
  if (const auto* i = std::get_if<int64_t>(&value)) {
    out += std::to_string(*i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    AppendDouble(out, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    AppendQuoted(out, *s);
  } else if (const auto* id = std::get_if<Identifier>(&value)) {
    CheckName(id->name, true, "the identifier");
    // Unquoted, these words would be read back as doubles by ReadValue.
    if (id->name == "nan" || id->name == "inf") throw std::invalid_argument("cannot store the identifier " + id->name);
    out += id->name;
  } else if (const auto* set = std::get_if<IdentifierSet>(&value)) {
    out += '[';
    for (size_t k = 0; k < set->size(); ++k) {
      CheckName((*set)[k], false, "the set element");
      if (k > 0) out += ", ";
      out += (*set)[k];
    }
    out += ']';
  } else if (const auto* list = std::get_if<StringList>(&value)) {
    out += '(';
    for (const std::string& item : *list) {
      out += '\n';
      out += indent;
      AppendQuoted(out, item);
    }
    out += ')';
  } else {
    // The last alternative is taken without a test: a kind added to Value needs its own branch
    // above, or std::get throws std::bad_variant_access.
    AppendBinary(out, std::get<Binary>(value), indent);
  }
}

void AppendObject(std::string& out, const ObjectEntry& object, int depth) {
  if (depth >= kMaxDepth) throw std::invalid_argument("objects nested too deeply to store");
  CheckName(object.name, false, "the object name");
  CheckName(object.className, false, "the class name");
  const std::string indent(2 * static_cast<size_t>(depth), ' ');
  out += indent + "object " + object.name + ": " + object.className + "\n";
  for (const PropertyEntry& p : object.properties) {
    CheckName(p.name, true, "the property name");
    out += indent + "  " + p.name + " = ";
    // The deeper indent applies to list items and binary rows that start on new lines; a value on
    // one line does not use it.
    AppendValue(out, p.value, indent + "    ");
    out += '\n';
  }
  // Children must follow the properties, since ReadProperty refuses a property after a nested
  // object.
  for (const ObjectEntry& child : object.children) AppendObject(out, child, depth + 1);
  out += indent + "end\n";
}

}  // namespace

DescriptionError::DescriptionError(int line, const std::string& property, const std::string& reason)
    : EReadError(ErrorMessage(line, property, reason)), line_(line), property_(property), reason_(reason) {}

ObjectEntry ParseDescription(std::string_view text) { return Parser(text).Parse(); }

std::string FormatDescription(const ObjectEntry& object) {
  // A local buffer, so when AppendObject throws halfway the unfinished text is dropped with it.
  std::string out;
  AppendObject(out, object, 0);
  return out;
}

}  // namespace component
