// Export of the image to a .wav file: the bytes as last built, and no loss
// of an existing file when writing fails.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/tonegen/ImageSamples.h"
#include "tonegen/ToneGen.h"

namespace {

namespace fs = std::filesystem;

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "export-test-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    target = (dir / "tone.wav").string();
  }
  void TearDown() override { fs::remove_all(dir); }

  std::set<std::string> Entries(const fs::path& folder = {}) const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder.empty() ? dir : folder)) names.insert(e.path().filename().string());
    return names;
  }
  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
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
  const mode_t oldMask = umask(022);
  TToneGen g(nullptr);
  g.Play();
  EXPECT_TRUE(g.ExportFile(target));
  umask(oldMask);
  const std::vector<uint8_t> file = ReadFile(target);
  ASSERT_EQ(file.size(), 19276u);
  EXPECT_EQ(file, Image(g));
  EXPECT_EQ(std::vector<uint8_t>(file.end() - 32, file.end()), std::vector<uint8_t>(32, 0));
  EXPECT_EQ(Entries(), std::set<std::string>{"tone.wav"}) << "no temporary file is left";
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "an ordinary new file's mode";
}

TEST_F(ExportTest, ReplacesAnExistingFileWithTheImageAsLastBuilt) {
  WriteFile(target, std::string(100000, 'x'));
  TToneGen g(nullptr);
  g.SetResolution(tg8Bit);
  ASSERT_TRUE(g.Prepare());
  const std::vector<uint8_t> built = Image(g);
  g.SetFrequency(1000);  // stale now, but export never rebuilds
  EXPECT_TRUE(g.ExportFile(target));
  EXPECT_EQ(ReadFile(target), built);
}

TEST_F(ExportTest, UnwritableTargetsFailAndLeaveTheFolderAsItWas) {
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  fs::create_directory(dir / "folder");
  WriteFile((dir / "folder" / "inside").string(), "kept");
  const std::set<std::string> before = Entries();
  const std::string cases[] = {
      "",
      (dir / "missing" / "tone.wav").string(),
      (dir / "folder").string(),
      (dir / "folder").string() + "/",
  };
  for (const std::string& name : cases) {
    EXPECT_FALSE(g.ExportFile(name)) << "'" << name << "'";
    EXPECT_EQ(Entries(), before) << "'" << name << "'";
  }
  EXPECT_EQ(ReadFile((dir / "folder" / "inside").string()), AsBytes("kept"));
  EXPECT_EQ(Entries(dir / "folder"), std::set<std::string>{"inside"});
}

TEST_F(ExportTest, ShortWriteKeepsTheOldFileAndRemovesTheTemporary) {
  WriteFile(target, "the old file");
  TToneGen g(nullptr);
  ASSERT_TRUE(g.Prepare());
  // A child process may write no more than 1000 bytes to any file.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(g.ExportFile(target) ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "ExportFile reported success";
  EXPECT_EQ(ReadFile(target), AsBytes("the old file"));
  EXPECT_EQ(Entries(), std::set<std::string>{"tone.wav"});
}

}  // namespace
