#pragma once
// An export through libsndfile, to an OutputFile: Ogg Vorbis, Ogg Opus
// and MP3, from 16-bit samples, tagged with the programme's title.
#include <memory>

#include "export/ExportFormat.h"
#include "export/ExportSink.h"
#include "platform/OutputFile.h"

// The sink, or nothing with the reason in `error`.
std::unique_ptr<ExportSink> MakeSoundFileSink(platform::OutputFile& file, ExportFormat format, const ExportShape& shape,
                                              std::string& error);
