#pragma once
// An export through libsndfile, to a file descriptor: Ogg Vorbis, Ogg Opus
// and MP3, from 16-bit samples, tagged with the programme's title.
#include <memory>

#include "cli/ExportFormat.h"
#include "cli/ExportSink.h"

// The sink, or nothing with the reason in `error`.
std::unique_ptr<ExportSink> MakeSoundFileSink(int fd, ExportFormat format, const ExportShape& shape,
                                              std::string& error);
