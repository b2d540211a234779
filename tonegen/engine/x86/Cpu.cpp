#include "tonegen/engine/x86/Cpu.h"

Isa WidestX86Isa() {
  // The AVX-512 kernels use the byte and word instructions (AVX512BW).
  if (__builtin_cpu_supports("avx512bw")) return Isa::Avx512;
  if (__builtin_cpu_supports("avx2")) return Isa::Avx2;
  return Isa::Sse2;
}
