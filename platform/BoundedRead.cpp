/*
 * Reads a whole regular file into memory with a size cap, turning every failure into an errno plus
 * words through Fail. ReadBoundedFile opens without blocking and checks the kind and size with
 * fstat on the same descriptor. It then reads to end of file into a buffer that never grows past
 * limit + 1 bytes. Descriptor closes the file on every return path.
 */
#include "platform/BoundedRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Reached only for a mode that is neither a regular file nor a directory, so the fallback covers
// any other kind.
const char* KindOf(mode_t mode)
{
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// reason is the path, a colon and why, e.g. "a.txt: is a directory, not a file"; bytes stay empty.
BoundedRead Fail(const std::string& path, int error, const std::string& why)
{
    BoundedRead r;
    r.error = error;
    r.why = why;
    r.reason = path + ": " + why;
    return r;
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string SizeText(std::uint64_t bytes)
{
    constexpr std::uint64_t kKB = 1024;
    constexpr std::uint64_t kMB = kKB * 1024;
    // Exact megabytes are named as such at any size. Other sizes of 10 MB and up round to the
    // nearest megabyte, and from 1 KB they round to the nearest kilobyte: 1572864 bytes reads
    // "1536 KB" and 1536 bytes reads "2 KB".
    if (bytes >= kMB && bytes % kMB == 0)
        return std::to_string(bytes / kMB) + " MB";
    if (bytes >= 10 * kMB)
        return std::to_string((bytes + kMB / 2) / kMB) + " MB";
    if (bytes >= kKB)
        return std::to_string((bytes + kKB / 2) / kKB) + " KB";
    return std::to_string(bytes) + " bytes";
}

bool NothingAt(const std::string& path)
{
    if (path.empty())
        return true;
    struct stat st {};
    // lstat does not follow a final link, so a link to nothing counts as something; errno is read
    // only when lstat failed.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}

BoundedRead ReadBoundedFile(const std::string& path, std::size_t limit)
{
    if (path.empty())
        return Fail(path, ENOENT, std::strerror(ENOENT));
    // Non-blocking: opening a FIFO with no writer would otherwise wait for
    // one for ever. A symbolic link loop fails here with ELOOP.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int err = errno;
        return Fail(path, err, std::strerror(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        const int err = errno;
        return Fail(path, err, std::strerror(err));
    }
    if (S_ISDIR(st.st_mode))
        return Fail(path, EISDIR, "is a directory, not a file");
    if (!S_ISREG(st.st_mode))
        return Fail(path, ENODEV, std::string("is not a regular file (") + KindOf(st.st_mode) + ")");
    const auto tooLarge = [&] {
        return Fail(path, EFBIG, "is too large (more than " + SizeText(limit) + ")");
    };
    if (st.st_size < 0 || std::uint64_t(st.st_size) > limit)
        return tooLarge();

    BoundedRead r;
    // One byte more than allowed tells a file that grew past the limit.
    const std::size_t most = limit + 1;
    // Reported size plus one, so end of file is seen without growing: for limit 100 and a 40-byte
    // file the buffer holds 41, and the reads give 40, then 0.
    r.bytes.resize(std::min<std::size_t>(most, std::size_t(st.st_size) + 1));
    std::size_t have = 0;
    for (;;) {
        if (have == r.bytes.size()) {
            // A full buffer of limit + 1 bytes shows the file passed the limit; otherwise the
            // buffer grows by 65536 bytes, capped at that size.
            if (have >= most)
                return tooLarge();
            r.bytes.resize(std::min<std::size_t>(most, have + 65536));
        }
        const ssize_t n = ::read(fd.get(), r.bytes.data() + have, r.bytes.size() - have);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int err = errno;
            return Fail(path, err, std::strerror(err));
        }
        if (n == 0)
            break;
        have += std::size_t(n);
    }
    if (have > limit)
        return tooLarge();
    r.bytes.resize(have);
    return r;
}

}  // namespace platform
