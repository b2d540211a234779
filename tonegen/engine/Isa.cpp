// The processor's instruction sets, asked once, and the test override.
#include "tonegen/engine/Isa.h"

#include <atomic>
#include <cstdlib>

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

Isa Widest() {
  if (__builtin_cpu_supports("avx512bw")) return Isa::Avx512;
  if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
  return Isa::Sse2;
}

}  // namespace

const char* IsaName(Isa isa) {
  switch (isa) {
    case Isa::Portable: return "portable";
    case Isa::Sse2: return "SSE2";
    case Isa::Avx2: return "AVX2";
    default: return "AVX-512";
  }
}

bool IsaSupported(Isa isa) {
  static const Isa widest = Widest();
  return isa <= widest;
}

Isa ActiveIsa() {
  static const Isa widest = Widest();
  const int forced = g_override.load(std::memory_order_relaxed);
  return forced == kNoOverride ? widest : static_cast<Isa>(forced);
}

ScopedIsa::ScopedIsa(Isa isa) : saved_(g_override.load()) {
  // A kernel the processor cannot run would die of an illegal instruction.
  if (!IsaSupported(isa)) std::abort();
  g_override.store(static_cast<int>(isa));
}

ScopedIsa::~ScopedIsa() { g_override.store(saved_); }
