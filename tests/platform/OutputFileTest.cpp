// OutputFile as a stream: the old file stays whole until Commit, Abort
// leaves it (and nothing else) behind, and a file written in place ends
// where the writing ended.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/OutputFile.h"

namespace {

namespace fs = std::filesystem;
using platform::OutputFile;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "output-file-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    old = dir / "old.wav";
    std::ofstream(old) << "the old file, longer than the new one";
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
  }

  fs::path dir, old;
};

TEST_F(OutputFileTest, TheOldFileStaysWholeUntilCommit) {
  OutputFile out = OutputFile::Open(old.string());
  ASSERT_TRUE(out.IsOpen()) << out.Error();
  EXPECT_EQ(out.kind(), OutputFile::Kind::kReplace);
  EXPECT_TRUE(out.Seekable());
  EXPECT_TRUE(out.Write("new ", 4));
  EXPECT_TRUE(out.Write("bytes", 5));
  EXPECT_EQ(Read(old), "the old file, longer than the new one");
  EXPECT_TRUE(out.Commit());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(Read(old), "new bytes");
  EXPECT_EQ(Entries(), std::set<std::string>{"old.wav"});
}

TEST_F(OutputFileTest, AbortLeavesWhatWasThere) {
  {
    OutputFile replacing = OutputFile::Open(old.string());
    OutputFile creating = OutputFile::Open((dir / "new.wav").string());
    ASSERT_TRUE(replacing.IsOpen() && creating.IsOpen());
    EXPECT_TRUE(replacing.Write("new", 3));
    EXPECT_TRUE(creating.Write("new", 3));
    replacing.Abort();
    EXPECT_FALSE(replacing.Commit());
    // creating goes out of scope without Commit
  }
  EXPECT_EQ(Read(old), "the old file, longer than the new one");
  EXPECT_EQ(Entries(), std::set<std::string>{"old.wav"});
}

TEST_F(OutputFileTest, AProcessKilledWhileWritingLeavesNothing) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    OutputFile replacing = OutputFile::Open(old.string());
    OutputFile creating = OutputFile::Open((dir / "new.wav").string());
    (void)!replacing.Write("new", 3);
    (void)!creating.Write("new", 3);
    _exit(0);  // no destructors, as after a kill
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(Read(old), "the old file, longer than the new one");
  EXPECT_EQ(Entries(), std::set<std::string>{"old.wav"});
}

// A hard-linked file is written in place; Commit cuts it at the offset the
// writing reached, whether through Write or the descriptor itself.
TEST_F(OutputFileTest, InPlaceEndsWhereTheWritingEnded) {
  fs::create_hard_link(old, dir / "other.wav");
  OutputFile out = OutputFile::Open(old.string(), 9);
  ASSERT_TRUE(out.IsOpen()) << out.Error();
  EXPECT_EQ(out.kind(), OutputFile::Kind::kInPlace);
  EXPECT_TRUE(out.Write("new ", 4));
  EXPECT_EQ(write(out.Descriptor(), "bytes", 5), 5);
  EXPECT_TRUE(out.Commit());
  EXPECT_EQ(Read(old), "new bytes");
  EXPECT_EQ(Read(dir / "other.wav"), "new bytes");
}

TEST_F(OutputFileTest, APipeIsAStream) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OutputFile out = OutputFile::Open("/proc/self/fd/" + std::to_string(ends[1]));
  ASSERT_TRUE(out.IsOpen()) << out.Error();
  EXPECT_EQ(out.kind(), OutputFile::Kind::kDirect);
  EXPECT_FALSE(out.Seekable());
  close(ends[0]);
  EXPECT_FALSE(out.Write("bytes", 5));
  EXPECT_EQ(out.Error(), EPIPE);  // and no SIGPIPE, or the test would have died
  EXPECT_FALSE(out.Commit());
  close(ends[1]);
}

}  // namespace
