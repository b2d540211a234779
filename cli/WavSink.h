#pragma once
// A WAV export: the header, with every size known before the first sample
// (the programme's length is), then the image's bytes as they are. So the
// file streams to a pipe or a device as well as to a file, and nothing is
// written twice. Past WAV's 32-bit sizes the file is RF64: the same
// samples, with their sizes in 64 bits in a "ds64" chunk.
#include <memory>

#include "cli/ExportSink.h"

std::unique_ptr<ExportSink> MakeWavSink(int fd, const ExportShape& shape);
