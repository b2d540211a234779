#pragma once
// Presets: a generator's stored description in a file, as `tonegen store`
// prints it and `--load FILE` reads it.
#include <string>

#include "tonegen/StoredTone.h"

// Reads the stored description in the file ("-": standard input; one object
// of class TToneGen, UTF-8 text of at most 1 MiB), whose values keep to the
// ranges the options keep to (Ranges.h), into `tone`, as loading it fills a
// generator. Returns an error message naming the file and the reason (the
// system's, or the line, the property and what is wrong with it); empty on
// success, when `tone` holds the preset.
std::string LoadPreset(const std::string& path, StoredTone& tone);

// The stored description of a generator holding `tone`.
std::string StorePreset(const StoredTone& tone);
