#pragma once
// A FLAC export, written frame by frame to an OutputFile.
//
// A step's sound is one image looped over and over, and a FLAC frame depends
// on its own samples only. So each step's block size is chosen to divide its
// image, each step's image is encoded once (libFLAC, at the level asked for),
// and its frames are written again for every loop with their headers
// renumbered.
// The frames carry their first sample's number (the variable block size
// kind of stream), which lets a step that ends inside a loop end in a
// shorter frame, and steps differ in block size where their images differ
// in length. The STREAMINFO block holds the exact sample count and block
// sizes from the start; the frame sizes are filled in at the end where the
// file can be rewritten, with the MD5 signature of the decoded samples; a
// stream leaves both unset (zeros), as the format allows.
#include <memory>

#include "export/ExportSink.h"
#include "platform/OutputFile.h"

// FLAC counts samples in 36 bits.
constexpr uint64_t kFlacMaxFrames = (uint64_t{1} << 36) - 1;

// The block size for images of `imageFrames` frames at `level`: the divisor
// of the image nearest the level's own block size, within the streamable
// subset's limit for the rate.
uint32_t FlacBlockSize(size_t imageFrames, uint32_t rate, int level);

std::unique_ptr<ExportSink> MakeFlacSink(platform::OutputFile& file, const ExportShape& shape, int level);
