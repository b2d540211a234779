// Export of the image to a .wav file: the bytes as last built, written
// where each kind of target sends them, and no loss of an existing file
// when writing fails.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/tonegen/ImageSamples.h"
#include "tonegen/ToneGen.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a new, empty folder of its own, so a test can compare the whole listing with an
// exact set and notice a stray file. target is only a path inside it; no file exists there until a
// test or the export creates one.
class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "export-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so dir may be taken from pattern
    // only after this call has succeeded.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    target = (dir / "tone.wav").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  // Lists one level only, so the contents of a subfolder need a second call. No argument means the
  // test's own folder; the set makes the result independent of the order in which the directory is
  // read.
  std::set<std::string> Entries(const fs::path& folder = {}) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.empty() ? dir : folder)) names.insert(e.path().filename().string());
    return names;
  }
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // The stream is a temporary: the file is truncated, written and closed by the end of the
  // statement, so the next line already sees the whole text.
  static void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
  std::vector<uint8_t> AsBytes(const std::string& text) { return {text.begin(), text.end()}; }

  fs::path dir;
  std::string target;
};

TEST_F(ExportTest, WithoutAnImageNothingIsWritten) {
  TToneGen g(nullptr);
  EXPECT_FALSE(g.ExportFile(target));
  EXPECT_TRUE(Entries().empty());
}

TEST_F(ExportTest, WritesTheDefaultImageByteForByte) {
  // The mode of a new file depends on the process-wide umask. With 022 the usual 0666 becomes the
  // 0644 expected below, whatever mask the test was started with.
  const mode_t oldMask = umask(022);
  TToneGen g(nullptr);
  g.Play();
  EXPECT_TRUE(g.ExportFile(target));
  umask(oldMask);
  const std::vector<uint8_t> file = ReadFile(target);
  // The size counts the whole buffer, including the 32 zero bytes at its end, which are exported
  // like the rest.
  ASSERT_EQ(file.size(), 19276u);
  EXPECT_EQ(file, Image(g));
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 32, file.end()), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(Entries(), std::set<std::string>{"tone.wav"}) << "no temporary file is left";
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary new file's mode";
}

TEST_F(ExportTest, ReplacesAnExistingFileWithTheImageAsLastBuilt) {
  // Longer than the image, so old bytes left behind the new ones would make the comparison fail.
  WriteFile(target, std::string(100000, 'x'));
  TToneGen g(nullptr);
  g.SetResolution(tg8Bit);
  ASSERT_TRUE(g.Prepare());
  // Copied before the frequency changes, so the file is compared with the image as it was built.
  const std::vector<uint8_t> built = Image(g);
  g.SetFrequency(1000);  // stale now, but export never rebuilds
  EXPECT_TRUE(g.ExportFile(target));
  EXPECT_EQ(ReadFile(target), built);
}

TEST_F(ExportTest, UnwritableTargetsFailWithTheReasonAndLeaveTheFolderAsItWas) {
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  fs::create_directory(dir / "folder");
  WriteFile((dir / "folder" / "inside").string(), "kept");
  // Taken after the folder is made, so each failed export must bring the listing back to exactly
  // this set.
  const std::set<std::string> before = Entries();
  // Each name is paired with the errno it must give. A trailing slash asks for a folder: ENOENT
  // where none exists, EISDIR where one does. The last row uses the regular file "inside" as a
  // folder, hence ENOTDIR.
  const std::pair<std::string, int> cases[] = {
      {"", ENOENT},
      {(dir / "missing" / "tone.wav").string(), ENOENT},
      {(dir / "missing").string() + "/", ENOENT},
      {(dir / "folder").string(), EISDIR},
      {(dir / "folder").string() + "/", EISDIR},
      {(dir / "folder" / "inside" / "tone.wav").string(), ENOTDIR},
  };
  for (const auto& [name, error] : cases) {
    // Cleared for each case, so a value left by the previous one cannot pass for this one's
    // reason.
    errno = 0;
    EXPECT_FALSE(g.ExportFile(name)) << "'" << name << "'";
    EXPECT_EQ(errno, error) << "'" << name << "': " << std::strerror(errno);
    EXPECT_EQ(Entries(), before) << "'" << name << "'";
  }
  EXPECT_EQ(ReadFile((dir / "folder" / "inside").string()), AsBytes("kept"));
  EXPECT_EQ(Entries(dir / "folder"), std::set<std::string>{"inside"});

  // A full device (made here, as root) says so and stays a device.
  const fs::path full = dir / "full";
  // Where the device node cannot be made, this part is passed over and the test does not fail.
  if (mknod(full.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0) {
    errno = 0;
    EXPECT_FALSE(g.ExportFile(full.string()));
    EXPECT_EQ(errno, ENOSPC) << std::strerror(errno);
    EXPECT_TRUE(fs::is_character_file(full));
  }
}

// What each kind of target ends as. Every case exports the same image; the
// bytes must come out where the target sends them, the target must keep
// its kind, and no temporary file may be left.
struct Made {
  std::string name = {};             // what ExportFile is given
  // Called once, after the export. It returns a descriptor that the test reads to the end and then
  // closes.
  std::function<int()> reader = {};  // where the bytes come out, when not in a file of that name
  bool readable = true;              // false: the bytes go nowhere to be read (a device)
};
// make() prepares the target before the export and check() looks at it once the bytes have been
// read. The two share nothing but the folder, so check() finds its files again by name.
struct TargetCase {
  const char* name;
  std::function<Made(const fs::path& dir)> make;   // an empty name: not possible here (skipped)
  std::function<std::string(const fs::path& dir)> check;  // "" or what is wrong
};

// lstat does not follow a link, so this is the mode of the name itself. If the call fails the mode
// stays 0, which matches none of the kinds or permissions tested for.
mode_t ModeOf(const fs::path& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st.st_mode;
}

// Results can be joined with +: the sum is empty only when every part holds.
std::string Expect(bool holds, const std::string& what) { return holds ? "" : what; }

const TargetCase kTargets[] = {
    {"NewFile", [](const fs::path& d) { return Made{(d / "new.wav").string()}; },
     [](const fs::path& d) { return Expect((ModeOf(d / "new.wav") & 07777) == 0644, "mode is not 0644"); }},
    {"ExistingFileKeepsModeAndOwner",
     [](const fs::path& d) {
       std::ofstream(d / "old.wav") << "the old file";
       chmod((d / "old.wav").c_str(), 0640);
       if (geteuid() == 0) (void)!chown((d / "old.wav").c_str(), 65534, 65534);  // nobody's
       return Made{(d / "old.wav").string()};
     },
     [](const fs::path& d) {
       struct stat st {};
       stat((d / "old.wav").c_str(), &st);
       const uid_t owner = geteuid() == 0 ? 65534 : geteuid();
       return Expect((st.st_mode & 07777) == 0640, "mode is not 0640") + Expect(st.st_uid == owner, " owner lost");
     }},
    // New content takes no set-user, set-group or sticky bit from the old
    // (as cp and install do), whether the file is replaced or, with a
    // second hard link, written in place.
    {"ReplacedFileDropsSetUserAndSetGroupBits",
     [](const fs::path& d) {
       std::ofstream(d / "old.wav") << "the old file";
       if (geteuid() == 0) (void)!chown((d / "old.wav").c_str(), 65534, 65534);
       chmod((d / "old.wav").c_str(), 07755);
       return Made{(d / "old.wav").string()};
     },
     [](const fs::path& d) { return Expect((ModeOf(d / "old.wav") & 07777) == 0755, "mode is not 0755"); }},
    {"InPlaceFileDropsSetUserAndSetGroupBits",
     [](const fs::path& d) {
       std::ofstream(d / "one.wav") << "the old file";
       fs::create_hard_link(d / "one.wav", d / "two.wav");
       chmod((d / "one.wav").c_str(), 06750);
       return Made{(d / "one.wav").string()};
     },
     [](const fs::path& d) { return Expect((ModeOf(d / "two.wav") & 07777) == 0750, "mode is not 0750"); }},
    {"SymbolicLinkIsFollowedAndStays",
     [](const fs::path& d) {
       std::ofstream(d / "target.wav") << "the old file";
       fs::create_symlink("target.wav", d / "link.wav");
       return Made{(d / "link.wav").string()};
     },
     [](const fs::path& d) {
       return Expect(fs::is_symlink(d / "link.wav") && fs::read_symlink(d / "link.wav") == "target.wav",
                     "the link was replaced");
     }},
    {"DanglingLinkCreatesItsTarget",
     [](const fs::path& d) {
       fs::create_symlink("made.wav", d / "link.wav");
       return Made{(d / "link.wav").string()};
     },
     [](const fs::path& d) {
       return Expect(fs::is_symlink(d / "link.wav") && fs::is_regular_file(d / "made.wav"), "no link to a new file");
     }},
    {"HardLinksAllSeeTheNewBytes",
     [](const fs::path& d) {
       std::ofstream(d / "one.wav") << "the old file";
       fs::create_hard_link(d / "one.wav", d / "two.wav");
       return Made{(d / "one.wav").string()};
     },
     [](const fs::path& d) {
       return Expect(fs::equivalent(d / "one.wav", d / "two.wav"), "the hard link was broken");
     }},
    {"LongestName", [](const fs::path& d) { return Made{(d / (std::string(251, 'n') + ".wav")).string()}; },
     [](const fs::path&) { return std::string(); }},
    {"FifoWithAReader",
     [](const fs::path& d) {
       mkfifo((d / "fifo").c_str(), 0600);
       const int reader = open((d / "fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
       return Made{(d / "fifo").string(), [reader] { return reader; }};
     },
     [](const fs::path& d) { return Expect(S_ISFIFO(ModeOf(d / "fifo")), "not a FIFO any more"); }},
    {"SocketWithAListener",
     [](const fs::path& d) {
       const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
       sockaddr_un address{};
       address.sun_family = AF_UNIX;
       const std::string path = (d / "socket").string();
       if (path.size() >= sizeof address.sun_path) return Made{};
       path.copy(address.sun_path, path.size());
       bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
       listen(listener, 1);
       return Made{path, [listener] {
                     const int peer = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                     close(listener);
                     return peer;
                   }};
     },
     [](const fs::path& d) { return Expect(S_ISSOCK(ModeOf(d / "socket")), "not a socket any more"); }},
    {"CharacterDevice",
     [](const fs::path& d) {
       // The null device, made here: the machine's own /dev is never a test target.
       if (mknod((d / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return Made{};
       return Made{(d / "null").string(), nullptr, false};
     },
     [](const fs::path& d) {
       struct stat st {};
       lstat((d / "null").c_str(), &st);
       return Expect(S_ISCHR(st.st_mode) && st.st_rdev == makedev(1, 3), "not the device any more");
     }},
    {"DescriptorByName",
     [](const fs::path&) {
       int ends[2];
       if (pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return Made{};
       return Made{"/dev/fd/" + std::to_string(ends[1]), [ends] {
                     close(ends[1]);
                     return ends[0];
                   }};
     },
     [](const fs::path&) { return std::string(); }},
};

class ExportTargetTest : public ExportTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ExportTargetTest, WritesTheImageWhereTheTargetSendsIt) {
  const mode_t oldMask = umask(022);
  const Made made = GetParam().make(dir);
  umask(oldMask);
  if (made.name.empty()) GTEST_SKIP() << "cannot make this target here (needs root for a device node)";
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  // Not an ASSERT: after a failure the reader below must still run and close its descriptors.
  EXPECT_TRUE(g.ExportFile(made.name)) << std::strerror(errno);
  std::vector<uint8_t> written;
  if (made.reader) {
    const int fd = made.reader();
    uint8_t chunk[4096];
    // Stops at the end of the data or at an error, which includes a non-blocking descriptor with
    // nothing left to give.
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) written.insert(written.end(), chunk, chunk + n);
    close(fd);
  } else if (made.readable) {
    written = ReadFile(made.name);
  }
  if (made.readable) {
    // Compared inside EXPECT_TRUE so that a failure prints a size, not two vectors of thousands of
    // bytes.
    EXPECT_TRUE(written == Image(g)) << written.size() << " bytes came out";
  }
  EXPECT_EQ(GetParam().check(dir), "");
  for (const std::string& name : Entries()) EXPECT_FALSE(name.starts_with(".tmp")) << "left behind: " << name;
}

INSTANTIATE_TEST_SUITE_P(Targets, ExportTargetTest, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs body as a user other than the file's owner (nobody, when the test
// runs as root: root's permission bits would not stop it) in a child
// process; body returns "" when every check holds.
std::string AsOrdinaryUser(const std::function<std::string()>& body) {
  int ends[2];
  if (pipe(ends) != 0) return "no pipe";
  // The child gets a copy of the process's memory, so body can use a generator and an image
  // prepared before the call.
  const pid_t child = fork();
  if (child == 0) {
    close(ends[0]);
    std::string failure;
    // The order matters: once setuid has given up root, the groups could no longer be changed.
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
      failure = std::string("cannot become nobody: ") + std::strerror(errno);
    else
      failure = body();
    (void)!write(ends[1], failure.data(), failure.size());
    // _exit leaves without destructors or exit handlers, so the child neither removes the test's
    // folder nor reports as a second test run.
    _exit(0);
  }
  // As long as the parent held a write end too, the read loop below would never see the end of the
  // pipe.
  close(ends[1]);
  std::string report;
  char chunk[256];
  for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) report.append(chunk, static_cast<size_t>(n));
  close(ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? report : "the child died";
}

// A folder that takes no new file and its files: a writable file there is
// written in place; a new one, or a file the user may not write, is refused.
TEST_F(ExportTest, ReadOnlyFolderWritesAWritableFileInPlace) {
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  const fs::path folder = dir / "locked";
  fs::create_directory(folder);
  WriteFile((folder / "writable.wav").string(), "the old file, longer than nothing");
  WriteFile((folder / "readonly.wav").string(), "keep me");
  chmod((folder / "readonly.wav").c_str(), 0444);
  if (geteuid() == 0) {
    // The empty name stands for the folder itself. Root hands all three to the user the child
    // becomes, so the owner's permission bits decide there.
    for (const char* name : {"", "writable.wav", "readonly.wav"}) (void)!chown((folder / name).c_str(), 65534, 65534);
  }
  // Only now, with its files in place: an ordinary user could not create them in a folder of mode
  // 0555.
  chmod(folder.c_str(), 0555);
  // mkdtemp makes the folder 0700; the execute bit for others lets the child pass through to
  // "locked".
  chmod(dir.c_str(), 0711);
  const std::vector<uint8_t> image = Image(g);
  const std::string failure = AsOrdinaryUser([&] {
    const fs::path writable = folder / "writable.wav";
    struct stat before {}, after {};
    stat(writable.c_str(), &before);
    if (!g.ExportFile(writable.string())) return std::string("in place: ") + std::strerror(errno);
    stat(writable.c_str(), &after);
    // A file replaced by renaming would have another inode number; writing in place keeps it.
    if (after.st_ino != before.st_ino) return std::string("the file was replaced, not written in place");
    if (ReadFile(writable.string()) != image) return std::string("in place: not the image");
    errno = 0;
    if (g.ExportFile((folder / "new.wav").string()) || errno != EACCES)
      return std::string("a new file: ") + std::strerror(errno);
    errno = 0;
    if (g.ExportFile((folder / "readonly.wav").string()) || errno != EACCES)
      return std::string("a read-only file: ") + std::strerror(errno);
    return std::string();
  });
  // Without write permission on the folder, an ordinary user's TearDown could not delete the files
  // in it.
  chmod(folder.c_str(), 0755);
  EXPECT_EQ(failure, "");
  EXPECT_EQ(ReadFile((folder / "readonly.wav").string()), AsBytes("keep me"));
  EXPECT_EQ(Entries(folder), (std::set<std::string>{"readonly.wav", "writable.wav"}));
}

TEST_F(ExportTest, ShortWriteKeepsTheOldFileAndRemovesTheTemporary) {
  WriteFile(target, "the old file");
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  // A child process may write no more than 1000 bytes to any file; it does
  // not ignore SIGXFSZ, which ExportFile must not die of.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(g.ExportFile(target) ? 1 : errno == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "ExportFile reported success (1) or not EFBIG (2)";
  EXPECT_EQ(ReadFile(target), AsBytes("the old file"));
  EXPECT_EQ(Entries(), std::set<std::string>{"tone.wav"});
}

}  // namespace
