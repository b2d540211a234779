// Note names: frequencies given as letters, accidentals, octaves or numbers.
//
// A note number is octave * 12 + semitone, the semitone counting up from A,
// so an octave runs from A to the G sharp above it; note number 48 (A in
// octave 4) is 440 Hz on an equal-tempered scale. The octave carries over
// between calls: the tone keeps its own in NoteOctave, each partial row its
// own in AMOctaves, and both change only when a call succeeds.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "component/TextToInt.h"
#include "tonegen/ToneGen.h"

namespace {

constexpr int64_t kRejected = -1;
constexpr int32_t kHighestNoteNumber = 121;  // the number form stops here
// A note must name a frequency the tone can take.
constexpr int32_t kLowestFrequency = TToneGen::kFrequencyRange.low;
constexpr int32_t kHighestFrequency = TToneGen::kFrequencyRange.high;

// Semitones above A of the plain letters A to G.
constexpr int kPlainSemitone[7] = {0, 2, 3, 5, 7, 8, 10};

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

// Removes every character with code 0..32 from both ends.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && IsTrimmed(t.front())) t.remove_prefix(1);
  while (!t.empty() && IsTrimmed(t.back())) t.remove_suffix(1);
  return t;
}

// Reads the trimmed text front to back, upper-casing ASCII letters as it
// goes, so no copy of an outside text of any length is made.
class NoteText {
 public:
  explicit NoteText(std::string_view text) : text_(text) {}
  bool AtEnd() const { return text_.empty(); }
  // The next character upper-cased, or -1 at the end.
  int Peek() const {
    if (text_.empty()) return -1;
    const unsigned char c = static_cast<unsigned char>(text_.front());
    return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c;
  }
  bool Take(char c) {
    if (Peek() != c) return false;
    text_.remove_prefix(1);
    return true;
  }
  int TakeAny() {
    const int c = Peek();
    if (c >= 0) text_.remove_prefix(1);
    return c;
  }
  std::string_view Rest() const { return text_; }

 private:
  std::string_view text_;
};

// "N" then a whole number 0..121. The conversion takes "x"/"X" and hex
// digits in either case, so the text needs no upper-casing here.
int64_t NumberForm(std::string_view rest) {
  int32_t n = 0;
  if (!TryTextToInt(rest, n) || n < 0 || n > kHighestNoteNumber) return kRejected;
  return n;
}

// An "O" prefix with exactly one digit, or any number of arrows clamped to
// 0..9. False when "O" has no digit after it.
bool ReadOctave(NoteText& t, int32_t& o) {
  if (t.Take('O')) {
    const int digit = t.TakeAny();
    if (digit < '0' || digit > '9') return false;
    o = digit - '0';
    return true;
  }
  for (;;) {
    if (t.Take('<')) o = o <= 0 ? 0 : o - 1;  // written so no o overflows
    else if (t.Take('>')) o = o >= 9 ? 9 : o + 1;
    else return true;
  }
}

// The letter and its accidental; the note number, or kRejected.
int64_t LetterForm(NoteText& t, int32_t& o) {
  if (!ReadOctave(t, o)) return kRejected;
  const int letter = t.Peek();
  if (letter < 'A' || letter > 'G') return kRejected;
  t.TakeAny();
  int s = kPlainSemitone[letter - 'A'];
  if (t.Take('+') || t.Take('#')) {
    if (letter == 'B' || letter == 'E') return kRejected;
    s += 1;
  } else if (t.Take('-')) {
    if (letter == 'C' || letter == 'F') return kRejected;
    s -= 1;
    if (s < 0) {  // A flat is the G sharp of the octave below
      if (o <= 0) return kRejected;
      s = 11;
      o -= 1;
    }
  }
  return int64_t{o} * 12 + s;  // 64 bits: any passed-in octave fits
}

}  // namespace

int32_t NoteToFrequency(std::string_view text, int32_t& octave) {
  NoteText t(Trim(text));
  int32_t o = octave;
  int64_t n = kRejected;
  if (t.Take('N')) {
    n = NumberForm(t.Rest());
  } else {
    n = LetterForm(t, o);
    if (!t.AtEnd()) n = kRejected;  // nothing may follow the note
  }
  if (n < 0) return 0;
  // The octave goes back before the range check; callers drop it on 0.
  octave = o;
  // Above 121 the result is far past 20000 Hz; skip the arithmetic there so
  // a huge passed-in octave cannot overflow the conversion below.
  if (n > kHighestNoteNumber) return 0;
  const double f = 440.0 * std::pow(2.0, static_cast<double>(n - 48) / 12.0) + 0.5;
  const int32_t hz = static_cast<int32_t>(f);
  return (hz >= kLowestFrequency && hz <= kHighestFrequency) ? hz : 0;
}

int32_t TToneGen::SetNote(const std::string& note) {
  int32_t octave = FNoteOctave;
  const int32_t f = NoteToFrequency(note, octave);
  if (f <= 0) return 0;
  SetFrequency(static_cast<int16_t>(f));  // within kFrequencyRange: fits
  FNoteOctave = octave;
  FWaveStale = true;
  return f;
}

float TToneGen::SetAMNote(TTGAMLevel level, const std::string& note) {
  const int row = static_cast<int>(level);
  if (row < 0 || row >= kPartialRows) return 0;  // an ordinal past the table
  int32_t octave = FAMOctaves[row];
  const int32_t f = NoteToFrequency(note, octave);
  if (f <= 0) return 0;
  float x = static_cast<float>(f);  // exact: f is at most 20000
  // A ratio to the tone's frequency. The quotient in double rounded to
  // single equals the exact quotient rounded to single.
  if (FAMUseMultiplier) x = static_cast<float>(static_cast<double>(f) / FFrequency);
  FAMFrequencies[row] = x;
  FAMOctaves[row] = octave;
  FWaveStale = true;
  return x;
}
