#pragma once
// The options that shape a tone, shared by every command that builds one.
// Each value is checked against its range (Ranges.h) and refused with a
// message when it falls outside; it then goes into the tone's values
// (StoredTone.h), which the command uses as they are or configures its one
// generator from. --load FILE starts from a stored description (a preset, as
// store prints it, checked against the same ranges); the other options then
// apply on top of it, wherever --load stands.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "tonegen/StoredTone.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

struct ToneContext {
  StoredTone tone;     // the preset's values, then the options'
  std::string preset;  // --load's file, empty for none
  bool envelope = false;        // build the enveloped image, as PrepareADSR does
  bool envelopeShaped = false;  // --attack, --hold, --decay, --sustain or --release given
  // Note names wait until every other option has been applied: --note comes
  // after --frequency, and each --am-note divides by the final frequency.
  std::vector<std::string> notes;
  std::vector<std::pair<TTGAMLevel, std::string>> amNotes;
  // Set by the options of one command only.
  std::string output;  // render
  bool image = false;  // render: the generator's image as it is (--image)
  bool loop = false;   // play
  bool volumeGiven = false;  // play and programme: --volume
  std::string device;  // play, programme: where the sound goes (--device); empty: AUDIODEV or the default
  struct ProgrammeChoices* programme = nullptr;  // programme's own options (ProgrammeCommand.cpp)
};

// --load, then the options that shape the tone, in the usage text's order.
std::span<const Option<ToneContext>> ToneOptions();

// --volume LEFT[:RIGHT]: the tone's own left and right volume, for the
// commands that play it.
const Option<ToneContext>& VolumeOption();

// What the command does with the tone: builds its image (render, play) or
// stores its description (store). An option that the use would drop is
// refused: the envelope's settings without --envelope when building,
// --envelope when storing.
enum class ToneUse { kBuild, kStore };

// A command line's words, read once against the command's table: whether
// they ask for the usage text or the version (-h, --help, -V, --version,
// wherever they stand, up to a word that cannot be read), else the options
// given, in order, with their values (pointing into the table and the
// words), or why the words are bad usage.
struct ToneWords {
  StandardOption asked = StandardOption::kNone;
  std::string error;
  std::vector<std::pair<const Option<ToneContext>*, std::string_view>> given;
};
ToneWords ReadWords(std::span<const Option<ToneContext>> table, std::span<char* const> args);

// Prints the command's usage text (its options: `table`) or the version
// when the words ask for one; whether it did.
bool AnswersHelpOrVersion(std::string_view command, std::span<const Option<ToneContext>> table,
                          const ToneWords& words);

// The preset first, then the other options given, into the context;
// returns the exit status of a failure (after saying why), or 0.
int Configure(const ToneWords& words, ToneContext& context, ToneUse use = ToneUse::kBuild);

// Applies the note names in the order given; the first rejected one is the
// error, and the caller then writes nothing.
std::string ApplyNotes(ToneContext& context);

// What of a tone's command line reaches the generator that sounds: the
// image's settings and the tone's own volume, when given.
struct ToneValues {
  ToneSettings settings;
  int16_t leftVolume = TToneGen::kDefaultVolume;
  int16_t rightVolume = TToneGen::kDefaultVolume;
  bool volumeGiven = false;
};

// The values parsed into the context (after ApplyNotes).
ToneValues ValuesOf(const ToneContext& context);
void Apply(const ToneValues& values, TToneGen& generator);
