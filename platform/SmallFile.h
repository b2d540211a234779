#pragma once
// Reading a small text file whole, or standard input for "-": a preset
// (the tool's --load) or a programme file (the tool's --programme, the
// window program's FILE).
#include <cstddef>
#include <string>

// Appends the file's bytes to `text`, reading past `limit` by at most one
// chunk, so that a longer file shows as text.size() > limit without being
// read whole. Returns 0, or the errno of the failure (EISDIR for a folder).
int ReadSmallFile(const std::string& path, size_t limit, std::string& text);
