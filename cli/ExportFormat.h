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

// Why the format cannot carry `rate` Hz, naming the rates it can; nothing
// when it can.
std::optional<std::string> RateRefusal(ExportFormat format, uint32_t rate);

// WAV counts its bytes in 32 bits: a longer file is written as RF64.
// `dataBytes`: the samples' bytes.
bool NeedsRf64(uint64_t dataBytes);
