// Reading a whole file the program was told to read, safely: only a regular
// file, never more than a limit the caller sets, and never waiting for a
// writer (a FIFO or a device put where a file is expected is refused, not
// opened for a blocking read). Std and POSIX only, so that lanpost can use it.
#pragma once

#include "platform/Api.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct BoundedRead {
    // 0 when `bytes` holds the whole file; else an errno value: the system's
    // own, or ENODEV (not a regular file), EISDIR (a folder), EFBIG (above
    // the limit).
    int error = 0;
    // The reason in words, naming the file, e.g.
    // "/tmp/x.kq3: not a regular file (a FIFO)". Empty when error is 0.
    std::string reason;
    // The same without the file's name, e.g. "is not a regular file (a FIFO)".
    std::string why;
    std::vector<std::uint8_t> bytes;

    bool Ok() const { return error == 0; }
};

// Reads the file at `path` whole. A file larger than `limit` bytes is
// refused; at most limit + 1 bytes are ever read, so a file that grows while
// it is read, or a special file that claims a small size, stays bounded.
PLATFORM_API BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit);

// True when the system says there is nothing at `path` (ENOENT), not even a
// link to nothing; an empty path is nothing. A name it refuses for another
// reason (longer than it takes, a folder that cannot be searched) is not
// "nothing": reading it gives the reason.
PLATFORM_API bool NothingAt(const std::string& path);

// The words for a size in bytes: "512 bytes", "3 KB", "20 MB".
PLATFORM_API std::string SizeText(std::uint64_t bytes);

}  // namespace platform
