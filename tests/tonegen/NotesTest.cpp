#include <gtest/gtest.h>

#include <string>

#include "tests/tonegen/ToneGenTestAccess.h"
#include "tonegen/ToneGen.h"

namespace {

struct NoteCase {
  std::string text;
  int32_t octaveBefore;
  int32_t hz;           // 0: rejected
  int32_t octaveAfter;  // rejected texts leave the octave as it was
};

std::string Repeat(char c, size_t n) { return std::string(n, c); }

// Printable form of a case's text for failure messages: long texts shortened,
// bytes outside printable ASCII as \xNN.
std::string Shown(const std::string& text) {
  std::string shown;
  for (size_t i = 0; i < text.size() && i < 40; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 32 && c < 127) {
      shown += static_cast<char>(c);
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      shown += "\\x";
      shown += kHex[c >> 4];
      shown += kHex[c & 15];
    }
  }
  if (text.size() > 40) shown += "... (" + std::to_string(text.size()) + " bytes)";
  return '"' + shown + '"';
}

void ExpectCases(const NoteCase* begin, const NoteCase* end) {
  for (const NoteCase* c = begin; c != end; ++c) {
    int32_t octave = c->octaveBefore;
    EXPECT_EQ(NoteToFrequency(c->text, octave), c->hz) << Shown(c->text) << " from octave " << c->octaveBefore;
    EXPECT_EQ(octave, c->octaveAfter) << Shown(c->text) << " from octave " << c->octaveBefore;
  }
}

TEST(NoteToFrequencyTest, AcceptedTexts) {
  const NoteCase cases[] = {
      {"A", 4, 440, 4},
      {" a ", 4, 440, 4},
      {"C", 4, 523, 4},
      {"D#", 4, 622, 4},
      {"D+", 4, 622, 4},
      {"B-", 4, 466, 4},
      {"A-", 4, 415, 3},
      {"G#", 4, 831, 4},
      {"O3C", 4, 262, 3},
      {"O5D#", 4, 1245, 5},
      {"o3g#", 4, 415, 3},
      {"<A", 4, 220, 3},
      {">>G", 4, 3136, 6},
      {"<>A", 4, 440, 4},
      {Repeat('>', 10) + "A", 4, 14080, 9},
      {Repeat('<', 6) + "A", 4, 28, 0},
      {"N60", 4, 880, 4},
      {"N 60", 4, 880, 4},
      {"N+60", 4, 880, 4},
      {"N$3C", 4, 880, 4},
      {"n0x3c", 4, 880, 4},
      {"NX3C", 4, 880, 4},
      {"N48", 7, 440, 7},
      {"N0", 4, 28, 4},
      {"N-0", 4, 28, 4},
      {"N114", 4, 19912, 4},
      {"D#", 9, 19912, 9},
      // Every letter and accidental of the table, in octave 4.
      {"A#", 4, 466, 4},
      {"B", 4, 494, 4},
      {"C#", 4, 554, 4},
      {"D", 4, 587, 4},
      {"D-", 4, 554, 4},
      {"E", 4, 659, 4},
      {"E-", 4, 622, 4},
      {"F", 4, 698, 4},
      {"F#", 4, 740, 4},
      {"G", 4, 784, 4},
      {"G-", 4, 740, 4},
      // Arrows bring an octave from outside 0..9 back in; a flat A from 1.
      {"<A", 10, 14080, 9},
      {">A", -1, 28, 0},
      {"O1A-", 4, 52, 0},
      // Codes 0..32 at both ends are trimmed, whatever they are.
      {std::string("\0\t\r\n\x1f A\x01 \0", 10), 4, 440, 4},
      {Repeat(' ', 100000) + "A" + Repeat('\n', 100000), 4, 440, 4},
      {"N" + Repeat('0', 100000) + "60", 4, 880, 4},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NoteToFrequencyTest, RejectedTexts) {
  const NoteCase cases[] = {
      {"D#5", 4, 0, 4},
      {"B+", 4, 0, 4},
      {"E#", 4, 0, 4},
      {"C-", 4, 0, 4},
      {"F-", 4, 0, 4},
      {"O0A-", 4, 0, 4},
      {"O5", 4, 0, 4},
      {"O", 4, 0, 4},
      {"OXA", 4, 0, 4},
      {"O10A", 4, 0, 4},
      {"O5<A", 4, 0, 4},
      {"AB", 4, 0, 4},
      {"N60A", 4, 0, 4},
      {"N-1", 4, 0, 4},
      {"N122", 4, 0, 4},
      {"N115", 4, 0, 4},
      {"E", 9, 0, 9},
      {"G#", 9, 0, 9},
      {"A", 12, 0, 12},
      {"", 4, 0, 4},
      // More of the same reasons.
      {" ", 4, 0, 4},
      {"<<>", 4, 0, 4},           // arrows only
      {"A-", 0, 0, 0},            // flat A below octave 0
      {"A", -1, 0, -1},           // negative note number
      {">A", -3, 0, -3},          // still negative after the arrow
      {"A##", 4, 0, 4},
      {"A+-", 4, 0, 4},
      {"H", 4, 0, 4},
      {"#A", 4, 0, 4},
      {"A 4", 4, 0, 4},
      {"N", 4, 0, 4},
      {"N ", 4, 0, 4},
      {"N$", 4, 0, 4},
      {"N0x", 4, 0, 4},
      {"N60 A", 4, 0, 4},
      {"N6 0", 4, 0, 4},
      {"N\t60", 4, 0, 4},
      {"NN60", 4, 0, 4},
      {"N1.5", 4, 0, 4},
      {"N$FFFFFFFF", 4, 0, 4},
      {"N99999999999999999999999999", 4, 0, 4},
      {"N" + Repeat('9', 100000), 4, 0, 4},
      // Outside input: control characters inside, bytes above 127, invalid
      // UTF-8, and long texts.
      {"A\x01#", 4, 0, 4},
      {std::string("A\0#", 3), 4, 0, 4},
      {"\xC3\x81", 4, 0, 4},    // UTF-8 A with acute
      {"A\xE2\x99\xAF", 4, 0, 4},  // UTF-8 sharp sign
      {"\xFF", 4, 0, 4},
      {"A\xC3", 4, 0, 4},       // cut-off UTF-8
      {"\x80" "A", 4, 0, 4},
      {"\xE1", 4, 0, 4},        // a-acute in Latin-1 must not upper-case to a letter
      {Repeat('A', 1000000), 4, 0, 4},
      {Repeat('<', 1000000), 4, 0, 4},
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NoteToFrequencyTest, ExtremeOctavesNeitherOverflowNorReachTheWindow) {
  const NoteCase cases[] = {
      {"A", INT32_MAX, 0, INT32_MAX},
      {"G#", INT32_MAX, 0, INT32_MAX},
      {"A", INT32_MIN, 0, INT32_MIN},
      {"A-", INT32_MIN, 0, INT32_MIN},
      {">A", INT32_MAX, 14080, 9},
      {"<A", INT32_MIN, 28, 0},
      {"N60", INT32_MIN, 880, INT32_MIN},  // the number form keeps any octave
  };
  ExpectCases(std::begin(cases), std::end(cases));
}

TEST(NoteToFrequencyTest, OctaveGoesBackWhenOnlyTheWindowRejects) {
  // The text itself is read to the end, so the octave in effect after it is
  // handed back although the frequency is out of range; callers drop it on 0.
  int32_t octave = 4;
  EXPECT_EQ(NoteToFrequency("O9E", octave), 0);
  EXPECT_EQ(octave, 9);
}

TEST(NoteToFrequencyTest, EveryNumberRoundsHalfUpWithinTheWindow) {
  // Lowest and highest of the window, and the first note past it.
  int32_t octave = 4;
  EXPECT_EQ(NoteToFrequency("N0", octave), 28);  // 27.5 goes up
  EXPECT_EQ(NoteToFrequency("N1", octave), 29);  // 29.135
  EXPECT_EQ(NoteToFrequency("N113", octave), 18795);
  EXPECT_EQ(NoteToFrequency("N114", octave), 19912);
  for (int n = 115; n <= 121; ++n) EXPECT_EQ(NoteToFrequency("N" + std::to_string(n), octave), 0) << n;
  // The letters and the number form meet: octave * 12 + semitone.
  for (int n = 0; n <= 114; ++n) {
    static const char* const kNames[12] = {"A", "A#", "B", "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#"};
    int32_t byNumber = 4;
    int32_t byLetter = 4;
    const std::string letters = "O" + std::to_string(n / 12) + kNames[n % 12];
    EXPECT_EQ(NoteToFrequency("N" + std::to_string(n), byNumber), NoteToFrequency(letters, byLetter)) << letters;
    EXPECT_EQ(byLetter, n / 12) << letters;
  }
}

// A generator with a clean image, so that a call's WaveStale shows.
class NoteMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override { ToneGenTestAccess::SetStaleFlags(g, false, false, false); }
  TToneGen g{nullptr};
};

TEST_F(NoteMethodsTest, SetNoteCarriesTheOctaveToTheNextCall) {
  EXPECT_EQ(g.SetNote("<A"), 220);
  EXPECT_EQ(g.Frequency(), 220);
  EXPECT_EQ(g.NoteOctave(), 3);
  EXPECT_TRUE(g.WaveStale());
  EXPECT_EQ(g.SetNote("A"), 220);
  EXPECT_EQ(g.NoteOctave(), 3);
  EXPECT_EQ(g.SetNote("N60"), 880);  // the number form keeps the octave
  EXPECT_EQ(g.NoteOctave(), 3);
  EXPECT_EQ(g.SetNote("o9d#"), 19912);
  EXPECT_EQ(g.Frequency(), 19912);
  EXPECT_EQ(g.NoteOctave(), 9);
}

TEST_F(NoteMethodsTest, RejectedNotesChangeNothing) {
  g.SetFrequency(1000);
  ASSERT_EQ(g.SetNote("<<A"), 110);
  ToneGenTestAccess::SetStaleFlags(g, false, false, false);
  // Rejected by the text, and rejected by the window after moving the octave.
  for (const std::string& text : std::initializer_list<std::string>{"", "H", "D#5", "O5", "<<", "N122", "O9E", ">>>>>>>>E", std::string(4096, 'A')}) {
    EXPECT_EQ(g.SetNote(text), 0) << text.substr(0, 20);
    EXPECT_EQ(g.Frequency(), 110);
    EXPECT_EQ(g.NoteOctave(), 2);
    EXPECT_FALSE(g.WaveStale());
    EXPECT_EQ(g.SetAMNote(tgAMLevel2, text), 0.0f) << text.substr(0, 20);
    EXPECT_EQ(g.AMFrequencies(1), 1.0f);
    EXPECT_EQ(g.AMOctaves(1), 4);
    EXPECT_FALSE(g.WaveStale());
  }
}

TEST_F(NoteMethodsTest, SetAMNoteStoresARatioToTheToneOrHz) {
  ASSERT_EQ(g.Frequency(), 440);
  ASSERT_TRUE(g.AMUseMultiplier());
  EXPECT_EQ(g.SetAMNote(tgAMLevel3, "O5A"), 2.0f);
  EXPECT_EQ(g.AMFrequencies(2), 2.0f);
  EXPECT_EQ(g.AMOctaves(2), 5);
  EXPECT_TRUE(g.WaveStale());
  // E in octave 5 is 1319 Hz; the quotient is rounded once, to a single.
  const float ratio = g.SetAMNote(tgAMLevel3, "E");
  EXPECT_EQ(ratio, static_cast<float>(1319.0 / 440.0));
  EXPECT_NEAR(ratio, 2.997727f, 1e-6f);
  EXPECT_EQ(g.AMFrequencies(2), ratio);
  EXPECT_EQ(g.AMOctaves(2), 5);
  // The other rows and the tone's own octave are left alone.
  for (int row : {0, 1, 3, 7}) EXPECT_EQ(g.AMOctaves(row), 4) << row;
  EXPECT_EQ(g.NoteOctave(), 4);
  EXPECT_EQ(g.Frequency(), 440);

  g.SetAMUseMultiplier(false);
  EXPECT_EQ(g.SetAMNote(tgAMLevel3, "E"), 1319.0f);
  EXPECT_EQ(g.AMFrequencies(2), 1319.0f);
}

TEST_F(NoteMethodsTest, SetAMNoteWritesOnlyTheRow) {
  // Row 1 is the selected one; the selected-partial fields keep the old value.
  ASSERT_EQ(g.AMLevel(), tgAMLevel1);
  const float selected = g.AMFrequency();
  EXPECT_EQ(g.SetAMNote(tgAMLevel1, "O5A"), 2.0f);
  EXPECT_EQ(g.AMFrequencies(0), 2.0f);
  EXPECT_EQ(g.AMFrequency(), selected);
}

TEST_F(NoteMethodsTest, RowPastTheTableIsRejected) {
  g.SetAMUseMultiplier(false);
  ToneGenTestAccess::SetStaleFlags(g, false, false, false);
  for (int ordinal : {8, 9, 255}) {
    EXPECT_EQ(g.SetAMNote(static_cast<TTGAMLevel>(ordinal), "A"), 0.0f) << ordinal;
    EXPECT_EQ(g.NoteOctave(), 4);
  }
  for (int row = 0; row < kPartialRows; ++row) {
    EXPECT_EQ(g.AMFrequencies(row), static_cast<float>(row + 1) / 2.0f) << row;
    EXPECT_EQ(g.AMOctaves(row), 4) << row;
  }
  EXPECT_FALSE(g.WaveStale());
}

}  // namespace
