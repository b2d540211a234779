#pragma once
// Reaches the private routines of TToneGen from the tests; the class
// declares this struct a friend.
#include <cstdint>

#include "tonegen/ToneGen.h"

struct ToneGenTestAccess {
  static void ApplyEnvelope(TToneGen& gen, uint8_t* data, int32_t size, bool stereo) {
    gen.ApplyEnvelope(data, size, stereo);
  }
};
