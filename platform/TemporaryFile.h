#pragma once
// The temporary files OutputFile writes into before a file is replaced.
//
// Where the file system has unnamed files (O_TMPFILE) a temporary file has
// no name until it is complete, so a process killed while writing leaves
// nothing. Elsewhere (FUSE file systems, some network ones) it is named
// ".orvanta-partial-" and twelve letters or digits, created exclusively and
// locked (flock) for as long as it is open: a later CreateTemporary in the
// same folder removes the ones no process holds any more, so what a killed
// process left lasts until the next file is written there.
#include <string>
#include <string_view>

#include <sys/types.h>

namespace platform {

// A new temporary file in the folder open as `folder`, for reading and
// writing, with `mode` (less the umask). `name` is its name in the folder,
// empty while it has none. -1 and errno on failure.
int CreateTemporary(int folder, mode_t mode, std::string& name);

// Gives the unnamed temporary file open as fd a name in folder (in `name`),
// so that it can be renamed over its target. false and errno.
bool NameTemporary(int fd, int folder, std::string& name);

// Whether name is one CreateTemporary or NameTemporary gives.
bool IsPartialName(std::string_view name);

// Removes the named temporary files in folder that no process holds: ours
// (same owner), regular, and free to lock.
void RemoveLeftovers(int folder);

}  // namespace platform
