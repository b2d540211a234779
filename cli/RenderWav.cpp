#include "cli/RenderWav.h"

#include <algorithm>
#include <cstring>

#include "platform/LittleEndian.h"

namespace {

constexpr size_t kHeaderBytes = 44;

}  // namespace

std::vector<uint8_t> WavFromImage(const uint8_t* image, size_t size) {
  if (size < kHeaderBytes) return {};
  const size_t frameBytes = std::max<uint64_t>(1, platform::ReadLittle(image + 32, 2));  // the block align
  const size_t held = size - kHeaderBytes;
  const size_t imageData = std::min<size_t>(platform::ReadLittle(image + 40, 4), held);
  size_t frames = (imageData + frameBytes - 1) / frameBytes;
  if ((frames * frameBytes) & 1) ++frames;  // 8-bit mono: one more frame of the spare bytes' silence
  frames = std::min(frames, held / frameBytes);
  const size_t data = frames * frameBytes, pad = data & 1;
  std::vector<uint8_t> out(kHeaderBytes + data + pad, 0);
  std::memcpy(out.data(), image, kHeaderBytes);
  platform::PutLittle(out.data() + 4, static_cast<uint32_t>(36 + data + pad), 4);
  platform::PutLittle(out.data() + 40, static_cast<uint32_t>(data), 4);
  std::memcpy(out.data() + kHeaderBytes, image + kHeaderBytes, data);
  return out;
}
