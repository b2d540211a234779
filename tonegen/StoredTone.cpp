// The stored description read into plain values. The checks are the
// generator's class table's own (ToneGenClass.h); what each property then
// does is its setter's, spelt out on the value: clamped into its range, and
// the selected-partial properties kept in line with row AMLevel
// (Partials.cpp). The equivalence with a loaded generator is tested over a
// table of descriptions (StoredToneTest).
#include "tonegen/StoredTone.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "component/Filer.h"
#include "component/Streaming.h"
#include "tonegen/PartialTable.h"
#include "tonegen/ToneGenClass.h"

using namespace component;

namespace {

int16_t Clamped(TToneGen::Range range, int16_t value) { return std::clamp(value, range.low, range.high); }
int16_t Percent(int16_t value) { return Clamped(TToneGen::kPercentRange, value); }

int16_t Int16(const Value& v) { return IntegerCodec<int16_t>().load(v); }
bool Bool(const Value& v) { return static_cast<bool>(BooleanCodec<LongBool>().load(v)); }

ToneSettings::Partial& SelectedRow(StoredTone& t) { return t.settings.partials[t.amLevel]; }

// SetAMLevel: the row's fields become the selected ones, through the
// selected properties' setters (which clamp the amplitude in the row too).
void SelectRow(StoredTone& t, TTGAMLevel level) {
  t.amLevel = level;
  ToneSettings::Partial& row = SelectedRow(t);
  row.amplitude = Percent(row.amplitude);
  t.selected = row;
}

using Setter = void (*)(StoredTone&, const Value&);
struct Published {
  std::string_view name;
  Setter set;
};

// The published properties and what each setter does.
const Published kPublished[] = {
    {"Frequency", [](StoredTone& t, const Value& v) { t.settings.frequency = Clamped(TToneGen::kFrequencyRange, Int16(v)); }},
    {"Duration", [](StoredTone& t, const Value& v) { t.settings.duration = Clamped(TToneGen::kDurationRange, Int16(v)); }},
    {"Waveform", [](StoredTone& t, const Value& v) { t.settings.waveform = WaveCodec().load(v); }},
    {"Attack", [](StoredTone& t, const Value& v) { t.settings.attack = Percent(Int16(v)); }},
    {"Hold", [](StoredTone& t, const Value& v) { t.settings.hold = Percent(Int16(v)); }},
    {"Decay", [](StoredTone& t, const Value& v) { t.settings.decay = Percent(Int16(v)); }},
    {"Sustain", [](StoredTone& t, const Value& v) { t.settings.sustain = Percent(Int16(v)); }},
    {"Release", [](StoredTone& t, const Value& v) { t.settings.release = Percent(Int16(v)); }},
    {"Async", [](StoredTone& t, const Value& v) { t.async = Bool(v); }},
    {"Loop", [](StoredTone& t, const Value& v) { t.loop = Bool(v); }},
    {"Resolution", [](StoredTone& t, const Value& v) { t.settings.resolution = ResolutionCodec().load(v); }},
    {"Quality", [](StoredTone& t, const Value& v) { t.settings.quality = QualityCodec().load(v); }},
    {"LeftVolume", [](StoredTone& t, const Value& v) { t.leftVolume = Percent(Int16(v)); }},
    {"RightVolume", [](StoredTone& t, const Value& v) { t.rightVolume = Percent(Int16(v)); }},
    {"Stereo", [](StoredTone& t, const Value& v) { t.settings.stereo = Bool(v); }},
    {"AMLevel", [](StoredTone& t, const Value& v) { SelectRow(t, AMLevelCodec().load(v)); }},
    {"AMAmplitude",
     [](StoredTone& t, const Value& v) { t.selected.amplitude = SelectedRow(t).amplitude = Percent(Int16(v)); }},
    {"AMWaveform", [](StoredTone& t, const Value& v) { t.selected.waveform = SelectedRow(t).waveform = WaveCodec().load(v); }},
    {"AMFrequency",
     [](StoredTone& t, const Value& v) { t.selected.frequency = SelectedRow(t).frequency = FloatCodec<float>().load(v); }},
    {"AMUseMultiplier", [](StoredTone& t, const Value& v) { t.settings.useMultiplier = Bool(v); }},
};

const Published* FindPublished(std::string_view name) {
  for (const Published& p : kPublished)
    if (p.name == name) return &p;
  return nullptr;
}

void ReadPartialRows(StoredTone& t, const Binary& data) {
  int16_t amplitudes[kPartialRows];
  TTGWave waveforms[kPartialRows];
  float frequencies[kPartialRows];
  for (int r = 0; r < kPartialRows; ++r) {
    const ToneSettings::Partial& row = t.settings.partials[static_cast<size_t>(r)];
    amplitudes[r] = row.amplitude;
    waveforms[r] = row.waveform;
    frequencies[r] = row.frequency;
  }
  TMemoryStream stream(data);
  ReadPartialTable(stream, amplitudes, waveforms, frequencies);
  for (int r = 0; r < kPartialRows; ++r) t.settings.partials[static_cast<size_t>(r)] = {amplitudes[r], frequencies[r], waveforms[r]};
}

// Declared properties (TComponent's and the generator's DefineProperties).
bool IsDeclared(std::string_view name) { return name == "Left" || name == "Top" || name == "AMArrayData"; }

void ReadDeclared(StoredTone& t, const PropertyEntry& p) {
  if (p.name == "Left") t.designLeft = StoredCoordinate(p.value);
  else if (p.name == "Top") t.designTop = StoredCoordinate(p.value);
  else ReadPartialRows(t, std::get<Binary>(p.value));
}


}  // namespace

void ReadStoredTone(const ObjectEntry& entry, StoredTone& tone) {
  const ClassInfo& info = ToneGenClass();
  if (entry.className != info.name)
    throw DescriptionError(entry.line, "", "expected an object of class " + info.name + ", found " + entry.className);
  if (!entry.children.empty())
    throw DescriptionError(entry.children.front().line, "",
                           "a generator's description holds no nested object " + entry.children.front().name);
  // Every property is checked before any is applied.
  std::vector<std::pair<const PropertyEntry*, const Published*>> published;
  std::vector<const PropertyEntry*> declared;
  for (const PropertyEntry& p : entry.properties) {
    if (const PropertyInfo* property = info.FindProperty(p.name)) {
      ForStoredProperty(p, [&] { property->check(p.value); });
      published.emplace_back(&p, FindPublished(p.name));
      continue;
    }
    if (!IsDeclared(p.name)) throw DescriptionError(p.line, p.name, "unknown property of " + info.name);
    if (p.name == "AMArrayData" && !std::holds_alternative<Binary>(p.value))
      throw DescriptionError(p.line, p.name, std::string("expected binary data, found ") + KindName(p.value));
    declared.push_back(&p);
  }
  tone.name = entry.name;
  for (const auto& item : published) {
    const PropertyEntry* p = item.first;
    const auto& setter = item.second;
    ForStoredProperty(*p, [&] { setter->set(tone, p->value); });
  }
  for (const PropertyEntry* p : declared) ForStoredProperty(*p, [&] { ReadDeclared(tone, *p); });
}

void Apply(const StoredTone& t, TToneGen& g) {
  g.SetName(t.name);
  Apply(t.settings, g);
  g.SetAsync(t.async);
  g.SetLoop(t.loop);
  g.SetLeftVolume(t.leftVolume);
  g.SetRightVolume(t.rightVolume);
  // The selected fields through their setters, which write row AMLevel
  // too; then the row as the settings hold it.
  g.SetAMLevel(t.amLevel);
  g.SetAMAmplitude(t.selected.amplitude);
  g.SetAMWaveform(t.selected.waveform);
  g.SetAMFrequency(t.selected.frequency);
  const ToneSettings::Partial& row = t.settings.partials[t.amLevel];
  g.SetAMParameter(t.amLevel, row.amplitude, row.frequency, row.waveform);
  g.SetDesignPosition(t.designLeft, t.designTop);
}
