#pragma once
// Presets: a generator's stored description in a file, as `tonegen store`
// prints it and `--load FILE` reads it.
#include <string>

#include "tonegen/ToneGen.h"

// Fills the generator from the stored description in the file ("-": standard
// input; one object of class TToneGen, UTF-8 text of at most 1 MiB), whose values keep to the
// ranges the options keep to (Ranges.h). Returns an error message naming the
// file and the reason (the system's, or the line, the property and what is
// wrong with it); empty on success, when the generator holds the preset.
std::string LoadPreset(TToneGen& generator, const std::string& path);

// The generator's stored description.
std::string StorePreset(const TToneGen& generator);
