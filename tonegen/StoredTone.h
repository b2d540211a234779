#pragma once
// Everything a generator's stored description holds, as one plain value:
// the image's settings, the playback settings, the volumes, the selected
// partial row and its own fields, the name and the designer's position.
// A tool reads a stored description into it without a generator, edits it,
// and configures the one generator it needs from it (Apply), once.
#include <cstdint>
#include <string>

#include "component/Description.h"
#include "tonegen/ToneGen.h"
#include "tonegen/ToneSettings.h"

struct StoredTone {
  std::string name;
  ToneSettings settings;
  bool async = TToneGen::kDefaultAsync;
  bool loop = TToneGen::kDefaultLoop;
  int16_t leftVolume = TToneGen::kDefaultVolume;  // percent
  int16_t rightVolume = TToneGen::kDefaultVolume;
  TTGAMLevel amLevel = TToneGen::kDefaultAMLevel;
  // AMAmplitude, AMFrequency and AMWaveform: the selected row as last
  // selected or written through them; loading AMArrayData changes the rows
  // and not these.
  ToneSettings::Partial selected = ToneSettings::DefaultPartials()[TToneGen::kDefaultAMLevel];
  int32_t designLeft = 0;
  int32_t designTop = 0;

  bool operator==(const StoredTone&) const = default;
};

// Reads a generator's stored description into `tone`, as loading it fills
// a generator that holds `tone`: the same checks first (the class, each
// property's name and kind), the published properties in the stored order
// with the setters' clamping and their effect on the selected row, then
// the declared ones (Left, Top, AMArrayData). Throws DescriptionError as
// the load does; a nested object is refused too.
void ReadStoredTone(const component::ObjectEntry& entry, StoredTone& tone);

// Puts every value into the generator, which then stores the same
// description and builds the same image as one loaded from it.
void Apply(const StoredTone& tone, TToneGen& generator);
