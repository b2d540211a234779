#pragma once
// TToneGen in the component streaming: its published properties with their
// declared defaults, in declaration order, and its class name "TToneGen".
// AMAmplitude, AMWaveform and AMFrequency have no declared default and are
// always stored; AMArrayData follows them (TToneGen::DefineProperties).
#include "component/Properties.h"

const component::ClassInfo& ToneGenClass();
// Makes "TToneGen" known to component::Classes(); calling it again is harmless.
void RegisterToneGenClass();
