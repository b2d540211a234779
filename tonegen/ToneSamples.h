#pragma once
// A tone's samples from its settings alone: the one synthesis every image is
// built by. The generator puts a header in front and plays them; render
// builds the whole image from the settings, and the programme's export each
// step's samples straight into a buffer of its own.
#include <cstdint>

#include "tonegen/ToneSettings.h"

// The bytes of Duration milliseconds of samples, truncated: not always a
// whole number of frames (16-bit at 44100 Hz, 15 ms gives 1323).
int32_t SampleBytes(const ToneSettings& s);

// Writes SampleBytes(s) bytes of samples into `data`, followed by
// kSpareBytes of silence that the last frame may reach into (see
// MixPasses); with the envelope's shape when withEnvelope. Noise starts from
// the same seed on every build, and the process's pseudo-random state is
// given back. False when there is no memory for the working tables.
bool SynthesizeSamples(const ToneSettings& s, bool withEnvelope, uint8_t* data);

// A whole image, as a generator holds it: the 44-byte header, the samples
// and the spare bytes, ImageBytes(s) in all; BuildImage writes it into
// `image` (false as SynthesizeSamples).
int32_t ImageBytes(const ToneSettings& s);
bool BuildImage(const ToneSettings& s, bool withEnvelope, uint8_t* image);

// A partial row's pass frequency in Hz, 0 when silent; `clamped` when a
// multiplied frequency fell outside the tone's range, `asked` then the
// value that did (for the designer's message).
struct PartialPitch {
  int16_t hertz = 0;
  bool clamped = false;
  int16_t asked = 0;
};
PartialPitch PartialHertz(const ToneSettings& s, int row);

// Shapes `size` bytes of freshly synthesized samples in place by the
// settings' envelope (attack, hold, decay, sustain, release).
void ShapeEnvelope(const ToneSettings& s, uint8_t* data, int32_t size, bool stereo);
