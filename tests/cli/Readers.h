#pragma once
// Other projects' readers of audio files (ffmpeg, sox, flac, libsndfile's
// sndfile-info, mediainfo, ...), run as a user runs them: through the
// shell, in a scratch folder. Their Debian packages are in
// scripts/packages.txt; a test that finds one missing skips and names it.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "tests/cli/ToolProcess.h"

namespace readers {

// `text` as one word of a shell command.
inline std::string Quote(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The tools of `tools` that are not on the PATH, for a skip's reason.
inline std::string Missing(std::initializer_list<const char*> tools) {
  std::string missing;
  for (const char* tool : tools)
    if (std::system(("command -v " + Quote(tool) + " >/dev/null 2>&1").c_str()) != 0)
      missing += (missing.empty() ? "" : ", ") + std::string(tool);
  return missing;
}

// Runs `command` with /bin/sh in `scratch`; TONEGEN in it stands for the tool.
inline tooltest::Result Shell(const std::filesystem::path& scratch, std::string command) {
  for (size_t at = command.find("TONEGEN"); at != std::string::npos; at = command.find("TONEGEN", at))
    command.replace(at, 7, Quote(TONEGEN_PATH));
  return tooltest::Run(scratch, {"-c", "cd " + Quote(scratch.string()) + " && " + command}, "/bin/sh");
}

}  // namespace readers
