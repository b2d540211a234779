#pragma once
// TToneGen in the component streaming: its published properties with their
// declared defaults, in declaration order, and its class name "TToneGen".
// AMAmplitude, AMWaveform and AMFrequency have no declared default and are
// always stored; AMArrayData follows them (TToneGen::DefineProperties).
#include "component/Properties.h"
#include "tonegen/ToneGen.h"

const component::ClassInfo& ToneGenClass();
// Makes "TToneGen" known to component::Classes(); calling it again is harmless.
void RegisterToneGenClass();

// How the enumerated properties are stored (the identifiers of their
// ordinals), for a reader of stored descriptions without a generator
// (StoredTone.h).
component::Codec<TTGWave> WaveCodec();
component::Codec<TTGResolution> ResolutionCodec();
component::Codec<TTGQuality> QualityCodec();
component::Codec<TTGAMLevel> AMLevelCodec();
