// The real ShellExecuteA backend, against a stand-in xdg-open on PATH that
// writes the arguments it was started with, one per line.
#include "platform/shell.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

struct ShellFixture : ::testing::Test {
  ShellFixture() {
    dir = fs::temp_directory_path() / ("orvanta-shell-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path script = dir / "xdg-open";
    // Each start is logged first (its first argument, a line per start),
    // then its arguments are written whole.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" << (dir / "starts").string()
                          << "\"\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << (dir / "args.tmp").string()
                          << "\"\nmv \"" << (dir / "args.tmp").string() << "\" \"" << (dir / "args").string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    const char* path = std::getenv("PATH");
    oldPath = path != nullptr ? path : "";
    ::setenv("PATH", (dir.string() + ":" + oldPath).c_str(), 1);
  }
  ~ShellFixture() override {
    ::setenv("PATH", oldPath.c_str(), 1);
    fs::remove_all(dir);
  }
  // What the stand-in wrote, once it has run (up to five seconds).
  std::string Arguments() {
    for (int i = 0; i < 500 && !fs::exists(dir / "args"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::stringstream text;
    text << std::ifstream(dir / "args").rdbuf();
    return text.str();
  }
  // Every start's first argument, in order.
  std::string Starts() {
    std::stringstream text;
    text << std::ifstream(dir / "starts").rdbuf();
    return text.str();
  }
  fs::path dir;
  std::string oldPath;
};

TEST_F(ShellFixture, StartsXdgOpenWithTheAddressAsItsOneArgument) {
  // Characters a shell would act on reach xdg-open unchanged.
  const char* address = "https://www.example.org/a?b=$(touch%20x);c=`id`&d='e'|f";
  // ShellExecuteA signals success by a value above 32, so the returned handle is compared as a
  // number.
  const uintptr_t result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", address, nullptr, nullptr, SW_HIDE));
  EXPECT_GT(result, 32u);
  EXPECT_EQ(Arguments(), std::string(address) + "\n");
  EXPECT_FALSE(fs::exists("x"));
}

TEST_F(ShellFixture, RefusesAnythingThatIsNotAWebAddress) {
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "--help", "/usr/bin/xterm",
                           "http://", "https:///path", "http://example.org/a b", "ftp://example.org/",
                           "http://example.org/\n-x", ""};
  for (const char* file : refused) {
    const uintptr_t result = reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", file, nullptr, nullptr, 0));
    EXPECT_LE(result, 32u) << file;
  }
  EXPECT_LE(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", nullptr, nullptr, nullptr, 0)), 32u);
  EXPECT_LE(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "print", "https://example.org/", nullptr, nullptr, 0)), 32u);
  // Upper-case schemes are still web addresses. Once this start has been
  // logged, any start of the refused ones, forked before it, would be too.
  EXPECT_GT(reinterpret_cast<uintptr_t>(ShellExecuteA(nullptr, "open", "HTTP://example.org/", nullptr, nullptr, 0)), 32u);
  EXPECT_EQ(Arguments(), "HTTP://example.org/\n");
  EXPECT_EQ(Starts(), "HTTP://example.org/\n");  // xdg-open ran for it alone
}

// What a click on a link meets when no browser starts: a launcher that
// is missing, cannot be run, or ends in failure is a failed request; one
// that is still running (a browser in the foreground) is success.
TEST_F(ShellFixture, ALauncherThatFindsNoBrowserIsAFailure) {
  struct Case {
    const char* name;
    const char* script;  // nullptr: no xdg-open on PATH at all
    bool handedOn;
  };
  const Case cases[] = {
      {"no xdg-open", nullptr, false},
      {"no browser found", "#!/bin/sh\nexit 3\n", false},
      {"the browser failed", "#!/bin/sh\necho 'no method available' >&2\nexit 4\n", false},
      {"cannot be run", "#!/nonexistent/interpreter\n", false},
      {"killed", "#!/bin/sh\nkill -9 $$\n", false},
      {"opened", "#!/bin/sh\nexit 0\n", true},
      {"a browser still running", "#!/bin/sh\nexec /bin/sleep 2 </dev/null >/dev/null 2>&1\n", true},
  };
  for (const Case& c : cases) {
    const fs::path only = dir / c.name;
    fs::create_directories(only);
    if (c.script != nullptr) {
      std::ofstream(only / "xdg-open") << c.script;
      fs::permissions(only / "xdg-open", fs::perms::owner_all);
    }
    ::setenv("PATH", only.c_str(), 1);
    const auto result = reinterpret_cast<uintptr_t>(
        ShellExecuteA(nullptr, "open", "https://www.example.org/", nullptr, nullptr, SW_HIDE));
    EXPECT_EQ(result > 32, c.handedOn) << c.name << ": " << result;
  }
}

}  // namespace
