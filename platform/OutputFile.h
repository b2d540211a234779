#pragma once
// Writing a file the way a program that saves should: the old file is
// either replaced whole or left as it was, what the user set on it is kept,
// and whatever is not a plain file is written to, never replaced.
//
//   OutputFile out = OutputFile::Open("tone.wav", bytes.size());
//   if (!out.Write(bytes.data(), bytes.size()) || !out.Commit())
//     std::fprintf(stderr, "cannot write: %s\n", std::strerror(out.Error()));
//
// A long stream is written the same way, in as many Write calls as it takes
// (or by writing Descriptor() directly, see below); Commit makes it the file.
//
// What Open does with each kind of name:
//
//   name                                  written
//   ------------------------------------  -------------------------------------
//   a new file                            into a temporary file in the same
//                                         folder, renamed to the name at
//                                         Commit; mode 0666 less the umask,
//                                         as open() would give
//   an existing regular file, or a        the same, renamed over the file; the
//   symbolic link to one                  old file's mode, and its owner and
//                                         group where the process may set
//                                         them, are kept. A link is followed
//                                         (its target is replaced, the link
//                                         stays), a dangling one creates its
//                                         target.
//   a regular file with other hard        in place, so that every name sees
//   links; a writable file in a folder    the new bytes (see "In place")
//   that takes no temporary file
//   a character or block device, FIFO,    opened and written directly; never
//   socket or terminal                    created, renamed over or removed (a
//                                         FIFO's open waits for its reader)
//   /dev/stdout, /dev/stderr, /dev/fd/N,  a copy of that descriptor of the
//   /proc/self/fd/N                       process, written where it stands
//   StandardOutput()                      a copy of descriptor 1
//
// The temporary file has no name until Commit (O_TMPFILE), so a process
// killed while writing leaves nothing; where the file system has no unnamed
// files it is ".tmpXXXXXX" from the start. An existing file that the
// process may not write is refused (EACCES), even where its folder would let
// it be replaced.
//
// Durability: a file that replaces an existing non-empty file is flushed to
// the disk (fsync) before the rename, and the folder after it, so that a
// crash leaves the old file or the new one. A new (or empty) file has nothing
// to lose and is not flushed: writing it costs what cp costs.
//
// In place: the file is overwritten from its start and, at Commit, cut at
// the descriptor's offset (the end of what Write wrote). When Open is given
// the size, a size beyond the process's file-size limit is refused and the
// disk space is reserved before a byte changes, so a full disk fails with
// the old file whole. A failure after the first byte (an I/O error, the
// process killed) leaves the file with part of the new bytes; an in-place
// file is flushed at Commit when it held anything.
//
// Failures: every call that can fail returns false and keeps the system's
// reason (an errno value) in Error(); the first failure sticks. Abort, or
// destroying an OutputFile that was not committed, removes the temporary
// file and leaves the old file as it was. Writing to a pipe or socket whose
// reader has gone fails with EPIPE instead of raising SIGPIPE (Write only: a
// caller that writes Descriptor() itself to a pipe must handle SIGPIPE).
//
// Writing Descriptor() directly (a library that takes a descriptor): leave
// its offset at the end of the data before Commit. Seekable() tells whether
// the target can be sought (a regular file) or is a stream.
//
// Not thread-safe: one OutputFile belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class OutputFile {
 public:
  // How the target is written (see the table above).
  enum class Kind { kNone, kReplace, kInPlace, kDirect };

  // Opens the file named path. sizeHint: the bytes that will be written,
  // when known (0: unknown). On failure the result is not open and Error()
  // says why; nothing was created or changed.
  static OutputFile Open(const std::string& path, uint64_t sizeHint = 0);
  // The process's standard output.
  static OutputFile StandardOutput();

  OutputFile() = default;
  OutputFile(OutputFile&& other) noexcept;
  OutputFile& operator=(OutputFile&& other) noexcept;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();  // Abort unless committed

  bool IsOpen() const { return fd_ >= 0; }
  Kind kind() const { return kind_; }
  int Descriptor() const { return fd_; }
  bool Seekable() const;

  // Writes all size bytes, resuming after short writes and interruptions.
  bool Write(const void* data, size_t size);
  // Makes what was written the file (see the table); the OutputFile is
  // closed afterwards, whatever the result.
  bool Commit();
  // Gives up: removes the temporary file, closes.
  void Abort();

  int Error() const { return error_; }

 private:
  bool Fail(int error);
  void Close();

  Kind kind_ = Kind::kNone;
  int fd_ = -1;
  int error_ = 0;
  // kReplace: the folder, the temporary file's name in it (empty while it
  // has none) and the name it gets. kReplace and kInPlace: whether an
  // existing non-empty file is being replaced (it is flushed then).
  int folder_ = -1;
  bool folderSyncable_ = false;
  std::string temporary_, final_;
  bool replacesData_ = false;
  int64_t oldSize_ = 0;  // kInPlace: the length it had
  // A dangling link's target, created empty at Open to learn where it lives:
  // removed again by Abort (identified by device and inode).
  std::string created_;
  uint64_t createdDevice_ = 0, createdInode_ = 0;
  bool guardPipe_ = false;  // direct targets: turn SIGPIPE into EPIPE

  friend class OutputFileOpener;
};

}  // namespace platform
