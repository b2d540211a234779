// The attack-hold-decay-sustain-release envelope.
#include "tonegen/ToneGen.h"

void TToneGen::PlayADSR() {}
LongBool TToneGen::PrepareADSR() { return false; }
void TToneGen::ApplyEnvelope(uint8_t*, int32_t, LongBool) {}
