#pragma once
// A plain, frame-by-frame build of a generator's image, kept in the tests as
// the yardstick for the library's fast build: every pass walks every frame
// with its own cycle bookkeeping and computes each level on the spot, and
// the envelope scales every frame on its own.
#include <cstdint>
#include <vector>

#include "tonegen/ToneGen.h"

// The whole image (header, samples, spare bytes) that the generator's
// current settings describe, plain or enveloped.
std::vector<uint8_t> ReferenceImage(const TToneGen& g, bool withEnvelope);
