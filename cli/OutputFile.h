#pragma once
// The file an export writes, as ExportFile writes its .wav: a regular file
// (new, or one it replaces) is written as a temporary file in the same
// folder, flushed to the disk and renamed over it only once complete, so a
// failure leaves nothing behind and the old file as it was. A device or a
// FIFO is written directly.
#include <string>

class OutputFile {
 public:
  OutputFile() = default;
  ~OutputFile();  // not committed: closes and removes the temporary file
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Opens the file; on failure returns why.
  std::string Open(const std::string& path);
  int Fd() const { return fd_; }
  // Puts the file in place; on failure returns why (and removes it).
  std::string Commit();

 private:
  void Discard();

  std::string path_;
  std::string temporary_;  // empty when written directly
  int fd_ = -1;
};
