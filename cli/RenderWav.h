#pragma once
// The WAV file render writes by default, made from the generator's image:
// the image's header counts its samples' bytes as the tone's duration
// gives them, which at 16 bits and 44100 Hz can end inside a frame, leaves
// the pad byte of an odd data chunk out of the RIFF size, and is followed
// by 32 spare bytes that readers take for a chunk. The file keeps the
// image's samples, as whole frames (the last one completed from the spare
// bytes, which the image holds for that), and nothing after them. An odd
// number of bytes (8-bit mono) takes one more frame of the spare bytes'
// silence, 23 microseconds at most: a pad byte would do for RIFF, but
// libsndfile notes any odd data chunk as a fault.
#include <cstddef>
#include <cstdint>
#include <vector>

// The file for the image of `size` bytes at `image` (44-byte header,
// samples, spare bytes).
std::vector<uint8_t> WavFromImage(const uint8_t* image, size_t size);
