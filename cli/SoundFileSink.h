#pragma once
// An export through libsndfile, to a file descriptor: WAV (RF64 when WAV's
// 32-bit sizes cannot hold it), Ogg Vorbis, Ogg Opus and MP3. The image's
// bytes go to a WAV file as they are; the others take 16-bit samples.
#include <memory>

#include "cli/ExportFormat.h"
#include "cli/ExportSink.h"

// The sink, or nothing with the reason in `error`.
std::unique_ptr<ExportSink> MakeSoundFileSink(int fd, ExportFormat format, const ExportShape& shape,
                                              std::string& error);
