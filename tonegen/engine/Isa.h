#pragma once
// The instruction sets the engine has kernels for, and the one point that
// chooses among them: the widest the processor runs, unless a test names
// another so that every kernel is held against the same images.
//
//   Portable  plain C++, no vector intrinsics
//   Sse2      SSE2, part of every x86-64
//   Avx2      AVX2 (the envelope's 16-bit mono kernels start here)
//   Avx512    AVX-512 with byte and word instructions (AVX512BW)
#include <cstdint>

#include "tonegen/engine/Private.h"

enum class Isa : uint8_t { Portable, Sse2, Avx2, Avx512 };

inline constexpr Isa kEveryIsa[] = {Isa::Portable, Isa::Sse2, Isa::Avx2, Isa::Avx512};

const char* IsaName(Isa isa);
// Whether this processor runs the instructions.
bool IsaSupported(Isa isa);
// What the kernels use: the widest supported, or the one a ScopedIsa names.
Isa ActiveIsa();

// Makes the kernels use `isa` while it lives; for tests. Only for an
// instruction set the processor runs (IsaSupported), and on the thread
// that builds the images.
class ScopedIsa {
 public:
  explicit ScopedIsa(Isa isa);
  ~ScopedIsa();
  ScopedIsa(const ScopedIsa&) = delete;
  ScopedIsa& operator=(const ScopedIsa&) = delete;

 private:
  int saved_;
};
