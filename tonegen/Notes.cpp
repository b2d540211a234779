// Note names: frequencies given as letters, accidentals, octaves or numbers.
#include "tonegen/ToneGen.h"

int32_t NoteToFrequency(std::string_view, int32_t&) { return 0; }
int32_t TToneGen::SetNote(const std::string&) { return 0; }
float TToneGen::SetAMNote(TTGAMLevel, const std::string&) { return 0; }
