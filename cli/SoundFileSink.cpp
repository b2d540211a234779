#include "cli/SoundFileSink.h"

#include <sndfile.h>

#include <vector>

namespace {

int FormatCode(ExportFormat format, const ExportShape& shape) {
  const uint64_t dataBytes = shape.TotalFrames() * shape.FrameBytes();
  switch (format) {
    case ExportFormat::kWav:
      return (NeedsRf64(dataBytes) ? SF_FORMAT_RF64 : SF_FORMAT_WAV) |
             (shape.bits == 16 ? SF_FORMAT_PCM_16 : SF_FORMAT_PCM_U8);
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
  SoundFile(SNDFILE* file, const ExportShape& shape, bool raw) : file_(file), shape_(shape), raw_(raw) {}
  ~SoundFile() override {
    if (file_ != nullptr) sf_close(file_);
  }

  bool WriteLoops(const uint8_t* image, uint64_t times) override {
    for (uint64_t i = 0; i < times; ++i)
      if (!WriteFrames(image, shape_.imageFrames)) return false;
    return true;
  }

  bool WriteFrames(const uint8_t* data, size_t frames) override {
    const size_t bytes = frames * shape_.FrameBytes();
    if (raw_) return Check(sf_write_raw(file_, data, static_cast<sf_count_t>(bytes)) == static_cast<sf_count_t>(bytes));
    const size_t count = frames * static_cast<size_t>(shape_.channels);
    samples_.resize(count);
    for (size_t i = 0; i < count; ++i)
      samples_[i] = shape_.bits == 16 ? static_cast<int16_t>(data[2 * i] | data[2 * i + 1] << 8)
                                      : static_cast<int16_t>((data[i] - 128) * 256);
    return Check(sf_write_short(file_, samples_.data(), static_cast<sf_count_t>(count)) ==
                 static_cast<sf_count_t>(count));
  }

  bool EndStep() override { return true; }

  bool Finish() override {
    const int closed = sf_close(file_);
    file_ = nullptr;
    if (closed != 0) error_ = sf_error_number(closed);
    return closed == 0;
  }

  std::string Error() const override { return error_; }

 private:
  bool Check(bool ok) {
    if (!ok && error_.empty()) error_ = sf_strerror(file_);
    return ok;
  }

  SNDFILE* file_;
  const ExportShape shape_;
  const bool raw_;
  std::vector<int16_t> samples_;
  std::string error_;
};

}  // namespace

std::unique_ptr<ExportSink> MakeSoundFileSink(int fd, ExportFormat format, const ExportShape& shape,
                                              std::string& error) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(shape.rate);
  info.channels = shape.channels;
  info.format = FormatCode(format, shape);
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (file == nullptr) {
    error = sf_strerror(nullptr);
    return nullptr;
  }
  sf_set_string(file, SF_STR_TITLE, shape.title.c_str());
  sf_set_string(file, SF_STR_SOFTWARE, "tonegen");
  return std::make_unique<SoundFile>(file, shape, format == ExportFormat::kWav);
}
