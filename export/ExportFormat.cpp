#include "export/ExportFormat.h"

#include <algorithm>
#include <cctype>
#include <span>


namespace {

// The rates of the lossy codecs, highest last: MPEG audio (layer III) and Opus.
constexpr uint32_t kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr uint32_t kOpusRates[] = {8000, 12000, 16000, 24000, 48000};


}  // namespace

std::optional<ExportFormat> FormatOfPath(std::string_view path) {
  if (path == "-") return ExportFormat::kWav;  // standard output: the format that streams
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == "wav") return ExportFormat::kWav;
  if (extension == "flac") return ExportFormat::kFlac;
  if (extension == "ogg") return ExportFormat::kVorbis;
  if (extension == "opus") return ExportFormat::kOpus;
  if (extension == "mp3") return ExportFormat::kMp3;
  return std::nullopt;
}

uint32_t ExportRate(ExportFormat format, uint32_t rate) {
  const auto carried = [rate](std::span<const uint32_t> rates) {
    return std::find(rates.begin(), rates.end(), rate) != rates.end() ? rate : rates.back();
  };
  if (format == ExportFormat::kMp3) return carried(kMp3Rates);
  if (format == ExportFormat::kOpus) return carried(kOpusRates);
  return rate;  // WAV, FLAC and Vorbis carry both rates
}

std::string_view FormatName(ExportFormat format) {
  switch (format) {
    case ExportFormat::kWav:
      return "WAV";
    case ExportFormat::kFlac:
      return "FLAC";
    case ExportFormat::kVorbis:
      return "Ogg Vorbis";
    case ExportFormat::kOpus:
      return "Opus";
    default:
      return "MP3";
  }
}

bool NeedsRf64(uint64_t dataBytes, uint64_t otherChunkBytes) {
  // The RIFF size holds "WAVE", the format chunk (24 bytes), the other
  // chunks, the data chunk's header (8) and the data, with a pad byte when
  // it is odd.
  return dataBytes + (dataBytes & 1) > UINT32_MAX - 36 - otherChunkBytes;
}
