#include "export/WavSink.h"

#include <cstring>

#include "export/ExportFormat.h"

namespace {

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

void PutLittle(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The header's parts: "RIFF", its size and "WAVE"; RF64's ds64 chunk; the
// format chunk; the data chunk's own header.
constexpr uint64_t kRiffBytes = 4 + 4 + 4, kDs64Bytes = 8 + 28, kFormatBytes = 8 + 16, kDataHeadBytes = 8;

uint64_t HeaderBytes(bool rf64) { return kRiffBytes + (rf64 ? kDs64Bytes : 0) + kFormatBytes + kDataHeadBytes; }

// The RIFF (or RF64) header and the format chunk, up to the data's first byte.
std::vector<uint8_t> Header(const ExportShape& shape) {
  const uint64_t data = shape.TotalFrames() * shape.FrameBytes();
  const uint64_t padded = data + (data & 1);  // a chunk of odd size takes a pad byte
  const bool rf64 = NeedsRf64(data);
  constexpr uint32_t kUnknown = 0xFFFFFFFF;  // RF64: see the ds64 chunk
  std::vector<uint8_t> out;
  PutTag(out, rf64 ? "RF64" : "RIFF");
  PutLittle(out, rf64 ? kUnknown : 4 + 8 + 16 + 8 + padded, 4);
  PutTag(out, "WAVE");
  if (rf64) {
    PutTag(out, "ds64");
    PutLittle(out, 28, 4);
    PutLittle(out, 4 + 8 + 28 + 8 + 16 + 8 + padded, 8);  // the RIFF size
    PutLittle(out, data, 8);
    PutLittle(out, shape.TotalFrames(), 8);
    PutLittle(out, 0, 4);  // no table of other chunk sizes
  }
  PutTag(out, "fmt ");
  PutLittle(out, 16, 4);
  PutLittle(out, 1, 2);  // PCM
  PutLittle(out, static_cast<uint64_t>(shape.channels), 2);
  PutLittle(out, shape.rate, 4);
  PutLittle(out, uint64_t{shape.rate} * shape.FrameBytes(), 4);
  PutLittle(out, shape.FrameBytes(), 2);
  PutLittle(out, static_cast<uint64_t>(shape.bits), 2);
  PutTag(out, "data");
  PutLittle(out, rf64 ? kUnknown : data, 4);
  return out;
}

class Wav : public ExportSink {
 public:
  Wav(platform::OutputFile& file, const ExportShape& shape) : file_(file), shape_(shape) {}

  bool Start() {
    const std::vector<uint8_t> header = Header(shape_);
    return Write(header.data(), header.size());
  }

  bool WriteLoops(const uint8_t* image, uint64_t times) override {
    return WriteEachLoop(image, times, shape_.imageFrames);
  }

  bool WriteFrames(const uint8_t* data, size_t frames) override {
    written_ += frames * shape_.FrameBytes();
    return Write(data, frames * shape_.FrameBytes());
  }

  bool Finish() override {
    const uint8_t pad = 0;
    return (written_ & 1) == 0 || Write(&pad, 1);
  }

  std::string Error() const override { return error_; }

 private:
  bool Write(const uint8_t* data, size_t size) {
    if (file_.Write(data, size)) return true;
    error_ = std::strerror(file_.Error());
    return false;
  }

  platform::OutputFile& file_;
  const ExportShape shape_;
  uint64_t written_ = 0;
  std::string error_;
};

}  // namespace

uint64_t WavFileBytes(const ExportShape& shape) {
  const uint64_t data = shape.TotalFrames() * shape.FrameBytes();
  return HeaderBytes(NeedsRf64(data)) + data + (data & 1);
}

std::unique_ptr<ExportSink> MakeWavSink(platform::OutputFile& file, const ExportShape& shape) {
  auto sink = std::make_unique<Wav>(file, shape);
  if (!sink->Start()) return nullptr;
  return sink;
}
