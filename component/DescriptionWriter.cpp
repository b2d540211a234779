// The description writer: a tree of objects to text that reads back to the
// same tree (the format is in Description.h).
#include "component/Description.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "component/DescriptionSyntax.h"

namespace component {

namespace {

using syntax::IsValidName;
using syntax::kMaxDepth;
using syntax::Utf8SequenceLength;

void CheckName(const std::string& name, bool dotted, const char* what) {
  if (!IsValidName(name, dotted)) throw std::invalid_argument(std::string("cannot store ") + what + " '" + name + "'");
}

// The counterpart of the reader's ReadString: the output stays on one line and decodes to the same
// bytes.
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
      // A byte that starts no well-formed sequence is escaped alone and the scan resumes at the
      // next one, so malformed input survives: E9 followed by a quote becomes \xE9 and then \".
      out += "\\x";
      out += kHex[u >> 4];
      out += kHex[u & 15];
    } else {
      const size_t n = Utf8SequenceLength(s.substr(i));
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    ++i;
  }
  out += '"';
}

void AppendDouble(std::string& out, double v) {
  if (std::isnan(v)) {
    // signbit is needed because a NaN compares false with 0 whatever its sign.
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
  // to_chars writes 3000.0 as "3000", which would read back as an integer; it becomes "3000.0". A
  // form like 1e+100 is already a float to the reader.
  if (s.find_first_of(".e") == std::string::npos) s += ".0";  // keep it a float when read back
  out += s;
}

void AppendBinary(std::string& out, const Binary& bytes, const std::string& indent) {
  static const char kHex[] = "0123456789ABCDEF";
  constexpr size_t kPerLine = 32;
  // Up to 16 bytes stay on the property's line. With 40 bytes, new lines start before bytes 0 and
  // 32, and elsewhere a space precedes every fourth byte.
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

// The indent is used only for the continuation lines of lists and longer binary values.
void AppendValue(std::string& out, const Value& value, const std::string& indent) {
  if (const auto* i = std::get_if<int64_t>(&value)) {
    out += std::to_string(*i);
  } else if (const auto* d = std::get_if<double>(&value)) {
    AppendDouble(out, *d);
  } else if (const auto* s = std::get_if<std::string>(&value)) {
    AppendQuoted(out, *s);
  } else if (const auto* id = std::get_if<Identifier>(&value)) {
    CheckName(id->name, true, "the identifier");
    // The reader turns these two words into floats, so they would not come back as identifiers.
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
    // Each item goes on its own line, even a single one; an empty list is written as "()".
    out += '(';
    for (const std::string& item : *list) {
      out += '\n';
      out += indent;
      AppendQuoted(out, item);
    }
    out += ')';
  } else {
    AppendBinary(out, std::get<Binary>(value), indent);
  }
}

// Recurses once per nesting level, writing properties before children because the reader refuses a
// property after a nested object.
void AppendObject(std::string& out, const ObjectEntry& object, int depth) {
  // The top object has depth 0, so depths 0 to 63 pass, the same 64 levels that the reader
  // accepts.
  if (depth >= kMaxDepth) throw std::invalid_argument("objects nested too deeply to store");
  CheckName(object.name, false, "the object name");
  CheckName(object.className, false, "the class name");
  const std::string indent(2 * static_cast<size_t>(depth), ' ');
  out += indent + "object " + object.name + ": " + object.className + "\n";
  for (const PropertyEntry& p : object.properties) {
    CheckName(p.name, true, "the property name");
    out += indent + "  " + p.name + " = ";
    AppendValue(out, p.value, indent + "    ");
    out += '\n';
  }
  for (const ObjectEntry& child : object.children) AppendObject(out, child, depth + 1);
  out += indent + "end\n";
}

}  // namespace

// An exception from any level discards the partial text, so the caller gets a complete description
// or none.
std::string FormatDescription(const ObjectEntry& object) {
  std::string out;
  AppendObject(out, object, 0);
  return out;
}

}  // namespace component
