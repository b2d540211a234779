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
// Every file target is written into a temporary file first (see
// TemporaryFile.h), and only Commit touches the target, once the whole new
// content is there: a stop, a kill, a full disk, a file-size limit or an
// I/O error while writing leaves the old file as it was (or no file).
//
//   name                                  written
//   ------------------------------------  -------------------------------------
//   a new file, or a dangling symbolic    into a temporary file in the same
//   link (which is followed: the file it  folder, which Commit gives the name;
//   names is made, the link stays)        mode 0666 less the umask
//   an existing regular file, or a        the same, renamed over the file; the
//   symbolic link to one                  old file's permission bits, and its
//                                         owner and group where the process
//                                         may set them, are kept (set-user,
//                                         set-group and sticky bits are not).
//                                         A link is followed: its target is
//                                         replaced, the link stays.
//   a regular file with other hard        into a temporary file in the same
//   links; a writable file in a folder    folder, or in the temporary folder
//   that takes no temporary file          ($TMPDIR, else /tmp) where that
//                                         folder takes none; Commit copies it
//                                         over the old file, in place, so that
//                                         every name sees the new bytes (see
//                                         "In place")
//   a character or block device, FIFO,    opened and written directly; never
//   socket or terminal                    created, renamed over or removed (a
//                                         FIFO's open waits for its reader)
//   /dev/stdout, /dev/stderr, /dev/fd/N,  a copy of that descriptor of the
//   /proc/self/fd/N                       process, written where it stands
//   StandardOutput()                      a copy of descriptor 1
//
// An existing file that the process may not write is refused (EACCES),
// even where its folder would let it be replaced. A size given to Open
// beyond the process's file-size limit is refused (EFBIG) before anything is
// made. Write reports a limit as EFBIG, never dies of SIGXFSZ.
//
// Durability: a file that replaces an existing non-empty file is flushed to
// the disk (fsync) before the rename, and the folder after it, so that a
// crash leaves the old file or the new one. A new (or empty) file has nothing
// to lose and is not flushed: writing it costs what cp costs.
//
// In place: Commit first makes sure the new content fits (the file-size
// limit; the disk space, reserved with fallocate, or where the file system
// cannot reserve, by writing the part beyond the old file's end first),
// then, with the process's signals held back, copies the rest over the old
// bytes, cuts the file at the new length and flushes it. A failure before
// the copy leaves the old file whole; only a kill (SIGKILL), a crash or an
// I/O error during that last copy can leave it part old, part new.
//
// Failures: every call that can fail returns false and keeps the system's
// reason (an errno value) in Error(); the first failure sticks. Abort, or
// destroying an OutputFile that was not committed, removes the temporary
// file and leaves the old file as it was. Writing to a pipe or socket whose
// reader has gone fails with EPIPE instead of raising SIGPIPE (Write only: a
// caller that writes Descriptor() itself to a pipe must handle SIGPIPE, and
// SIGXFSZ for a file).
//
// Writing Descriptor() directly (a library that takes a descriptor): leave
// its offset at the end of the data before Commit. Seekable() tells whether
// the target can be sought (a file: the temporary one) or is a stream.
//
// Not thread-safe: one OutputFile belongs to one thread at a time.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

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
  // The same at `offset` from the start, leaving the offset of Write where
  // it was: a header filled in once the rest is known. Only for a target
  // that Seekable() says can be sought (else ESPIPE). The data still ends
  // where Write's offset stands at Commit (see Descriptor() above).
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // Makes what was written the file (see the table); the OutputFile is
  // closed afterwards, whatever the result.
  bool Commit();
  // Gives up: removes the temporary file, closes.
  void Abort();

  int Error() const { return error_; }

 private:
  bool Fail(int error);
  bool WriteFrom(off_t at, const void* data, size_t size);
  bool CommitReplace();
  bool CommitInPlace();
  void Close();

  Kind kind_ = Kind::kNone;
  int fd_ = -1;  // the temporary file, or a direct target
  int error_ = 0;
  // kReplace and kInPlace: the temporary file's folder, its name there
  // (empty while it has none) and whether an existing non-empty file is
  // being replaced (it is flushed then). kReplace: the name it gets, and
  // whether a file of that name was there at Open (else it is linked to the
  // name, never renamed over one).
  int folder_ = -1;
  bool folderSyncable_ = false;
  std::string temporary_, final_;
  bool replacesData_ = false;
  bool existed_ = false;
  // kInPlace: the old file, open for writing, and the length it had.
  int target_ = -1;
  int64_t oldSize_ = 0;
  bool guardPipe_ = false;  // direct targets: turn SIGPIPE into EPIPE

  friend class OutputFileOpener;
};

}  // namespace platform
