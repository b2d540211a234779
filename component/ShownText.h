#pragma once
// Text from outside (a value, a file name) as a one-line message shows it:
// the tool's, the programme file's and the presets' messages all show their
// values this way.
//
// Control characters (C0, DEL and the C1 range), bytes that are not UTF-8
// and the characters that break a line or turn its direction (U+2028,
// U+2029, U+200E, U+200F, U+202A..U+202E, U+2066..U+2069) are written as
// \xNN for each of their bytes. Text longer than kShownBytes keeps its
// first and last parts, cut between characters, with "..." between.
#include <cstddef>
#include <string>
#include <string_view>

namespace component {

constexpr size_t kShownBytes = 80;      // longer text is cut
constexpr size_t kShownHeadBytes = 50;  // of which this much of its start
constexpr size_t kShownTailBytes = 25;  // and this much of its end

// The text, escaped and cut as above.
std::string PrintableText(std::string_view text);

// The same in single quotes.
std::string ShownText(std::string_view text);

}  // namespace component
