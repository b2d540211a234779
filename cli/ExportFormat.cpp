#include "cli/ExportFormat.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "tonegen/ToneGen.h"

namespace {

// The rates of the lossy codecs: MPEG audio (layer III) and Opus.
constexpr uint32_t kMp3Rates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
constexpr uint32_t kOpusRates[] = {8000, 12000, 16000, 24000, 48000};

// Joins the rates as prose: 8000, 12000 and 16000 become "8000, 12000 and 16000".
std::string Listed(std::span<const uint32_t> rates) {
  std::string text;
  for (size_t i = 0; i < rates.size(); ++i)
    text += (i == 0 ? "" : i + 1 == rates.size() ? " and " : ", ") + std::to_string(rates[i]);
  return text;
}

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

std::optional<std::string> RateRefusal(ExportFormat format, uint32_t rate) {
  // The advice depends on the codec: --rate is suggested only if the codec carries the tgLoQ rate,
  // otherwise another file type is.
  const auto refuse = [rate](const char* name, std::span<const uint32_t> rates) -> std::optional<std::string> {
    const auto carries = [rates](uint32_t r) { return std::find(rates.begin(), rates.end(), r) != rates.end(); };
    if (carries(rate)) return std::nullopt;
    std::string why = std::string(name) + " carries " + Listed(rates) + " Hz only, not " + std::to_string(rate) + " Hz";
    const std::string hiQ = std::to_string(TToneGen::SampleRate(tgHiQ));
    const std::string loQ = std::to_string(TToneGen::SampleRate(tgLoQ));
    if (carries(TToneGen::SampleRate(tgLoQ))) return why + " (--rate " + loQ + " makes the tones at " + loQ + " Hz)";
    return why + ", and the tones are made at " + hiQ + " or " + loQ + " Hz: export .flac or .ogg instead";
  };
  if (format == ExportFormat::kMp3) return refuse("MP3", kMp3Rates);
  if (format == ExportFormat::kOpus) return refuse("Opus", kOpusRates);
  return std::nullopt;  // WAV, FLAC and Vorbis carry both rates
}

// The largest data that still fits is 4294967258 bytes; one more is odd, is padded to 4294967260
// and passes the limit of 4294967259.
bool NeedsRf64(uint64_t dataBytes) {
  // The RIFF size holds "WAVE", the format chunk (24 bytes), the data
  // chunk's header (8) and the data, with a pad byte when it is odd.
  return dataBytes + (dataBytes & 1) > UINT32_MAX - 36;
}
