#pragma once
// Presets: a generator's stored description in a file, as `tonegen store`
// prints it and `--load FILE` reads it.
#include <string>

#include "tonegen/ToneGen.h"

// Fills the generator from the stored description in the file (one object of
// class TToneGen). Returns an error message naming the file and, for a
// description it cannot take, the line, the property and the reason; empty
// on success.
std::string LoadPreset(TToneGen& generator, const std::string& path);

// The generator's stored description.
std::string StorePreset(const TToneGen& generator);
