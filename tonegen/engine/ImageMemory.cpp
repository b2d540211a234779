// The default allocation of image blocks.
#include "tonegen/engine/ImageMemory.h"

#include <cstdlib>

#include <sys/mman.h>

void* AllocateImageBlock(size_t bytes) {
  // Large images (stereo or long tones, up to 12.6 MB) ask for 2 MB pages:
  // a fresh block is otherwise faulted in 4 KB at a time as the synthesis
  // first writes it, which costs more than the synthesis itself. The block
  // stays one that free() releases; the advice is only a hint.
  constexpr size_t kLargePage = size_t{2} << 20;
  if (bytes < kLargePage) return std::malloc(bytes);
  const size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
  void* block = std::aligned_alloc(kLargePage, rounded);
  if (block != nullptr) madvise(block, rounded, MADV_HUGEPAGE);
  return block;
}
