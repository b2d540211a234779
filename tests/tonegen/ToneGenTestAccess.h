/*
 * Static forwarders that hold no state of their own, so each call acts directly on the generator
 * the test passes in.
 */
#pragma once
// Reaches the generator's private operations from the tests.
#include "tonegen/ToneGen.h"

struct ToneGenTestAccess {
  static LongBool SynthesizeWave(TToneGen& g, LongBool withEnvelope) { return g.SynthesizeWave(withEnvelope); }
  static int16_t CheckRange(TToneGen& g, int16_t low, int16_t high, int16_t value) {
    return g.CheckRange(low, high, value);
  }
  static void ApplyEnvelope(TToneGen& g, uint8_t* data, int32_t size, LongBool stereo) {
    g.ApplyEnvelope(data, size, stereo);
  }
  static uint32_t ReadDeviceVolume(TToneGen& g) {
    bool read = false;
    // The flag is dropped here, so a test sees only the returned volume.
    return g.ReadDeviceVolume(read);
  }
  // Overwrites all three flags together; ApplyEnvelope itself leaves them false, false, true.
  static void SetStaleFlags(TToneGen& g, bool wave, bool envelope, bool plain) {
    g.FWaveStale = wave;
    g.FEnvelopeStale = envelope;
    g.FPlainStale = plain;
  }
};
