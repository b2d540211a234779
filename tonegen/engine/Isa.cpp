// The instruction set the kernels use: the processor's widest, asked once,
// or the one a test names.
#include "tonegen/engine/Isa.h"

#include <atomic>
#include <cstdlib>

#include "tonegen/engine/x86/Cpu.h"

namespace {

constexpr int kNoOverride = -1;
std::atomic<int> g_override{kNoOverride};

Isa Widest() {
  static const Isa widest = WidestX86Isa();
  return widest;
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

bool IsaSupported(Isa isa) { return isa <= Widest(); }

Isa ActiveIsa() {
  const int forced = g_override.load(std::memory_order_relaxed);
  return forced == kNoOverride ? Widest() : static_cast<Isa>(forced);
}

ScopedIsa::ScopedIsa(Isa isa) : saved_(g_override.load()) {
  // A kernel the processor cannot run would die of an illegal instruction.
  if (!IsaSupported(isa)) std::abort();
  g_override.store(static_cast<int>(isa));
}

ScopedIsa::~ScopedIsa() { g_override.store(saved_); }
