// The bytes of a few exports and renders, by their SHA-256: a change to how
// the samples, the headers or the tags are made shows here row by row, and
// a change that means to alter a file says which rows it alters. WAV and
// FLAC only: the lossy encoders' bytes are their libraries' (and, for Opus,
// the processor's: libopus picks its code by the instructions it finds).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/Readers.h"
#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

TEST(ExportBytesTest, TheSameSettingsWriteTheSameBytesAsBefore) {
  const struct {
    const char* row;
    std::vector<std::string> args;  // OUT: the file
    const char* sha256;
  } kRows[] = {
      {"export wav 96000 16 mono square",
       {"programme", "--from", "18", "-m", "0.0617", "-w", "square", "--export", "OUT.wav"},
       "76a6f5efaf8417dfc1b53c6df052ff6b3410fdc2ae3e265bb31b53c30befef00"},
      {"export wav 44100 8 stereo sine",
       {"programme", "--from", "18", "-m", "0.0617", "-r", "44100", "-b", "8", "-c", "2", "-w", "sine", "--export",
        "OUT.wav"},
       "2d4d800ac3404da3b1eed5c10425c13bb5c9392c07b92df4469bf0558f6755ad"},
      {"export flac 96000 16 mono square",
       {"programme", "--from", "18", "-m", "0.0617", "-w", "square", "--export", "OUT.flac"},
       "f2ddd6b0a0cb8ca0dc58c1a6b4e21471bac64eebfb7c54f5adeb8fc16ef9f712"},
      {"export flac 44100 8 stereo sine",
       {"programme", "--from", "18", "-m", "0.0617", "-r", "44100", "-b", "8", "-c", "2", "-w", "sine", "--export",
        "OUT.flac"},
       "1d0b77387a1e77a9930af8901823b48ca6620481cc4a4b602575b8aaf81a7999"},
      {"render wav 44100 16 stereo, a half frame",
       {"render", "-o", "OUT.wav", "-f", "9918", "-d", "1001", "-r", "44100", "-c", "2"},
       "4b42067317c0235f6f1bf9faf515acf883a4575a031ad91022615adb24a51c37"},
      {"render --image 44100 16 stereo",
       {"render", "-o", "OUT.wav", "-f", "9918", "-d", "1001", "-r", "44100", "-c", "2", "--image"},
       "a7ba97e686dce48b1d24ee2b2fe5c6e941d97620b5f2ed2fd2d2289bee77a113"},
      {"render wav 96000 8 mono, an odd count",
       {"render", "-o", "OUT.wav", "-f", "440", "-d", "15", "-b", "8"},
       "a2a8a8b69a0d602ba83fdf3a6a3564f9d4f095b6b2c8f9069448803a44037e67"},
  };
  if (const std::string missing = readers::Missing({"sha256sum"}); !missing.empty())
    GTEST_SKIP() << "not installed: " << missing;
  const fs::path dir = tooltest::MakeScratchFolder();
  ASSERT_FALSE(dir.empty());
  for (const auto& row : kRows) {
    SCOPED_TRACE(row.row);
    std::vector<std::string> args = row.args;
    std::string file;
    for (std::string& a : args)
      if (a.starts_with("OUT")) a = file = (dir / ("x" + a.substr(3))).string();
    ASSERT_EQ(tooltest::Run(dir, args).status, 0);
    const tooltest::Result sum = readers::Shell(dir, "sha256sum " + readers::Quote(file));
    EXPECT_EQ(sum.out.substr(0, 64), row.sha256);
    fs::remove(file);
  }
  fs::remove_all(dir);
}

}  // namespace
