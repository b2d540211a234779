// ExportFile on file systems that refuse the write: a read-only folder and a
// full one, for a file replaced whole and one written in place. Each case runs in a child process with a private mount namespace,
// so its small tmpfs is invisible to the rest of the machine and disappears
// with the child, whatever happens. Root's permission bits would not stop the
// write; a read-only mount does. The existing file must come through intact
// and no temporary file may be left.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tonegen/ToneGen.h"

namespace {

namespace fs = std::filesystem;

constexpr int kNoMountNamespace = 77;

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string Entries(const fs::path& folder) {
  std::string names;
  for (const auto& e : fs::directory_iterator(folder)) names += e.path().filename().string() + " ";
  return names;
}

class ExportFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "export-fault-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs body in a child with a tmpfs of the given options mounted on dir.
  // The body returns "" when every check holds, else what went wrong.
  void InPrivateTmpfs(const std::string& options, const std::function<std::string()>& body) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
          mount("tmpfs", dir.c_str(), "tmpfs", 0, options.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        (void)!write(pipeEnds[1], why.data(), why.size());
        _exit(kNoMountNamespace);
      }
      const std::string failure = body();
      (void)!write(pipeEnds[1], failure.data(), failure.size());
      _exit(0);
    }
    close(pipeEnds[1]);
    std::string report;
    char chunk[256];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child died: " << report;
    if (WEXITSTATUS(status) == kNoMountNamespace) {
      GTEST_SKIP() << "needs a private mount namespace and tmpfs (root with CAP_SYS_ADMIN): " << report;
    }
    EXPECT_EQ(report, "");
  }

  fs::path dir;
};

// Writes the old file (with a second name when linked, so that it is
// written in place), lets prepare() turn the folder hostile, then exports;
// the export must fail with the reason given.
std::string ExportOverOldFile(const fs::path& folder, const std::function<bool()>& prepare, int reason,
                              bool linked = false) {
  TToneGen g(nullptr);
  if (!g.Prepare()) return "no image to export";
  const fs::path target = folder / "tone.wav";
  std::ofstream(target) << "the old file";
  if (linked) fs::create_hard_link(target, folder / "link.wav");
  if (!prepare()) return std::string("could not set the case up: ") + std::strerror(errno);
  errno = 0;
  if (g.ExportFile(target.string())) return "ExportFile reported success";
  if (errno != reason) return std::string("the reason given: ") + std::strerror(errno);
  if (ReadText(target) != "the old file")
    return "the old file changed: " + std::to_string(ReadText(target).size()) + " bytes now";
  const std::string entries = linked ? "link.wav tone.wav " : "tone.wav ";
  if (Entries(folder) != entries) return "the folder holds: " + Entries(folder);
  return "";
}

// Each way a folder refuses the new file: the export fails with the
// system's reason and the old file stays as it was.
TEST_F(ExportFaultTest, AFailedExportKeepsTheOldFile) {
  const struct {
    const char* name;
    const char* tmpfs;
    bool readOnly;  // the folder turned read-only once the old file is in it
    int reason;
    bool linked;  // a second name: the file is written in place
  } kCases[] = {
      {"read-only folder", "size=1m", true, EROFS, false},
      // Two pages: the old file fits, the default image (19276 bytes) does not.
      {"full file system", "size=8k", false, ENOSPC, false},
      // Written in place, the space is asked for before the first byte changes.
      {"full file system, written in place", "size=8k", false, ENOSPC, true},
  };
  const fs::path folder = dir;
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    InPrivateTmpfs(c.tmpfs, [&folder, &c] {
      return ExportOverOldFile(
          folder,
          [&] {
            return !c.readOnly ||
                   mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, c.tmpfs) == 0;
          },
          c.reason, c.linked);
    });
    if (IsSkipped()) return;
  }
}

TEST_F(ExportFaultTest, FullFileSystemWithoutAnOldFileLeavesNothing) {
  const fs::path folder = dir;
  InPrivateTmpfs("size=8k", [folder] {
    TToneGen g(nullptr);
    if (!g.Prepare()) return std::string("no image to export");
    if (g.ExportFile((folder / "tone.wav").string())) return std::string("ExportFile reported success");
    if (!fs::is_empty(folder)) return "the folder holds: " + Entries(folder);
    return std::string();
  });
}

}  // namespace
