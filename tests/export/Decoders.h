#pragma once
// Each export format's decoder of another project, as Debian ships it, and
// what it writes read back: a decoded WAV file's samples.
#include <sndfile.h>

#include <filesystem>
#include <string>
#include <vector>

namespace decoders {

struct Decoded {
  int rate = 0, channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t Frames() const { return channels == 0 ? 0 : samples.size() / static_cast<size_t>(channels); }
  int16_t At(size_t frame, int channel = 0) const { return samples[frame * static_cast<size_t>(channels) + channel]; }
};

// A decoder's WAV file as 16-bit samples (8-bit ones scaled up).
inline Decoded ReadWav(const std::filesystem::path& path) {
  SF_INFO info{};
  Decoded d;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr) return d;
  d.samples.resize(static_cast<size_t>(info.frames * info.channels));
  d.samples.resize(static_cast<size_t>(sf_read_short(file, d.samples.data(), static_cast<sf_count_t>(d.samples.size()))));
  sf_close(file);
  d.rate = info.samplerate;
  d.channels = info.channels;
  return d;
}

struct Format {
  const char* extension;
  const char* decoder;  // its tool
  const char* decode;   // the command: IN the file, OUT the WAV file it writes
  int gainDb;           // the headroom the export leaves
};

// The formats other than WAV, each with its decoder.
inline const Format kEncoded[] = {
    {".flac", "flac", "flac -d -w -s -f -o OUT IN", 0},  // -w: a warning (an unset MD5) fails
    {".ogg", "oggdec", "oggdec -Q -o OUT IN", -7},
    {".opus", "opusdec", "opusdec --quiet --no-dither IN OUT", -10},
    {".mp3", "mpg123", "mpg123 -q -w OUT IN", -6},
};
// WAV read by SoX, written again as 16-bit WAV.
inline const Format kWav = {".wav", "sox", "sox IN -b 16 -e signed-integer OUT", 0};

// The command for IN and OUT.
inline std::string Command(const Format& format, const std::string& in, const std::string& out) {
  std::string text = format.decode;
  text.replace(text.find("IN"), 2, in);
  text.replace(text.find("OUT"), 3, out);
  return text;
}

// The rate the format is written at, for tones made at `rate`.
inline int WrittenRate(const Format& format, int rate) {
  const std::string extension = format.extension;
  return extension == ".opus" || (extension == ".mp3" && rate == 96000) ? 48000 : rate;
}

}  // namespace decoders
