#include "cli/ToneOptions.h"

#include <array>
#include <cstdio>
#include <string>

#include "cli/Preset.h"
#include "cli/Ranges.h"
#include "cli/Usage.h"

namespace {

// A whole number within its range, into the tone's settings.
template <const Range& kRange, int16_t ToneSettings::*Field>
std::string SetWhole(ToneContext& c, std::string_view value) {
  long long number = 0;
  if (std::string error = ParseWhole(value, kRange, number); !error.empty()) return error;
  c.tone.settings.*Field = static_cast<int16_t>(number);
  return {};
}

// The envelope's shape: a percentage, noted so that a command that would
// not use it can say so.
template <int16_t ToneSettings::*Field>
std::string SetEnvelopeShare(ToneContext& c, std::string_view value) {
  if (std::string error = SetWhole<kPercentRange, Field>(c, value); !error.empty()) return error;
  c.envelopeShaped = true;
  return {};
}

std::string SetWaveform(ToneContext& c, std::string_view value) {
  TTGWave wave{};
  if (std::string error = ParseWaveform(value, wave); !error.empty()) return error;
  c.tone.settings.waveform = wave;
  return {};
}

using G = TToneGen;
using S = ToneSettings;

// Sample width and rate: each of the two settings by the number it stands
// for (16 for tg16Bit, 96000 for tgHiQ).
template <typename Setting, auto Number, Setting ToneSettings::*Field>
std::string SetByNumber(ToneContext& c, std::string_view value) {
  constexpr Setting kChoices[] = {static_cast<Setting>(0), static_cast<Setting>(1)};
  for (const Setting choice : kChoices) {
    if (value == std::to_string(Number(choice))) {
      c.tone.settings.*Field = choice;
      return {};
    }
  }
  return Quoted(Printable(value)) + " is not " + std::to_string(Number(kChoices[0])) + " or " +
         std::to_string(Number(kChoices[1]));
}

std::string SetStereo(ToneContext& c, std::string_view) {
  c.tone.settings.stereo = true;
  return {};
}

std::string SetChannels(ToneContext& c, std::string_view value) {
  if (value != "1" && value != "2") return Quoted(Printable(value)) + " is not 1 or 2";
  c.tone.settings.stereo = value == "2";
  return {};
}

// LEFT[:RIGHT] in percent; RIGHT defaults to LEFT.
std::string SetVolume(ToneContext& c, std::string_view value) {
  const size_t colon = value.find(':');
  long long left = 0;
  std::string error = ParseWhole(value.substr(0, colon), kPercentRange, left);
  long long right = left;
  if (error.empty() && colon != std::string_view::npos)
    error = ParseWhole(value.substr(colon + 1), kPercentRange, right);
  if (!error.empty()) return error + " (LEFT[:RIGHT] in percent)";
  c.tone.leftVolume = static_cast<int16_t>(left);
  c.tone.rightVolume = static_cast<int16_t>(right);
  c.volumeGiven = true;
  return {};
}

// Noted in the context, not in the generator, because a stored description has no place for it;
// NothingDropped refuses it for ToneUse::kStore.
std::string SetEnvelope(ToneContext& c, std::string_view) {
  c.envelope = true;
  return {};
}

// ROW:AMPLITUDE:WAVEFORM:FREQUENCY into the partial row.
std::string SetPartial(ToneContext& c, std::string_view value) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t colon = value.find(':', start);
    fields.push_back(value.substr(start, colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (fields.size() != 4) return Quoted(Printable(value)) + " is not ROW:AMPLITUDE:WAVEFORM:FREQUENCY";
  const auto row = ParseInteger(fields[0], kPartialRowRange.low, kPartialRowRange.high);
  if (!row) return "row " + Quoted(Printable(fields[0])) + " is not " + Bounds(kPartialRowRange);
  long long amplitude = 0;
  if (std::string error = ParseWhole(fields[1], kPercentRange, amplitude); !error.empty()) return "amplitude " + error;
  TTGWave wave{};
  if (std::string error = ParseWaveform(fields[2], wave); !error.empty()) return "waveform " + error;
  float frequency = 0;
  if (std::string error = ParseDecimal(fields[3], kPartialFrequencyRange, frequency); !error.empty())
    return "frequency " + error;
  // The row only, as SetAMParameter sets it: the selected-partial fields stay.
  c.tone.settings.partials[static_cast<size_t>(*row)] = {static_cast<int16_t>(amplitude), frequency, wave};
  return {};
}

std::string SetHz(ToneContext& c, std::string_view) {
  c.tone.settings.useMultiplier = false;
  return {};
}

// Not checked here: an unknown name is reported by ApplyNotes, once parsing is over.
std::string AddNote(ToneContext& c, std::string_view value) {
  c.notes.emplace_back(value);
  return {};
}

// ROW:TEXT, a row of the partial table and a note name.
std::string AddAMNote(ToneContext& c, std::string_view value) {
  // Only the first colon separates; a later one stays in the note's text and is left for SetAMNote
  // to judge.
  const size_t colon = value.find(':');
  if (colon == std::string_view::npos) return Quoted(Printable(value)) + " is not ROW:NOTE";
  const auto row = ParseInteger(value.substr(0, colon), kPartialRowRange.low, kPartialRowRange.high);
  if (!row) return "row " + Quoted(Printable(value.substr(0, colon))) + " is not " + Bounds(kPartialRowRange);
  c.amNotes.emplace_back(static_cast<TTGAMLevel>(*row), value.substr(colon + 1));
  return {};
}

std::string RejectedNote(std::string_view option, std::string_view text) {
  return std::string(option) + ": " + Quoted(Printable(text)) +
         " is not a note name (such as A, C#, B-, O5D#, <A or N60) within " + Bounds(kFrequencyRange) + " Hz";
}

// --load is read before the other options are applied (Configure).
std::string SetLoad(ToneContext& c, std::string_view value) {
  if (value.empty()) return "the file name is empty";
  c.preset = value;
  return {};
}

// The help of the options that quote the generator's ranges and defaults.
constexpr HelpText kFrequencyHelp = WithinDefault("frequency of the tone, ", kFrequencyRange, G::kDefaultFrequency);
constexpr HelpText kDurationHelp = WithinDefault("length in milliseconds, ", kDurationRange, G::kDefaultDuration);
constexpr HelpText kWaveformHelp = HelpText("sine, square, triangle, sawtooth, noise or ")
                                   << kWaveformRange << " (" << kWaveformNames[G::kDefaultWaveform] << ")";
constexpr HelpText kBitsArgument = HelpText("") << G::SampleBits(tg16Bit) << "|" << G::SampleBits(tg8Bit);
constexpr HelpText kBitsHelp = HelpText("sample width (") << G::SampleBits(G::kDefaultResolution) << ")";
constexpr HelpText kRateArgument = HelpText("") << G::SampleRate(tgHiQ) << "|" << G::SampleRate(tgLoQ);
constexpr HelpText kRateHelp = HelpText("sample rate in Hz (") << G::SampleRate(G::kDefaultQuality) << ")";
constexpr HelpText kChannelsHelp = HelpText("1, or 2 identical channels (") << (G::kDefaultStereo ? 2 : 1) << ")";
constexpr HelpText kVolumeHelp =
    WithinDefault("the tone's own volume in percent, ", kPercentRange, TToneGen::kDefaultVolume);
constexpr HelpText kPartialHelp = HelpText("partial row ") << kPartialRowRange << ": AMP " << kPercentRange
                                  << ", WAVE as --waveform, FREQ " << kPartialFrequencyRange << "; repeatable";
constexpr HelpText kAttackHelp =
    WithinDefault("envelope: share of the data for the rise, ", kPercentRange, G::kDefaultAttack);
constexpr HelpText kHoldHelp = WithinDefault("envelope: share for the plateau, ", kPercentRange, G::kDefaultHold);
constexpr HelpText kDecayHelp =
    WithinDefault("envelope: share for the fall to the sustain level, ", kPercentRange, G::kDefaultDecay);
constexpr HelpText kSustainHelp =
    WithinDefault("envelope: sustain level in percent of full, ", kPercentRange, G::kDefaultSustain);
constexpr HelpText kReleaseHelp = WithinDefault("envelope: share for the fade, ", kPercentRange, G::kDefaultRelease);
constexpr HelpText kAMNoteHelp =
    HelpText("partial row ") << kPartialRowRange << " frequency as a note name, after --note; repeatable";

const Option<ToneContext> kToneOptions[] = {
    {"load", 0, "FILE", "start from the stored description in FILE (at most 1 MiB; - for standard input)", SetLoad},
    {"frequency", 'f', "HZ", kFrequencyHelp, SetWhole<kFrequencyRange, &S::frequency>},
    {"duration", 'd', "MS", kDurationHelp, SetWhole<kDurationRange, &S::duration>},
    {"waveform", 'w', "NAME|ORDINAL", kWaveformHelp, SetWaveform},
    {"bits", 'b', kBitsArgument, kBitsHelp, SetByNumber<TTGResolution, G::SampleBits, &S::resolution>},
    {"rate", 'r', kRateArgument, kRateHelp, SetByNumber<TTGQuality, G::SampleRate, &S::quality>},
    {"channels", 'c', "1|2", kChannelsHelp, SetChannels},
    {"stereo", 0, "", "two identical channels: --channels 2", SetStereo},
    {"partial", 0, "ROW:AMP:WAVE:FREQ", kPartialHelp, SetPartial},
    {"hz", 0, "", "partial frequencies are in Hz, not multipliers of the tone's", SetHz},
    {"envelope", 0, "", "shape the tone with the envelope below (which needs it)", SetEnvelope},
    {"attack", 0, "PCT", kAttackHelp, SetEnvelopeShare<&S::attack>},
    {"hold", 0, "PCT", kHoldHelp, SetEnvelopeShare<&S::hold>},
    {"decay", 0, "PCT", kDecayHelp, SetEnvelopeShare<&S::decay>},
    {"sustain", 0, "PCT", kSustainHelp, SetEnvelopeShare<&S::sustain>},
    {"release", 0, "PCT", kReleaseHelp, SetEnvelopeShare<&S::release>},
    {"note", 0, "NOTE", "frequency of the tone as a note name, after --frequency; repeatable", AddNote},
    {"am-note", 0, "ROW:NOTE", kAMNoteHelp, AddAMNote},
};
}  // namespace

const Option<ToneContext> kVolumeOption{"volume", 'v', "LEFT[:RIGHT]", kVolumeHelp, SetVolume};

std::span<const Option<ToneContext>> ToneOptions() { return kToneOptions; }

const Option<ToneContext>& VolumeOption() { return kVolumeOption; }

ToneWords ReadWords(std::span<const Option<ToneContext>> table, std::span<char* const> args) {
  ToneWords words;
  std::string emptyLoad;  // an empty --load, bad usage unless help is asked for first
  std::string error = ReadOptions(
      table, args,
      [&](const Option<ToneContext>& option, std::string_view value) {
        words.given.emplace_back(&option, value);
        if (option.apply == SetLoad && value.empty() && emptyLoad.empty())
          emptyLoad = LongName(option.name) + ": the file name is empty";
        return std::string();
      },
      [&](StandardOption which) {
        words.asked = which;
        return std::string("asked");  // read no further
      });
  if (words.asked == StandardOption::kNone) words.error = !emptyLoad.empty() ? emptyLoad : error;
  return words;
}

bool AnswersHelpOrVersion(std::string_view command, std::span<const Option<ToneContext>> table,
                          const ToneWords& words) {
  return Answer(words.asked, command, Texts(table));
}

ToneValues ValuesOf(const ToneContext& c) {
  return {c.tone.settings, c.tone.leftVolume, c.tone.rightVolume, c.volumeGiven};
}

void Apply(const ToneValues& values, TToneGen& g) {
  Apply(values.settings, g);
  if (values.volumeGiven) {  // only a volume given reaches the player
    g.SetLeftVolume(values.leftVolume);
    g.SetRightVolume(values.rightVolume);
  }
}

// A note's octave carries over to the next note of the same kind: from
// one --note to the next, and per partial row.
std::string ApplyNotes(ToneContext& c) {
  ToneSettings& s = c.tone.settings;
  int32_t octave = TToneGen::kDefaultOctave;
  for (const std::string& text : c.notes) {
    const int32_t hertz = NoteToFrequency(text, octave);
    if (hertz <= 0) return RejectedNote("--note", text);
    s.frequency = static_cast<int16_t>(hertz);  // within the tone's range
  }
  std::array<int32_t, kPartialRows> octaves;
  octaves.fill(TToneGen::kDefaultOctave);
  for (const auto& [row, text] : c.amNotes) {
    const int32_t hertz = NoteToFrequency(text, octaves[row]);
    if (hertz <= 0) return RejectedNote("--am-note", text);
    // A ratio to the tone's frequency, as the generator's SetAMNote gives
    // it: the quotient in double rounded to single.
    s.partials[row].frequency =
        s.useMultiplier ? static_cast<float>(static_cast<double>(hertz) / s.frequency) : static_cast<float>(hertz);
  }
  return {};
}

namespace {

// An option that the command would take and then not use is refused.
std::string NothingDropped(const ToneContext& c, ToneUse use) {
  // For example, --attack 20 without --envelope is accepted for kStore, where the setting is kept,
  // and refused for kBuild, where it would have no effect.
  if (use == ToneUse::kStore && c.envelope)
    return "--envelope is not stored: a description holds the envelope's settings, not whether to apply "
           "them (give --envelope to render or play)";
  if (use == ToneUse::kBuild && c.envelopeShaped && !c.envelope)
    return "--attack, --hold, --decay, --sustain and --release shape only an enveloped tone: add --envelope";
  return {};
}

}  // namespace

int Configure(const ToneWords& words, ToneContext& context, ToneUse use) {
  if (!words.error.empty()) return UsageError(words.error);
  // The preset is the start, wherever --load stands (the last one given);
  // the other options then apply on top of it in their order, the last
  // value of a setting given twice winning.
  for (const auto& [option, value] : words.given)
    if (option->apply == SetLoad) SetLoad(context, value);
  if (!context.preset.empty()) {
    if (std::string error = LoadPreset(context.preset, context.tone); !error.empty()) {
      std::fprintf(stderr, "tonegen: %s\n", error.c_str());
      return kExitUsage;
    }
  }
  for (const auto& [option, value] : words.given) {
    if (option->apply == SetLoad) continue;
    if (std::string error = option->apply(context, value); !error.empty())
      return UsageError(LongName(option->name) + ": " + error);
  }
  if (std::string error = NothingDropped(context, use); !error.empty()) return UsageError(error);
  return 0;
}
