#pragma once
// The image block's memory, through the allocator that SetImageAllocator
// installed (malloc/free by default). Internal to the tone generator.
#include <cstddef>
#include <cstdint>

uint8_t* AllocateImageMemory(size_t bytes);
void ReleaseImageMemory(uint8_t* block);
