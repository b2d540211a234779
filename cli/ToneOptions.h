#pragma once
// The options that shape a tone, shared by every command that builds one.
// They go through the component's own setters, so out-of-range values are
// clamped exactly as the component clamps them. --load FILE starts from a
// stored description (a preset, as store prints it); the other options then
// apply on top of it, wherever --load stands.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli/Options.h"
#include "cli/Printable.h"
#include "tonegen/ToneGen.h"

struct ToneContext {
  explicit ToneContext(TToneGen& g) : generator(g) {}
  TToneGen& generator;
  bool envelope = false;  // build the enveloped image, as PrepareADSR does
  // Note names wait until every other option has been applied: --note comes
  // after --frequency, and each --am-note divides by the final frequency.
  std::vector<std::string> notes;
  std::vector<std::pair<TTGAMLevel, std::string>> amNotes;
  // Set by the options of one command only.
  std::string output;  // render
  bool loop = false;   // play
};

// --load, then the options that shape the tone, in the usage text's order.
std::span<const Option<ToneContext>> ToneOptions();

// The preset first, then the other options; returns the exit status of a
// failure (after saying why), or 0.
int Configure(std::span<const Option<ToneContext>> table, std::span<char* const> args, ToneContext& context);

// Applies the note names in the order given; the first rejected one is the
// error, and the caller then writes nothing.
std::string ApplyNotes(ToneContext& context);
