#pragma once
// A WAV export: the header, with every size known before the first sample
// (the programme's length is), then the image's bytes as they are. So the
// file streams to a pipe or a device as well as to a file, and nothing is
// written twice; the header goes out in one write with the first samples,
// so that a reader sniffing a pipe's type finds both in its first read.
// Past WAV's 32-bit sizes the file is RF64: the same samples, with their
// sizes in 64 bits in a "ds64" chunk. The title and the program that wrote
// the file are in a LIST/INFO chunk (INAM, ISFT) before the data.
#include <memory>

#include "export/ExportSink.h"
#include "platform/OutputFile.h"

// The whole file's bytes: the header, the samples and the pad byte of an
// odd data chunk; the export reserves that room before it writes.
uint64_t WavFileBytes(const ExportShape& shape);

// Whether the file is RF64.
bool WavIsRf64(const ExportShape& shape);

std::unique_ptr<ExportSink> MakeWavSink(platform::OutputFile& file, const ExportShape& shape);
