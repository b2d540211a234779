/*
 * Fills path.tmp first and renames it over path only after the stream has reported success.
 */
#include "packaging/docgen/WriteFile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

bool WriteFile(const std::string& path, const std::string& text) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    // Flushing brings out a late error, such as a full disk, before the stream is tested.
    out.flush();
    if (!out) {
      std::fprintf(stderr, "cannot write %s\n", temporary.c_str());
      return false;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::fprintf(stderr, "cannot rename %s to %s: %s\n", temporary.c_str(), path.c_str(), error.message().c_str());
    return false;
  }
  return true;
}
