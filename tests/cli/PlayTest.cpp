// tonegen play as far as it goes without a sound device: the tool hands play
// over to its companion in its own folder, and a copy of the tool without
// the companion says so and fails, instead of running something else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

TEST(PlayTest, WithoutItsCompanionFailsWithStatusOne) {
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  const fs::path lonely = dir / "tonegen";
  fs::copy_file(TONEGEN_PATH, lonely);
  const tooltest::Result r = tooltest::Run(dir, {"play", "--duration", "10"}, lonely.string());
  fs::remove_all(dir);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.err.starts_with("tonegen: ")) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

}  // namespace
