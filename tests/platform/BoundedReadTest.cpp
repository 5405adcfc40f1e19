/*
 * Runs ReadBoundedFile on files that could block, loop or be huge, and on exact-size and missing
 * files. Each call must return within a second. It must give either its bytes with error 0, or no
 * bytes with an errno value and a reason that starts with the path. Each test uses its own
 * TempDir, which is removed on exit.
 */
#include "platform/BoundedRead.h"

#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

using platform::ReadBoundedFile;

namespace {

// mkdtemp puts a unique name in place of XXXXXX in the writable array and creates the directory;
// the destructor removes the directory with rm -rf.
struct TempDir {
    std::string path;
    TempDir()
    {
        char name[] = "/tmp/boundedreadXXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
};

// 64 * 1024, the limit that the "more than 64 KB" reason names.
constexpr std::size_t kLimit = 64 * 1024;

TEST(BoundedRead, EveryHostileFileIsRefusedOrReadAtOnce)
{
    TempDir dir;
    // The size given is one byte over the limit, so the oversize file must be refused.
    const auto files = testsupport::MakeHostileFiles(dir.path, kLimit + 1);
    testsupport::FifoWatchdog watchdog({dir.path + "/fifo"}, std::chrono::seconds(2));
    struct Expected {
        int error;
        std::string reasonPart;
    };
    // Error 0 means a plain read, and its reason is not checked; an empty reasonPart is always
    // found, so the loop case checks only its errno value.
    const std::map<std::string, Expected> expected{
        {"fifo", {ENODEV, "not a regular file (a FIFO)"}},
        {"folder", {EISDIR, "is a directory"}},
        {"devzero", {ENODEV, "character device"}},
        {"loop", {ELOOP, ""}},
        {"oversize", {EFBIG, "too large (more than 64 KB)"}},
        {"random", {0, ""}},
        {"empty", {0, ""}},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.name);
        const auto started = std::chrono::steady_clock::now();
        const auto read = ReadBoundedFile(file.path, kLimit);
        // The one-second bound shows that no read blocked on the FIFO or kept reading the endless
        // device.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
        // at() throws for any name not in the map, so each made file needs an entry.
        const Expected& want = expected.at(file.name);
        EXPECT_EQ(read.error, want.error) << read.reason;
        if (want.error != 0) {
            EXPECT_TRUE(read.bytes.empty());
            // rfind with position 0 returns 0 only when the reason begins with "path: ".
            EXPECT_EQ(read.reason.rfind(file.path + ": ", 0), 0u) << read.reason;
            EXPECT_NE(read.reason.find(want.reasonPart), std::string::npos) << read.reason;
        }
    }
    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(ReadBoundedFile(dir.path + "/random", kLimit).bytes.size(), 4096u);
}

TEST(BoundedRead, AFileOfExactlyTheLimitIsReadWhole)
{
    TempDir dir;
    const std::string path = dir.path + "/exact";
    std::ofstream(path) << std::string(kLimit, 'x');
    const auto read = ReadBoundedFile(path, kLimit);
    ASSERT_TRUE(read.Ok()) << read.reason;
    EXPECT_EQ(read.bytes.size(), kLimit);
    // Equal to the limit is read whole; the same file against a limit one smaller is refused with
    // EFBIG.
    EXPECT_EQ(ReadBoundedFile(path, kLimit - 1).error, EFBIG);
}

TEST(BoundedRead, AMissingFileGivesTheSystemsReason)
{
    const auto read = ReadBoundedFile("/nonexistent/file.kq3", kLimit);
    EXPECT_EQ(read.error, ENOENT);
    // The reason is the path, a colon and the system's text for ENOENT.
    EXPECT_EQ(read.reason, "/nonexistent/file.kq3: No such file or directory");
}

}  // namespace
