#pragma once
// An export through libsndfile, to an OutputFile: Ogg Vorbis, Ogg Opus
// and MP3, tagged with the programme's title.
//
// The samples go in as floating point (libsndfile's 16-bit path for MP3
// loses half of every stereo frame), scaled down by the format's headroom:
// a codec's low-pass (and Opus's and MP3's resampling) makes a full-scale
// tone overshoot, by up to 9 dB for Opus, and a player decoding to 16 bits
// would clip it. The same export writes the same bytes: each Ogg stream's
// serial number comes from what the file holds, not from the clock.
#include <memory>

#include "export/ExportFormat.h"
#include "export/ExportSink.h"
#include "platform/OutputFile.h"

// The gain the format is written at, in dB (negative: below full scale).
int LossyGainDecibels(ExportFormat format);

// The sink, or nothing with the reason in `error`.
std::unique_ptr<ExportSink> MakeSoundFileSink(platform::OutputFile& file, ExportFormat format, const ExportShape& shape,
                                              std::string& error);
