// Every message that echoes a value shows it the same way, whatever option,
// file name or file line it came from: quoted, on one line, without a byte a
// terminal would act on, and of bounded length (component/ShownText.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "component/ShownText.h"
#include "tests/cli/ToolProcess.h"

namespace {

namespace fs = std::filesystem;

// Values no message may show raw: a line break and a colour escape, a long
// one, and a C1 control (a terminal's CSI) before long UTF-8 text.
const std::string kValues[] = {
    "1\n2\x1b[31mX",
    std::string(20000, '7'),
    "\xC2\x9B" "2J" + [] {
      std::string s;
      for (int i = 0; i < 60; ++i) s += "\xC3\xA9";  // é
      return s;
    }(),
};

// A command that echoes a value, and the value as it echoes it.
struct Echo {
  const char* name;
  std::vector<std::string> (*args)(const fs::path& dir, const std::string& value);
  std::string (*echoed)(const fs::path& dir, const std::string& value);
};

std::string Same(const fs::path&, const std::string& value) { return value; }
std::string InDir(const fs::path& dir, const std::string& value) { return (dir / value).string(); }

const Echo kEchoes[] = {
    {"StoreRate", [](const fs::path&, const std::string& v) { return std::vector<std::string>{"store", "--rate", v}; },
     Same},
    {"RenderFrequency",
     [](const fs::path& d, const std::string& v) {
       return std::vector<std::string>{"render", "-o", (d / "x.wav").string(), "--frequency", v};
     },
     Same},
    {"Partial", [](const fs::path&, const std::string& v) { return std::vector<std::string>{"store", "--partial", v}; },
     Same},
    {"ProgrammeWaveform",
     [](const fs::path&, const std::string& v) { return std::vector<std::string>{"programme", "--list", "--waveform", v}; },
     Same},
    {"ProgrammeFrom",
     [](const fs::path&, const std::string& v) { return std::vector<std::string>{"programme", "--list", "--from", v}; },
     Same},
    {"UnknownOption", [](const fs::path&, const std::string& v) { return std::vector<std::string>{"store", "--" + v}; },
     [](const fs::path&, const std::string& v) { return "--" + v; }},
    {"UnknownCommand", [](const fs::path&, const std::string& v) { return std::vector<std::string>{v}; }, Same},
    {"RenderFolderMissing",
     [](const fs::path& d, const std::string& v) {
       return std::vector<std::string>{"render", "-o", (d / v / "x.wav").string()};
     },
     [](const fs::path& d, const std::string& v) { return (d / v / "x.wav").string(); }},
    {"PresetMissing",
     [](const fs::path& d, const std::string& v) { return std::vector<std::string>{"store", "--load", (d / v).string()}; },
     InDir},
    {"ProgrammeFileMissing",
     [](const fs::path& d, const std::string& v) {
       return std::vector<std::string>{"programme", "--list", "--programme", (d / v).string()};
     },
     InDir},
    {"ProgrammeFileLine",
     [](const fs::path& d, const std::string& v) {
       std::string line = v;
       std::replace(line.begin(), line.end(), '\n', ' ');  // one line of the file
       tooltest::WriteText(d / "p.txt", "title: t\n" + line + "\n");
       return std::vector<std::string>{"programme", "--list", "--programme", (d / "p.txt").string()};
     },
     [](const fs::path&, const std::string& v) {
       std::string word = v.substr(0, v.find('\n'));  // the first word of the line is the one shown
       return word;
     }},
};

void PrintTo(const Echo& echo, std::ostream* out) { *out << echo.name; }

class MessagesTest : public testing::TestWithParam<Echo> {
 protected:
  void SetUp() override {
    dir = tooltest::MakeScratchFolder();
    ASSERT_FALSE(dir.empty());
  }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_P(MessagesTest, ShowTheValueQuotedEscapedAndCut) {
  for (const std::string& value : kValues) {
    const tooltest::Result r = tooltest::Run(dir, GetParam().args(dir, value));
    const std::string shown = component::ShownText(GetParam().echoed(dir, value));
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find(shown), std::string::npos) << r.err << "\nshould show " << shown;
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(std::none_of(r.err.begin(), r.err.end() - 1, [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    })) << r.err;
    EXPECT_EQ(r.err.find("\xC2\x9B"), std::string::npos) << r.err;
    EXPECT_LT(r.err.size(), 400u) << r.err.substr(0, 200);
  }
}

INSTANTIATE_TEST_SUITE_P(Echoes, MessagesTest, testing::ValuesIn(kEchoes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
