#include "export/Md5.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

constexpr uint32_t Rotate(uint32_t x, int n) { return x << n | x >> (32 - n); }

}  // namespace

// The four rounds, written out: a loop over the 64 steps, with its choice
// of function and word each step, is half as fast, and the FLAC export
// hashes every sample it writes.
#define MD5_STEP(f, a, b, c, d, word, sine, shift) \
  a += f(b, c, d) + (word) + (sine);               \
  a = Rotate(a, shift) + b;
#define MD5_F(x, y, z) (z ^ (x & (y ^ z)))
// G's two terms share no bit, so + is their |, and leaves the chain shorter.
#define MD5_G(x, y, z) ((x & z) + (y & ~z))
#define MD5_H(x, y, z) (x ^ y ^ z)
#define MD5_I(x, y, z) (y ^ (x | ~z))

void Md5::Block(const uint8_t* block) {
  uint32_t m[16];
  std::memcpy(m, block, sizeof m);  // x86-64: little-endian, as MD5 reads its words
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (int i = 0; i < 16; i += 4) {
    MD5_STEP(MD5_F, a, b, c, d, m[i], kSines[i], 7)
    MD5_STEP(MD5_F, d, a, b, c, m[i + 1], kSines[i + 1], 12)
    MD5_STEP(MD5_F, c, d, a, b, m[i + 2], kSines[i + 2], 17)
    MD5_STEP(MD5_F, b, c, d, a, m[i + 3], kSines[i + 3], 22)
  }
  for (int i = 16; i < 32; i += 4) {
    MD5_STEP(MD5_G, a, b, c, d, m[(5 * i + 1) & 15], kSines[i], 5)
    MD5_STEP(MD5_G, d, a, b, c, m[(5 * i + 6) & 15], kSines[i + 1], 9)
    MD5_STEP(MD5_G, c, d, a, b, m[(5 * i + 11) & 15], kSines[i + 2], 14)
    MD5_STEP(MD5_G, b, c, d, a, m[(5 * i + 16) & 15], kSines[i + 3], 20)
  }
  for (int i = 32; i < 48; i += 4) {
    MD5_STEP(MD5_H, a, b, c, d, m[(3 * i + 5) & 15], kSines[i], 4)
    MD5_STEP(MD5_H, d, a, b, c, m[(3 * i + 8) & 15], kSines[i + 1], 11)
    MD5_STEP(MD5_H, c, d, a, b, m[(3 * i + 11) & 15], kSines[i + 2], 16)
    MD5_STEP(MD5_H, b, c, d, a, m[(3 * i + 14) & 15], kSines[i + 3], 23)
  }
  for (int i = 48; i < 64; i += 4) {
    MD5_STEP(MD5_I, a, b, c, d, m[(7 * i) & 15], kSines[i], 6)
    MD5_STEP(MD5_I, d, a, b, c, m[(7 * i + 7) & 15], kSines[i + 1], 10)
    MD5_STEP(MD5_I, c, d, a, b, m[(7 * i + 14) & 15], kSines[i + 2], 15)
    MD5_STEP(MD5_I, b, c, d, a, m[(7 * i + 21) & 15], kSines[i + 3], 21)
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
}

void Md5::Update(const uint8_t* data, size_t size) {
  if (size == 0) return;  // `data` may then be null, which memcpy must not see
  bytes_ += size;
  if (buffered_ > 0) {
    const size_t take = std::min(size, 64 - buffered_);
    std::memcpy(buffer_ + buffered_, data, take);
    buffered_ += take;
    data += take;
    size -= take;
    if (buffered_ < 64) return;
    Block(buffer_);
    buffered_ = 0;
  }
  for (; size >= 64; data += 64, size -= 64) Block(data);
  std::memcpy(buffer_, data, size);
  buffered_ = size;
}

std::array<uint8_t, 16> Md5::Finish() {
  const uint64_t bits = bytes_ * 8;
  uint8_t tail[72] = {0x80};
  const size_t pad = (buffered_ < 56 ? 56 : 120) - buffered_;
  for (int i = 0; i < 8; ++i) tail[pad + static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
  Update(tail, pad + 8);
  std::array<uint8_t, 16> digest{};
  for (int i = 0; i < 16; ++i) digest[static_cast<size_t>(i)] = static_cast<uint8_t>(state_[i / 4] >> (8 * (i % 4)));
  return digest;
}
