#pragma once
// The image block's memory, through the allocator that SetImageAllocator
// installed (AllocateImageBlock/free by default).
#include <cstddef>
#include <cstdint>

#include "tonegen/engine/Private.h"

uint8_t* AllocateImageMemory(size_t bytes);
// The default allocate: malloc, or large pages for large blocks; free()
// releases what it returns.
void* AllocateImageBlock(size_t bytes);
void ReleaseImageMemory(uint8_t* block);
