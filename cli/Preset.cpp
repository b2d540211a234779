#include "cli/Preset.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "cli/Options.h"
#include "cli/Ranges.h"
#include "platform/SmallFile.h"
#include "component/Streaming.h"
#include "component/Utf8.h"
#include "tonegen/PartialTable.h"
#include "tonegen/ToneGenClass.h"

namespace {

// A description is a few hundred bytes; anything this large is not one.
constexpr size_t kLargestPreset = size_t{1} << 20;

// "-" is standard input, as for --programme.
bool IsStandardInput(const std::string& path) { return path == "-"; }

std::string Shown(const std::string& path) { return IsStandardInput(path) ? "standard input" : Quoted(Printable(path)); }

std::string CannotRead(const std::string& path, int error) {
  return "cannot read " + Shown(path) + ": " + std::strerror(error);
}

// The whole file into text, or the reason it cannot be read.
std::string ReadPresetFile(const std::string& path, std::string& text) {
  if (const int error = ReadSmallFile(path, kLargestPreset, text); error != 0) return CannotRead(path, error);
  if (text.size() > kLargestPreset) return Shown(path) + ": larger than 1 MiB, not a stored description";
  return {};
}

// A stored description is UTF-8 text: no control characters but tab and
// line ends. "" when it is, else the first line that is not.
std::string CheckText(std::string_view text) {
  int line = 1;
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t length = 1;
    if (c == '\n') {
      ++line;
    } else if ((c < 0x20 && c != '\t' && c != '\r') || c == 0x7F) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X", c);
      return "line " + std::to_string(line) + ": binary data (byte " + byte + "), not a stored description";
    } else if (c >= 0x80 && (length = component::Utf8SequenceLength(text.substr(i))) == 0) {
      return "line " + std::to_string(line) + ": not UTF-8 text";
    }
    i += length;
  }
  return {};
}

std::string ShownNumber(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", value);
  return text;
}

// The range each stored property must keep to, as its option does.
struct StoredRange {
  std::string_view property;
  const Range& range;
};
const StoredRange kStoredRanges[] = {
    {"Frequency", kFrequencyRange},
    {"Duration", kDurationRange},
    {"Waveform", kWaveformRange},
    {"Attack", kPercentRange},
    {"Hold", kPercentRange},
    {"Decay", kPercentRange},
    {"Sustain", kPercentRange},
    {"Release", kPercentRange},
    {"LeftVolume", kPercentRange},
    {"RightVolume", kPercentRange},
    {"AMAmplitude", kPercentRange},
    {"AMWaveform", kWaveformRange},
    {"AMFrequency", kPartialFrequencyRange},
};

// "" when a number is in range; other kinds of value are the streaming's
// to judge.
std::string CheckNumber(const component::Value& value, const Range& range) {
  if (const auto* i = std::get_if<int64_t>(&value); i != nullptr && !Contains(range, static_cast<long long>(*i)))
    return NotWithin(std::to_string(*i), range);
  if (const auto* d = std::get_if<double>(&value); d != nullptr && !Contains(range, *d))
    return NotWithin(ShownNumber(*d), range);
  return {};
}

// The partial table's rows keep to the ranges of --partial. A payload cut
// short is left to the streaming, which reports it.
std::string CheckPartialTable(const component::Binary& data) {
  if (data.size() < kPartialFieldBytes) return {};
  const auto last = static_cast<int32_t>(DecodePartialField(data.data()));
  if (last >= kPartialRows)
    return "holds rows 0.." + std::to_string(last) + ", the partial table has rows 0.." +
           std::to_string(kPartialRows - 1);
  for (int32_t r = 0; r <= last && PartialRowOffset(static_cast<size_t>(r)) + kPartialRowBytes <= data.size(); ++r) {
    const StoredPartialRow stored = DecodePartialRow(data.data() + PartialRowOffset(static_cast<size_t>(r)));
    const std::string row = "row " + std::to_string(r) + ": ";
    if (!Contains(kPercentRange, static_cast<long long>(stored.amplitude)))
      return row + "amplitude " + NotWithin(std::to_string(stored.amplitude), kPercentRange);
    if (!Contains(kWaveformRange, static_cast<long long>(stored.waveform)))
      return row + "waveform " + NotWithin(std::to_string(stored.waveform), kWaveformRange);
    const auto frequency = static_cast<double>(stored.frequency);
    if (!Contains(kPartialFrequencyRange, frequency))
      return row + "frequency " + NotWithin(ShownNumber(frequency), kPartialFrequencyRange);
  }
  return {};
}

// Throws DescriptionError for the first property out of its range, or for
// an object nested in the generator's.
void CheckRanges(const component::ObjectEntry& entry) {
  if (!entry.children.empty()) {
    const auto& child = entry.children.front();
    throw component::DescriptionError(child.line, "",
                                      "a preset holds one generator, not the nested object " + child.name);
  }
  for (const component::PropertyEntry& p : entry.properties) {
    std::string reason;
    if (p.name == "AMArrayData") {
      if (const auto* data = std::get_if<component::Binary>(&p.value)) reason = CheckPartialTable(*data);
    } else {
      for (const StoredRange& stored : kStoredRanges)
        if (stored.property == p.name) reason = CheckNumber(p.value, stored.range);
    }
    if (!reason.empty()) throw component::DescriptionError(p.line, p.name, reason);
  }
}

}  // namespace

std::string LoadPreset(const std::string& path, StoredTone& tone) {
  std::string text;
  if (std::string error = ReadPresetFile(path, text); !error.empty()) return error;
  if (std::string error = CheckText(text); !error.empty()) return Shown(path) + ": " + error;
  try {
    const component::ObjectEntry entry = component::ParseDescription(text);
    CheckRanges(entry);
    ReadStoredTone(entry, tone);
  } catch (const component::DescriptionError& e) {
    return Shown(path) + ": " + e.what();
  }
  return {};
}

std::string StorePreset(const StoredTone& tone) {
  RegisterToneGenClass();
  TToneGen generator(nullptr);
  Apply(tone, generator);
  return component::StoreToText(generator);
}
