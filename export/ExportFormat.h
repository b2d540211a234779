#pragma once
// The formats an export can write, named by the file's extension, and the
// sample rates each can carry.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class ExportFormat { kWav, kFlac, kVorbis, kOpus, kMp3 };

// The format of `path` by its extension (.wav .flac .ogg .opus .mp3, in any
// case), WAV for "-" (standard output); nothing for any other.
std::optional<ExportFormat> FormatOfPath(std::string_view path);

// The rate the format is written at for tones made at `rate` Hz: that rate
// where the format carries it (WAV, FLAC and Vorbis carry both the tones'
// rates, MP3 44100 Hz), else the highest the format carries (48000 Hz for
// Opus and MP3), the tones then resampled (LoopResampler.h).
uint32_t ExportRate(ExportFormat format, uint32_t rate);

// "Opus", "MP3", ...: the format's name in messages.
std::string_view FormatName(ExportFormat format);

// WAV counts its bytes in 32 bits: a longer file is written as RF64.
// `dataBytes`: the samples' bytes; `otherChunkBytes`: the chunks besides
// the format and the data (the title's).
bool NeedsRf64(uint64_t dataBytes, uint64_t otherChunkBytes = 0);
