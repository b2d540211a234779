// OutputFile as a stream: the old file stays whole until Commit, Abort
// leaves it (and nothing else) behind, a file written in place ends where
// the writing ended and is changed only once its room is there, and a
// temporary file a killed process left is removed by the next writer.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "platform/OutputFile.h"
#include "platform/testing/Confinement.h"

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

// Runs body in a child process; its result ("" when all held) comes back.
std::string InChild(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    const std::string failure = body();
    (void)!write(ends[1], failure.data(), failure.size());
    _exit(0);
  }
  close(ends[1]);
  const std::string report = confinement::ReadAll(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? report : "the child died: " + report;
}

// A header filled in once the rest is known: WriteAt leaves Write's offset
// (and so the file's end) where it was, in a replaced file and in place;
// a stream cannot take it, and that failure sticks.
TEST_F(OutputFileTest, WriteAtFillsInWithoutMovingTheEnd) {
  fs::create_hard_link(old, dir / "other.wav");
  for (const fs::path& target : {dir / "new.wav", old}) {
    OutputFile out = OutputFile::Open(target.string());
    ASSERT_TRUE(out.IsOpen()) << out.Error();
    EXPECT_TRUE(out.Write("size ?? of bytes", 16));
    EXPECT_TRUE(out.WriteAt(5, "16", 2));
    EXPECT_TRUE(out.Write("!", 1));
    EXPECT_TRUE(out.Commit());
    EXPECT_EQ(Read(target), "size 16 of bytes!");
  }
  EXPECT_EQ(Read(dir / "other.wav"), "size 16 of bytes!");  // written in place

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  OutputFile out = OutputFile::Open("/proc/self/fd/" + std::to_string(ends[1]));
  ASSERT_TRUE(out.IsOpen()) << out.Error();
  EXPECT_FALSE(out.WriteAt(0, "x", 1));
  EXPECT_EQ(out.Error(), ESPIPE);
  EXPECT_FALSE(out.Write("x", 1));
  EXPECT_FALSE(out.Commit());
  close(ends[0]);
  close(ends[1]);
}

// A positioned write past the file-size limit fails with EFBIG (no
// SIGXFSZ), and the old file stays as it was.
TEST_F(OutputFileTest, WriteAtBeyondTheSizeLimitKeepsTheOldFile) {
  const std::string failure = InChild([&]() -> std::string {
    const rlimit limit{4096, 4096};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return "no limit";
    OutputFile out = OutputFile::Open(old.string());
    if (!out.Write("new", 3)) return "no write";
    if (out.WriteAt(8192, "x", 1) || out.Error() != EFBIG) return std::string("not EFBIG: ") + std::strerror(out.Error());
    if (out.Commit()) return "committed";
    return "";
  });
  EXPECT_EQ(failure, "");
  EXPECT_EQ(Read(old), "the old file, longer than the new one");
  EXPECT_EQ(Entries(), std::set<std::string>{"old.wav"});
}

// Where the file system has no unnamed files, the temporary file has a
// name from the start: one a process killed while writing leaves is
// removed by the next file written in the folder, one still being written
// is not.
TEST_F(OutputFileTest, TheNextWriterRemovesWhatAKilledOneLeftButNotALiveOnesFile) {
  if (!confinement::CanFail()) GTEST_SKIP() << "needs seccomp filters (a file system without unnamed files)";
  const auto partials = [this] {
    std::set<std::string> names;
    for (const std::string& name : Entries())
      if (name.starts_with(".orvanta-partial-")) names.insert(name);
    return names;
  };
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t live = fork();
  ASSERT_GE(live, 0);
  if (live == 0) {
    if (!confinement::InstallFailures(confinement::Failing::kUnnamedFiles)) _exit(1);
    OutputFile writing = OutputFile::Open((dir / "live.wav").string());
    (void)!writing.Write("new", 3);
    (void)!write(ready[1], "r", 1);
    char c;
    (void)!read(go[0], &c, 1);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  const std::set<std::string> held = partials();
  ASSERT_EQ(held.size(), 1u) << "no named temporary file: is seccomp there?";

  EXPECT_EQ(InChild([this] {
              if (!confinement::InstallFailures(confinement::Failing::kUnnamedFiles)) return "no seccomp";
              OutputFile killed = OutputFile::Open(old.string());
              (void)!killed.Write("new", 3);
              _exit(0);  // no destructors, as after a kill
              return "";
            }),
            "");
  EXPECT_EQ(partials().size(), 2u) << "the killed writer's temporary file should be there";

  EXPECT_EQ(InChild([this] {
              if (!confinement::InstallFailures(confinement::Failing::kUnnamedFiles)) return std::string("no seccomp");
              OutputFile next = OutputFile::Open((dir / "next.wav").string());
              if (!next.Write("next", 4) || !next.Commit()) return std::string(std::strerror(next.Error()));
              return std::string();
            }),
            "");
  EXPECT_EQ(partials(), held) << "only the live writer's file stays";
  EXPECT_EQ(Read(old), "the old file, longer than the new one");
  EXPECT_EQ(Read(dir / "next.wav"), "next");
  (void)!write(go[1], "g", 1);
  int status = 0;
  waitpid(live, &status, 0);
  for (const int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
}

// A writable file in a folder that takes no new file is written into the
// temporary folder and copied over in place at Commit: only once its room
// is there, whether the file system reserves it (fallocate) or not (the
// part beyond the old end is then written first). A small private tmpfs
// is the full disk; the writer is nobody, whom the folder's bits stop.
TEST_F(OutputFileTest, InPlaceTheOldFileChangesOnlyOnceTheNewOneFits) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: a private tmpfs, and nobody to write";
  if (!confinement::CanFail()) GTEST_SKIP() << "needs seccomp filters (a file system without reservation)";
  const fs::path disk = dir / "disk", temporary = dir / "tmp";
  fs::create_directories(disk);
  fs::create_directories(temporary);
  fs::permissions(dir, fs::perms(0711));
  fs::permissions(temporary, fs::perms(01777));
  for (const bool reserving : {true, false}) {
    std::string skipped;
    const std::string failure = confinement::InPrivateWorld(
        disk.string(), [&] { return confinement::MountTmpfs(disk.string(), "64k"); },
        [&] {
          const fs::path locked = disk / "locked", target = locked / "tone.wav";
          fs::create_directory(locked);
          const std::string oldBytes(8192, 'o');
          std::ofstream(target) << oldBytes;
          if (chown(target.c_str(), 65534, 65534) != 0) return std::string("cannot give the file to nobody");
          fs::permissions(locked, fs::perms(0555));
          setenv("TMPDIR", temporary.c_str(), 1);
          if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) return std::string("not nobody");
          if (!reserving && !confinement::InstallFailures(confinement::Failing::kReservation))
            return std::string("no seccomp");
          // Too large for the disk, then smaller than the old file, then larger.
          for (const size_t size : {size_t{100000}, size_t{1000}, size_t{20000}}) {
            const std::string before = Read(target), bytes(size, static_cast<char>('a' + size % 26));
            OutputFile out = OutputFile::Open(target.string());
            if (out.kind() != OutputFile::Kind::kInPlace) return "not in place: " + std::string(std::strerror(out.Error()));
            const bool done = out.Write(bytes.data(), bytes.size()) && out.Commit();
            const bool fits = size < 60000;
            if (done != fits) return std::to_string(size) + " bytes: " + std::strerror(out.Error());
            if (!fits && out.Error() != ENOSPC) return std::string("not a full disk: ") + std::strerror(out.Error());
            if (Read(target) != (fits ? bytes : before)) return std::to_string(size) + " bytes: the file is wrong";
          }
          if (!fs::is_empty(temporary)) return std::string("a temporary file was left");
          return std::string();
        },
        skipped);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
    EXPECT_EQ(failure, "") << (reserving ? "reserving" : "without reservation");
  }
}

}  // namespace
