#include "export/SoundFileSink.h"

#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "export/Samples.h"

namespace {

// The file descriptor as libsndfile sees it, with the position and the
// length kept here: the file may be written in place over a longer one,
// whose length must not count, and its offset is left at the end of what
// was written.
struct VirtualFile {
  platform::OutputFile* file = nullptr;
  bool seekable = false;
  sf_count_t position = 0, length = 0;
  int error = 0;  // the system's reason for the first failed write

  static VirtualFile& Of(void* data) { return *static_cast<VirtualFile*>(data); }
  static sf_count_t Length(void* data) { return Of(data).length; }
  static sf_count_t Seek(sf_count_t offset, int whence, void* data) {
    VirtualFile& f = Of(data);
    const sf_count_t base = whence == SEEK_CUR ? f.position : whence == SEEK_END ? f.length : 0;
    if (base + offset < 0 || (!f.seekable && base + offset != f.position)) return -1;
    f.position = base + offset;
    return f.position;
  }
  static sf_count_t Read(void* to, sf_count_t count, void* data) {
    VirtualFile& f = Of(data);
    if (!f.seekable) return 0;
    const ssize_t n =
        pread(f.file->Descriptor(), to, static_cast<size_t>(std::min(count, f.length - f.position)), f.position);
    if (n <= 0) return 0;
    f.position += n;
    return n;
  }
  // After a failed write the rest are taken and dropped: the export is
  // abandoned at the next check of `error`, and libsndfile's own way out of
  // a failed write loses its encoder's memory (Vorbis).
  static sf_count_t Write(const void* from, sf_count_t count, void* data) {
    VirtualFile& f = Of(data);
    if (f.error != 0) return count;
    const auto bytes = static_cast<size_t>(count);
    const bool ok = f.seekable ? f.file->WriteAt(static_cast<uint64_t>(f.position), from, bytes)
                               : f.file->Write(from, bytes);
    if (!ok) {
      f.error = f.file->Error();
      return count;
    }
    f.position += count;
    f.length = std::max(f.length, f.position);
    return count;
  }
  static sf_count_t Tell(void* data) { return Of(data).position; }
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

class SoundFile : public ExportSink {
 public:
  SoundFile(std::unique_ptr<VirtualFile> virtualFile, SNDFILE* file, const ExportShape& shape)
      : virtual_(std::move(virtualFile)), file_(file), shape_(shape) {}
  ~SoundFile() override {
    if (file_ != nullptr) sf_close(file_);
  }

  bool WriteLoops(const uint8_t* image, uint64_t times) override {
    return WriteEachLoop(image, times, shape_.imageFrames);
  }

  bool WriteFrames(const uint8_t* data, size_t frames) override {
    const size_t count = frames * static_cast<size_t>(shape_.channels);
    samples_.resize(count);
    const int32_t scale = shape_.bits == 16 ? 1 : 256;  // 8-bit samples to 16 bits
    for (size_t i = 0; i < count; ++i) samples_[i] = static_cast<int16_t>(SampleAt(data, i, shape_.bits) * scale);
    return Check(sf_write_short(file_, samples_.data(), static_cast<sf_count_t>(count)) ==
                 static_cast<sf_count_t>(count));
  }

  bool Finish() override {
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (!Check(closed == 0)) return false;
    if (virtual_->seekable) lseek(virtual_->file->Descriptor(), virtual_->length, SEEK_SET);  // where the file ends
    return true;
  }

  std::string Error() const override { return error_; }

 private:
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
  std::vector<int16_t> samples_;
  std::string error_;
};

}  // namespace

std::unique_ptr<ExportSink> MakeSoundFileSink(platform::OutputFile& file, ExportFormat format, const ExportShape& shape,
                                              std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(shape.rate);
  info.channels = shape.channels;
  info.format = FormatCode(format);
  auto virtualFile = std::make_unique<VirtualFile>();
  virtualFile->file = &file;
  struct stat status {};
  virtualFile->seekable = fstat(file.Descriptor(), &status) == 0 && S_ISREG(status.st_mode);
  SF_VIRTUAL_IO io{VirtualFile::Length, VirtualFile::Seek, VirtualFile::Read, VirtualFile::Write, VirtualFile::Tell};
  SNDFILE* sound = sf_open_virtual(&io, SFM_WRITE, &info, virtualFile.get());
  if (sound == nullptr) {
    error = virtualFile->error != 0 ? std::strerror(virtualFile->error) : sf_strerror(nullptr);
    return nullptr;
  }
  sf_set_string(sound, SF_STR_TITLE, shape.title.c_str());
  sf_set_string(sound, SF_STR_SOFTWARE, "tonegen");
  return std::make_unique<SoundFile>(std::move(virtualFile), sound, shape);
}
