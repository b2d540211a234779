#include "export/SoundFileSink.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "export/Id3Tag.h"
#include "export/OggPages.h"
#include "platform/Samples.h"

namespace {

// What a stream holds back so that its first write carries the header and
// the first samples together (a reader that sniffs the type of a pipe
// wants both in its first read), and so that it is written in large pieces.
constexpr size_t kStreamChunkBytes = 64 << 10;

// libsndfile ends an Opus stream in a packet as short as 2.5 ms where the
// samples allow, and a packet that short after 20 ms ones rings, up to
// full scale whatever the level, when the encoder still holds sound. So an
// Opus export's sound fades out over 30 ms and its last 20 ms (a whole
// packet) are silence: the short packet has nothing to ring with.
constexpr uint32_t kOpusEndFadeMilliseconds = 30, kOpusEndSilenceMilliseconds = 20;

// The most frames handed to the library in one write: libvorbis takes room
// on the stack for a float per frame of the stream's first write (2 MB
// here), which a fractional step's long loop in one write would overflow
// (30 s at 96000 Hz: 11.5 MB). A three-second loop at 96000 Hz, and the
// frames after a step's last loop, still go in one write.
constexpr size_t kMostFramesAWrite = size_t{1} << 19;

// The file as libsndfile sees it, with the position and the length kept
// here: the file may be written in place over a longer one, whose length
// must not count, and its offset is left at the end of what was written.
// What the library writes starts after `base` bytes of our own (the MP3's
// tag); the Ogg formats' pages pass through OggPages.
struct VirtualFile {
  platform::OutputFile* file = nullptr;
  bool seekable = false;
  uint64_t base = 0;
  sf_count_t position = 0, length = 0;  // the library's, after `base`
  uint64_t end = 0;                     // the file's, `base` included
  std::vector<uint8_t> stream;          // held back (a stream only)
  std::optional<OggPages> pages;
  int error = 0;  // the system's reason for the first failed write

  static VirtualFile& Of(void* data) { return *static_cast<VirtualFile*>(data); }
  static sf_count_t Length(void* data) { return Of(data).length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    VirtualFile& f = Of(data);
    const sf_count_t at = (whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.length : 0) + offset;
    if (at < 0 || (!f.seekable && at != f.position)) return -1;
    f.position = at;
    return f.position;
  }
  static sf_count_t Read(void* to, sf_count_t count, void* data) {
    VirtualFile& f = Of(data);
    if (!f.seekable) return 0;
    const ssize_t n = pread(f.file->Descriptor(), to, static_cast<size_t>(std::min(count, f.length - f.position)),
                            static_cast<off_t>(f.base) + f.position);
    if (n <= 0) return 0;
    f.position += n;
    return n;
  }
  // After a failed write the rest are taken and dropped: the export is
  // abandoned at the next check of `error`, and libsndfile's own way out of
  // a failed write loses its encoder's memory (Vorbis).
  static sf_count_t Write(const void* from, sf_count_t count, void* data) {
    VirtualFile& f = Of(data);
    const auto* bytes = static_cast<const uint8_t*>(from);
    const auto size = static_cast<size_t>(count);
    if (f.error == 0) {
      if (f.pages)
        f.pages->Take(bytes, size);
      else
        f.Put(bytes, size, f.base + static_cast<uint64_t>(f.position));
    }
    f.position += count;
    f.length = std::max(f.length, f.position);
    return count;
  }
  static sf_count_t Tell(void* data) { return Of(data).position; }

  // Bytes for offset `at` of the file.
  bool Put(const uint8_t* bytes, size_t size, uint64_t at) {
    if (error != 0) return false;
    end = std::max(end, at + size);
    if (seekable) return file->WriteAt(at, bytes, size) || Failed();
    stream.insert(stream.end(), bytes, bytes + size);
    return stream.size() < kStreamChunkBytes || Flush();
  }
  bool Flush() {
    if (error != 0 || stream.empty()) return error == 0;
    if (!file->Write(stream.data(), stream.size())) return Failed();
    stream.clear();
    return true;
  }
  bool Failed() {
    error = file->Error();
    return false;
  }
};

int FormatCode(ExportFormat format) {
  switch (format) {
    case ExportFormat::kVorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case ExportFormat::kOpus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    default:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
}

// What the file is made of, for the Ogg stream's serial number.
std::vector<uint8_t> Description(ExportFormat format, const ExportShape& shape) {
  std::vector<uint8_t> out;
  const auto put = [&out](uint64_t value) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  put(static_cast<uint64_t>(format));
  put(shape.rate);
  put(static_cast<uint64_t>(shape.channels));
  put(static_cast<uint64_t>(shape.bits));
  for (const uint64_t frames : shape.stepFrames) put(frames);
  out.insert(out.end(), shape.title.begin(), shape.title.end());
  return out;
}

class SoundFile : public ExportSink {
 public:
  SoundFile(std::unique_ptr<VirtualFile> virtualFile, SNDFILE* file, const ExportShape& shape, float gain,
            uint64_t endFade, uint64_t endSilence)
      : virtual_(std::move(virtualFile)),
        file_(file),
        shape_(shape),
        gain_(gain),
        endFade_(endFade),
        endSilence_(endSilence) {}
  ~SoundFile() override {
    if (file_ != nullptr) sf_close(file_);
  }

  bool WriteLoops(const uint8_t* image, size_t frames, uint64_t times) override {
    return WriteEachLoop(image, frames, times);
  }

  // In pieces of at most kMostFramesAWrite (a three-second loop is one).
  bool WriteFrames(const uint8_t* data, size_t frames) override {
    const auto channels = static_cast<size_t>(shape_.channels);
    for (size_t done = 0; done < frames;) {
      const size_t part = std::min(frames - done, kMostFramesAWrite);
      if (!WritePiece(data + done * channels * static_cast<size_t>(shape_.bits / 8), part)) return false;
      done += part;
    }
    return true;
  }

  bool Finish() override {
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (!Check(closed == 0 && virtual_->Flush())) return false;
    if (virtual_->seekable) lseek(virtual_->file->Descriptor(), static_cast<off_t>(virtual_->end), SEEK_SET);
    return true;
  }

  std::string Error() const override { return error_; }

 private:
  bool WritePiece(const uint8_t* data, size_t frames) {
    const size_t count = frames * static_cast<size_t>(shape_.channels);
    samples_.resize(count);
    const float scale = gain_ / (shape_.bits == 16 ? 32768.0f : 128.0f);
    for (size_t i = 0; i < count; ++i) samples_[i] = static_cast<float>(platform::SampleAt(data, i, shape_.bits)) * scale;
    FadeOutEnd(frames);
    return Check(sf_write_float(file_, samples_.data(), static_cast<sf_count_t>(count)) ==
                 static_cast<sf_count_t>(count));
  }

  // The file's end fades out over `endFade_` frames and then holds
  // `endSilence_` frames of silence (see kOpusEnd).
  void FadeOutEnd(size_t frames) {
    const uint64_t total = shape_.TotalFrames(), tail = endFade_ + endSilence_;
    const uint64_t from = total - std::min(total, tail);
    const auto channels = static_cast<size_t>(shape_.channels);
    for (size_t f = 0; f < frames; ++f) {
      const uint64_t frame = written_ + f;
      if (frame < from) continue;
      const uint64_t left = total - frame;  // 1..tail
      const float level =
          left <= endSilence_ ? 0.0f : static_cast<float>(left - endSilence_) / static_cast<float>(endFade_ + 1);
      for (size_t c = 0; c < channels; ++c) samples_[f * channels + c] *= level;
    }
    written_ += frames;
  }

  // A failed write counts even where the library's encoder goes on as if
  // it had not (the MP3 encoder does). The system's reason comes first:
  // the library's own text for a failed write is no reason, and for some
  // it prints a line to standard output as it makes it.
  bool Check(bool ok) {
    ok = ok && virtual_->error == 0;
    if (!ok && error_.empty()) error_ = virtual_->error != 0 ? std::strerror(virtual_->error) : sf_strerror(file_);
    return ok;
  }

  std::unique_ptr<VirtualFile> virtual_;
  SNDFILE* file_;
  const ExportShape shape_;
  const float gain_;
  const uint64_t endFade_, endSilence_;
  uint64_t written_ = 0;
  std::vector<float> samples_;
  std::string error_;
};

}  // namespace

int LossyGainDecibels(ExportFormat format) {
  switch (format) {
    case ExportFormat::kMp3:
      return -6;
    case ExportFormat::kVorbis:
      return -7;
    case ExportFormat::kOpus:
      return -10;
    default:
      return 0;
  }
}

std::unique_ptr<ExportSink> MakeSoundFileSink(platform::OutputFile& file, ExportFormat format, const ExportShape& shape,
                                              std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(shape.rate);
  info.channels = shape.channels;
  info.format = FormatCode(format);
  auto virtualFile = std::make_unique<VirtualFile>();
  VirtualFile& v = *virtualFile;
  v.file = &file;
  struct stat status {};
  v.seekable = fstat(file.Descriptor(), &status) == 0 && S_ISREG(status.st_mode);
  if (format == ExportFormat::kMp3) {
    // Our own tag first; the library then writes none (it is given no title).
    const std::vector<uint8_t> tag = Id3Tag(shape.title);
    v.Put(tag.data(), tag.size(), 0);
    v.base = tag.size();
  } else {
    v.pages.emplace(SerialOf(Description(format, shape)), [&v](const uint8_t* page, size_t size, uint64_t at) {
      return v.Put(page, size, v.base + at);
    });
  }
  SF_VIRTUAL_IO io{VirtualFile::Length, VirtualFile::Seek, VirtualFile::Read, VirtualFile::Write, VirtualFile::Tell};
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, virtualFile.get());
  if (sound == nullptr) {
    error = v.error != 0 ? std::strerror(v.error) : sf_strerror(nullptr);
    return nullptr;
  }
  // The Ogg formats' comments: the title, and one ENCODER field (the
  // library writes its own for Vorbis, and for Opus makes it of ours).
  if (format != ExportFormat::kMp3) sf_set_string(sound, SF_STR_TITLE, shape.title.c_str());
  if (format == ExportFormat::kOpus) sf_set_string(sound, SF_STR_SOFTWARE, "tonegen");
  const auto gain = static_cast<float>(std::pow(10.0, LossyGainDecibels(format) / 20.0));
  const bool opus = format == ExportFormat::kOpus;
  const uint64_t fade = opus ? shape.rate * kOpusEndFadeMilliseconds / 1000 : 0;
  const uint64_t silence = opus ? shape.rate * kOpusEndSilenceMilliseconds / 1000 : 0;
  return std::make_unique<SoundFile>(std::move(virtualFile), sound, shape, gain, fade, silence);
}
