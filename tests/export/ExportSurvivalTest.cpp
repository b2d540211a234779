// What an export that fails leaves: every way it can fail (a stop, a kill, a
// full disk, a file-size limit, an I/O error) against every kind of target
// (a new file, an old file, one with a second hard link, one in a folder the
// user cannot write to, a symbolic link, a dangling link, a folder without
// unnamed temporary files, one on a FUSE file system). Each case records every file, link and folder
// in the scratch world byte for byte before the export and compares after:
// the old file must be exactly as it was and nothing may be left beside
// it, or, where only a kill can leave a temporary file (no unnamed files),
// the next export in that folder must remove it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/Confinement.h"
#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;
using confinement::Conditions;
using confinement::Failing;

enum class Failure { kStop, kKill, kFullDisk, kSizeLimit, kIoError };
enum class Target {
  kNewFile,
  kOldFile,
  kHardLinked,
  kUnwritableFolder,
  kSymbolicLink,
  kDanglingLink,
  kNoUnnamedFiles,  // a seccomp stand-in refuses O_TMPFILE
  kFuseFolder,      // the old file on an ext2 image mounted through fuse2fs
};

constexpr size_t kOldBytes = 64 * 1024;
constexpr const char* kSmallDisk = "1m";  // the old file fits, the export does not
constexpr long long kSmallImage = 1 << 20, kLargeImage = 256 << 20;
constexpr long long kSizeLimit = 1 << 20;
constexpr long long kWrittenBeforeStopping = 1 << 20;

struct Case {
  Failure failure;
  Target target;
};

std::string Name(Failure f) {
  constexpr const char* kNames[] = {"Stop", "Kill", "FullDisk", "SizeLimit", "IoError"};
  return kNames[static_cast<int>(f)];
}
std::string Name(Target t) {
  constexpr const char* kNames[] = {"NewFile",      "OldFile",      "HardLinked",     "UnwritableFolder",
                                    "SymbolicLink", "DanglingLink", "NoUnnamedFiles", "FuseFolder"};
  return kNames[static_cast<int>(t)];
}

std::string OldContent() {
  std::string bytes(kOldBytes, '\0');
  uint32_t x = 12345;
  for (char& b : bytes) {
    x = x * 1664525 + 1013904223;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

// Every entry under the folders, by path: its kind, mode, owner, links
// and content (a file's bytes, a link's target).
using Snapshot = std::map<std::string, std::string>;

Snapshot Take(const std::vector<fs::path>& folders) {
  Snapshot shot;
  for (const fs::path& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      struct stat st {};
      lstat(entry.path().c_str(), &st);
      std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + " " +
                         std::to_string(st.st_nlink) + " ";
      if (S_ISLNK(st.st_mode)) what += "-> " + fs::read_symlink(entry.path()).string();
      if (S_ISREG(st.st_mode)) what += tooltest::ReadText(entry.path());
      shot[entry.path().string()] = what;
    }
  }
  return shot;
}

// What differs between two snapshots, shortly.
std::string Difference(const Snapshot& before, const Snapshot& after) {
  std::string out;
  for (const auto& [path, what] : before) {
    const auto found = after.find(path);
    if (found == after.end())
      out += path + " is gone; ";
    else if (found->second != what)
      out += path + " changed (" + std::to_string(what.size()) + " -> " + std::to_string(found->second.size()) +
             " bytes of description); ";
  }
  for (const auto& [path, what] : after)
    if (before.find(path) == before.end()) out += path + " appeared; ";
  return out;
}

void PrintTo(const Case& c, std::ostream* out) { *out << Name(c.failure) << " " << Name(c.target); }

class ExportSurvivalTest : public testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    scratch = tooltest::MakeScratchFolder();
    ASSERT_FALSE(scratch.empty());
    world = scratch / "world";
    temporary = scratch / "tmp";
    fs::create_directories(world);
    fs::create_directories(temporary);
    // Another user (nobody, for a test run as root) must reach both, and
    // the tool: a copy of it and its companion, since the build folder may
    // be private (a checkout in root's home).
    fs::permissions(scratch, fs::perms(0711));
    fs::permissions(world, fs::perms(0755));
    fs::permissions(temporary, fs::perms(01777));
    const fs::path bin = scratch / "bin", built = fs::path(TONEGEN_PATH).parent_path();
    fs::create_directories(bin);
    fs::permissions(bin, fs::perms(0755));
    for (const char* program : {"tonegen", "tonegen-play"}) {
      fs::copy_file(built / program, bin / program);
      fs::permissions(bin / program, fs::perms(0755));
    }
    tool = (bin / "tonegen").string();
  }
  void TearDown() override {
    std::error_code ignored;
    fs::permissions(world / "locked", fs::perms(0755), ignored);
    fs::remove_all(scratch);
  }

  // Makes the target in world; returns the name to export to, and in
  // conditions what the tool needs to run against it.
  std::string Make(Target target, Conditions& conditions) {
    const std::string old = OldContent();
    switch (target) {
      case Target::kNewFile:
        return (world / "out.flac").string();
      case Target::kOldFile:
        tooltest::WriteText(world / "out.flac", old);
        return (world / "out.flac").string();
      case Target::kHardLinked:
        tooltest::WriteText(world / "out.flac", old);
        fs::create_hard_link(world / "out.flac", world / "link.flac");
        return (world / "out.flac").string();
      case Target::kUnwritableFolder: {
        const fs::path locked = world / "locked";
        fs::create_directory(locked);
        tooltest::WriteText(locked / "out.flac", old);
        if (geteuid() == 0) {
          // Root's permission bits would not stop it: nobody writes, into a
          // file of its own in root's folder.
          if (chown((locked / "out.flac").c_str(), 65534, 65534) != 0) return {};
          conditions.asNobody = true;
        }
        fs::permissions(locked, fs::perms(0555));
        return (locked / "out.flac").string();
      }
      case Target::kSymbolicLink:
        tooltest::WriteText(world / "real.flac", old);
        fs::create_symlink("real.flac", world / "out.flac");
        return (world / "out.flac").string();
      case Target::kDanglingLink:
        fs::create_symlink("made.flac", world / "out.flac");
        return (world / "out.flac").string();
      case Target::kNoUnnamedFiles:
        tooltest::WriteText(world / "out.flac", old);
        conditions.failing = Failing::kUnnamedFiles;
        return (world / "out.flac").string();
      case Target::kFuseFolder:
        tooltest::WriteText(world / "out.flac", old);
        return (world / "out.flac").string();
    }
    return {};
  }

  // The case, in whatever world it runs in: "" when everything held.
  std::string Run(const Case& c) {
    Conditions conditions;
    conditions.environment.push_back("TMPDIR=" + temporary.string());
    const std::string target = Make(c.target, conditions);
    if (target.empty()) return "cannot make the target";
    const std::vector<fs::path> folders{world, temporary};
    const Snapshot before = Take(folders);

    // A programme as long as the failure needs: long enough to be stopped
    // while it writes, or a few megabytes, beyond the disk and the limit.
    const bool stopping = c.failure == Failure::kStop || c.failure == Failure::kKill;
    if (c.failure == Failure::kSizeLimit) conditions.fileSizeLimit = kSizeLimit;
    if (c.failure == Failure::kIoError) conditions.failing = Failing::kWrites;
    const confinement::Started started = confinement::Start(
        tool, {"programme", "--minutes", stopping ? "60" : "0.05", "--export", target}, conditions);
    if (started.pid < 0) return "cannot start the tool";
    if (stopping) {
      if (!WroteSome(started.pid)) return "the tool ended, or wrote nothing, before it could be stopped";
      kill(started.pid, c.failure == Failure::kStop ? SIGTERM : SIGKILL);
    }
    const std::string err = confinement::ReadAll(started.errorOutput);
    int status = 0;
    waitpid(started.pid, &status, 0);
    std::string failures = Ending(c.failure, status, err);

    Snapshot after = Take(folders);
    const bool namedTemporaries = c.target == Target::kNoUnnamedFiles || c.target == Target::kFuseFolder;
    if (namedTemporaries && c.failure == Failure::kKill) {
      // The one thing a kill can leave: a named temporary file, which the
      // next export into the folder removes.
      if (after.size() != before.size() + 1) failures += "a kill without unnamed files left no temporary file; ";
      const std::string next = (world / "next.flac").string();
      const confinement::Started again =
          confinement::Start(tool, {"programme", "--minutes", "0.01", "--export", next}, conditions);
      const std::string againErr = confinement::ReadAll(again.errorOutput);
      waitpid(again.pid, &status, 0);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) failures += "the next export failed: " + againErr;
      after = Take(folders);
      after.erase(next);
    }
    return failures + Difference(before, after);
  }

  // Waits until the tool has written a good part of its temporary file
  // (within 30 s; an hour's export takes far longer).
  static bool WroteSome(pid_t pid) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    long long written = 0;
    while ((written = confinement::Written(pid)) >= 0 && written < kWrittenBeforeStopping &&
           std::chrono::steady_clock::now() < end)
      usleep(20000);
    return written >= kWrittenBeforeStopping;
  }

  static std::string Described(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "exit status " + std::to_string(WEXITSTATUS(status));
  }

  // Whether the tool ended as the failure should end it, saying why.
  static std::string Ending(Failure failure, int status, const std::string& err) {
    const auto exited = [&](const std::string& reason) -> std::string {
      if (WIFEXITED(status) && WEXITSTATUS(status) == 1 && err.find(": " + reason + "\n") != std::string::npos &&
          std::count(err.begin(), err.end(), '\n') == 1)
        return {};
      return "expected exit status 1 and \"" + reason + "\", got " + Described(status) + ": " + err;
    };
    switch (failure) {
      case Failure::kStop:
        if ((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 143))
          return err.empty() ? "" : "a stop said: " + err;
        return "not ended by the stop: " + Described(status) + ": " + err;
      case Failure::kKill:
        return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL ? "" : "not killed: " + Described(status) + ": " + err;
      case Failure::kFullDisk:
        return exited("No space left on device");
      case Failure::kSizeLimit:
        return exited("File too large");
      case Failure::kIoError:
        return exited("Input/output error");
    }
    return {};
  }

  fs::path scratch, world, temporary;
  std::string tool;  // the copy of the tool that runs
};

TEST_P(ExportSurvivalTest, LeavesTheOldFileByteForByteAndNothingElse) {
  const Case c = GetParam();
  if ((c.target == Target::kNoUnnamedFiles || c.failure == Failure::kIoError) && !confinement::CanFail())
    GTEST_SKIP() << "needs seccomp filters for the stand-ins";
  std::string failures;
  const bool full = c.failure == Failure::kFullDisk;
  if (c.target == Target::kFuseFolder || full) {
    const auto mount = [&] {
      if (c.target == Target::kFuseFolder)
        return confinement::MountFuseExt2((scratch / "fuse.img").string(), world.string(),
                                          full ? kSmallImage : kLargeImage);
      return confinement::MountTmpfs(world.string(), kSmallDisk);
    };
    std::string skipped;
    failures = confinement::InPrivateWorld(world.string(), mount, [&] { return Run(c); }, skipped);
    if (!skipped.empty()) GTEST_SKIP() << skipped;
  } else {
    failures = Run(c);
  }
  EXPECT_EQ(failures, "");
}

std::vector<Case> AllCases() {
  std::vector<Case> cases;
  for (const Failure f : {Failure::kStop, Failure::kKill, Failure::kFullDisk, Failure::kSizeLimit, Failure::kIoError})
    for (const Target t : {Target::kNewFile, Target::kOldFile, Target::kHardLinked, Target::kUnwritableFolder,
                           Target::kSymbolicLink, Target::kDanglingLink, Target::kNoUnnamedFiles, Target::kFuseFolder})
      cases.push_back({f, t});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportSurvivalTest, testing::ValuesIn(AllCases()),
                         [](const auto& info) { return Name(info.param.failure) + "_" + Name(info.param.target); });

}  // namespace
