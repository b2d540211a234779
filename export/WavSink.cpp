#include "export/WavSink.h"

#include <cstring>

#include "export/ExportFormat.h"
#include "platform/LittleEndian.h"

namespace {

using platform::AppendLittle;
using platform::PutLittle;

constexpr char kSoftware[] = "tonegen";

void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// An INFO text: the string and its terminating zero, padded to even.
void PutText(std::vector<uint8_t>& out, const char* tag, const std::string& text) {
  PutTag(out, tag);
  AppendLittle(out, text.size() + 1, 4);
  out.insert(out.end(), text.begin(), text.end());
  out.push_back(0);
  if ((text.size() + 1) & 1) out.push_back(0);
}

// The LIST/INFO chunk: the title (where there is one, in UTF-8) and the
// program.
std::vector<uint8_t> InfoChunk(const ExportShape& shape) {
  std::vector<uint8_t> body;
  PutTag(body, "INFO");
  if (!shape.title.empty()) PutText(body, "INAM", shape.title);
  PutText(body, "ISFT", kSoftware);
  std::vector<uint8_t> out(8 + body.size());
  std::memcpy(out.data(), "LIST", 4);
  PutLittle(out.data() + 4, body.size(), 4);
  std::memcpy(out.data() + 8, body.data(), body.size());
  return out;
}

// The header's parts: "RIFF", its size and "WAVE"; RF64's ds64 chunk; the
// format chunk; the data chunk's own header.
constexpr uint64_t kRiffBytes = 4 + 4 + 4, kDs64Bytes = 8 + 28, kFormatBytes = 8 + 16, kDataHeadBytes = 8;

uint64_t DataBytes(const ExportShape& shape) { return shape.TotalFrames() * shape.FrameBytes(); }

// The RIFF (or RF64) header, the format and INFO chunks, up to the data's
// first byte.
std::vector<uint8_t> Header(const ExportShape& shape) {
  const uint64_t data = DataBytes(shape);
  const uint64_t padded = data + (data & 1);  // a chunk of odd size takes a pad byte
  const std::vector<uint8_t> info = InfoChunk(shape);
  const bool rf64 = WavIsRf64(shape);
  const uint64_t riffSize = 4 + (rf64 ? kDs64Bytes : 0) + kFormatBytes + info.size() + kDataHeadBytes + padded;
  constexpr uint32_t kUnknown = 0xFFFFFFFF;  // RF64: see the ds64 chunk
  std::vector<uint8_t> out;
  PutTag(out, rf64 ? "RF64" : "RIFF");
  AppendLittle(out, rf64 ? kUnknown : riffSize, 4);
  PutTag(out, "WAVE");
  if (rf64) {
    PutTag(out, "ds64");
    AppendLittle(out, 28, 4);
    AppendLittle(out, riffSize, 8);
    AppendLittle(out, data, 8);
    AppendLittle(out, shape.TotalFrames(), 8);
    AppendLittle(out, 0, 4);  // no table of other chunk sizes
  }
  PutTag(out, "fmt ");
  AppendLittle(out, 16, 4);
  AppendLittle(out, 1, 2);  // PCM
  AppendLittle(out, static_cast<uint64_t>(shape.channels), 2);
  AppendLittle(out, shape.rate, 4);
  AppendLittle(out, uint64_t{shape.rate} * shape.FrameBytes(), 4);
  AppendLittle(out, shape.FrameBytes(), 2);
  AppendLittle(out, static_cast<uint64_t>(shape.bits), 2);
  out.insert(out.end(), info.begin(), info.end());
  PutTag(out, "data");
  AppendLittle(out, rf64 ? kUnknown : data, 4);
  return out;
}

class Wav : public ExportSink {
 public:
  Wav(platform::OutputFile& file, const ExportShape& shape) : file_(file), shape_(shape), held_(Header(shape)) {}

  bool WriteLoops(const uint8_t* image, size_t frames, uint64_t times) override {
    return WriteEachLoop(image, frames, times);
  }

  bool WriteFrames(const uint8_t* data, size_t frames) override {
    written_ += frames * shape_.FrameBytes();
    return Write(data, frames * shape_.FrameBytes());
  }

  bool Finish() override {
    static constexpr uint8_t kPad[1] = {0};
    return (written_ & 1) == 0 ? Write(kPad, 0) : Write(kPad, 1);
  }

  std::string Error() const override { return error_; }

 private:
  // The header waits for the first samples, to go out in the same write.
  bool Write(const uint8_t* data, size_t size) {
    if (!held_.empty()) {
      const size_t header = held_.size();
      held_.resize(header + size);
      if (size > 0) std::memcpy(held_.data() + header, data, size);
      data = held_.data();
      size = held_.size();
    }
    const bool ok = size == 0 || file_.Write(data, size);
    held_.clear();
    held_.shrink_to_fit();
    if (!ok) error_ = std::strerror(file_.Error());
    return ok;
  }

  platform::OutputFile& file_;
  const ExportShape shape_;
  std::vector<uint8_t> held_;  // the header, until the first write
  uint64_t written_ = 0;
  std::string error_;
};

}  // namespace

bool WavIsRf64(const ExportShape& shape) { return NeedsRf64(DataBytes(shape), InfoChunk(shape).size()); }

uint64_t WavFileBytes(const ExportShape& shape) {
  const uint64_t data = DataBytes(shape);
  return kRiffBytes + (WavIsRf64(shape) ? kDs64Bytes : 0) + kFormatBytes + InfoChunk(shape).size() + kDataHeadBytes +
         data + (data & 1);
}

std::unique_ptr<ExportSink> MakeWavSink(platform::OutputFile& file, const ExportShape& shape) {
  return std::make_unique<Wav>(file, shape);
}
