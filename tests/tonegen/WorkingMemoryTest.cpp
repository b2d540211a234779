// A build that cannot get its working memory (beyond the image itself)
// fails like one that cannot get the image: false, no image, no exception.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tonegen/ToneGen.h"

namespace {
std::atomic<bool> g_failNew{false};
}  // namespace

// While armed, every allocation of this test program fails. (GCC takes the
// replacements' malloc and free for a mismatched pair.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_failNew.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { ::operator delete(block); }

namespace {

TEST(WorkingMemoryTest, NoMemoryForThePassesIsAFailedBuildWithNoImage) {
  TToneGen g(nullptr);
  g.SetFrequency(440);
  g.SetDuration(50);
  g.SetAMLevel(tgAMLevel1);
  g.SetAMAmplitude(30);  // a second pass: its own table and scratch
  ASSERT_TRUE(g.Prepare());
  g.SetFrequency(441);
  g_failNew = true;
  const bool built = g.Prepare();
  g_failNew = false;
  EXPECT_FALSE(built);
  EXPECT_EQ(g.GetDataBuffer(), nullptr);
  EXPECT_EQ(g.DataBufferSize(), 0);
  EXPECT_TRUE(g.WaveStale());
  EXPECT_TRUE(g.Prepare()) << "builds again once there is memory";
}

}  // namespace
