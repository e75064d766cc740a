// The one way files are read: a whole file within a limit, a file's first
// bytes, and the calls to the file services each makes.
#include "textio/file_read.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "base_fixtures.h"
#include "test_support.h"
#include "textio/file_services.h"

namespace zel {
namespace {

using test::TempFolder;
using test::writeFile;

std::string bytesOf(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(WholeFile, ReadsAFileWithinItsLimitAndStopsPastIt) {
    struct {
        const char* what;
        std::size_t size, limit;
        std::size_t kept;  // bytes read
        bool tooLarge;
    } cases[] = {
        {"empty", 0, 100, 0, false},
        {"within", 1000, 1000, 1000, false},
        {"three reads", 150000, 1u << 20, 150000, false},
        // Whole 64 KiB reads are kept while they stay within the limit.
        {"past the limit", 200000, 150000, 131072, true},
        {"one byte past", 1001, 1000, 0, true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeFile(folder / "f", bytesOf(c.size));
        WholeFile whole = readWholeFile(folder / "f", c.limit);
        EXPECT_EQ(whole.error, 0) << c.what;
        EXPECT_FALSE(whole.notOpened) << c.what;
        EXPECT_EQ(whole.tooLarge, c.tooLarge) << c.what;
        EXPECT_EQ(whole.bytes, bytesOf(c.size).substr(0, c.kept)) << c.what;
    }
}

TEST(WholeFile, GivesTheReasonItCouldNotBeOpenedOrRead) {
    TempFolder folder;
    WholeFile missing = readWholeFile(folder / "none", 100);
    EXPECT_TRUE(missing.notOpened);
    EXPECT_EQ(missing.error, ENOENT);
    WholeFile aFolder = readWholeFile(folder.path, 100);  // opened, but no read of it works
    EXPECT_FALSE(aFolder.notOpened);
    EXPECT_EQ(aFolder.error, EISDIR);
}

TEST(FileHead, GivesTheFirstBytesOrTheReason) {
    TempFolder folder;
    writeFile(folder / "f", bytesOf(5000));
    FileHead head = readFileHead(folder / "f", 4096);
    EXPECT_TRUE(head.opened);
    EXPECT_EQ(head.error, 0);
    EXPECT_EQ(head.bytes, bytesOf(4096));
    EXPECT_EQ(readFileHead(folder / "f", 20000).bytes, bytesOf(5000));
    FileHead missing = readFileHead(folder / "none", 32);
    EXPECT_FALSE(missing.opened);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_TRUE(missing.bytes.empty());
    FileHead aFolder = readFileHead(folder.path, 32);
    EXPECT_TRUE(aFolder.opened);
    EXPECT_EQ(aFolder.error, EISDIR);
}

// The calls made: one open, reads until the end (each broken off once by a
// signal and made again, each giving at most 1000 bytes), one close.
std::vector<std::string> calls;
bool breakNextRead = true;

const FileServices kRecording = [] {
    FileServices services = systemFileServices();
    services.open = [](const char* path, int flags) {
        calls.push_back("open");
        return systemFileServices().open(path, flags);
    };
    services.read = [](int fd, void* into, std::size_t size) -> ssize_t {
        calls.push_back("read");
        breakNextRead = !breakNextRead;
        if (!breakNextRead) {
            errno = EINTR;
            return -1;
        }
        return systemFileServices().read(fd, into, size < 1000 ? size : 1000);
    };
    services.close = [](int fd) {
        calls.push_back("close");
        return systemFileServices().close(fd);
    };
    return services;
}();

TEST(FileReads, AreMadeAgainWhenBrokenOffAndRunOnUntilFull) {
    TempFolder folder;
    writeFile(folder / "f", bytesOf(2500));
    fileServices = kRecording;
    calls.clear();
    breakNextRead = true;
    FileHead head = readFileHead(folder / "f", 2200);
    std::vector<std::string> headCalls = calls;
    calls.clear();
    breakNextRead = true;
    WholeFile whole = readWholeFile(folder / "f", 10000);
    fileServices = systemFileServices();
    EXPECT_EQ(head.bytes, bytesOf(2200));
    // 1000, 1000 and 200 bytes, each read broken off first.
    EXPECT_EQ(headCalls, (std::vector<std::string>{"open", "read", "read", "read", "read", "read",
                                                   "read", "close"}));
    EXPECT_EQ(whole.bytes, bytesOf(2500));
    EXPECT_EQ(calls.size(), 1u + 2 * 4 + 1);  // 1000, 1000, 500 and the end
}

// A base whose status gives its length ends at a read that brings in no
// more than that and fewer than asked, without the read that gives 0; one
// that grows or shrinks between its status and its read, or whose reads come
// in pieces, is read on to its end.
std::string changedPath;   // rewritten just after its status is taken...
std::string changedTo;     // ...with these bytes, where set
std::size_t mostRead = 0;  // each read gives at most this many bytes; 0: as asked
long baseReads = 0;

const FileServices kChangingBase = [] {
    FileServices services = systemFileServices();
    services.descriptorStatus = [](int fd, struct stat* info) {
        int status = systemFileServices().descriptorStatus(fd, info);
        if (!changedTo.empty()) writeFile(changedPath, changedTo);
        return status;
    };
    services.read = [](int fd, void* into, std::size_t size) -> ssize_t {
        baseReads += 1;
        return systemFileServices().read(fd, into, mostRead && size > mostRead ? mostRead : size);
    };
    return services;
}();

TEST(BaseReads, EndWhereTheStatusSaysUnlessTheFileDisagrees) {
    const std::string record = test::mysticRecord("A.ZIP", 10);  // 121 bytes: 40 are 4,840
    struct {
        const char* what;
        int changedTo;  // records the base holds after its status; 0: as it was
        std::size_t mostRead;
        std::int64_t counted;
        long reads;
    } cases[] = {
        {"as its status says", 0, 0, 40, 1},
        {"in reads of 1,000 bytes", 0, 1000, 40, 5},
        {"grown after its status", 45, 0, 45, 2},
        {"grown, in reads of 1,000 bytes", 45, 1000, 45, 7},
        {"shrunk after its status", 30, 0, 30, 2},
        {"shrunk, in reads of 1,000 bytes", 30, 1000, 30, 5},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::string path = folder / "a.dir";
        writeFile(path, test::repeated(record, 40));
        changedPath = path;
        changedTo = c.changedTo ? test::repeated(record, c.changedTo) : "";
        mostRead = c.mostRead;
        baseReads = 0;
        fileServices = kChangingBase;
        BaseTally tally = test::readForTheRun(path);
        fileServices = systemFileServices();
        EXPECT_STREQ(tally.kind, "mystic-1.12") << c.what;
        EXPECT_EQ(tally.counted, c.counted) << c.what;
        EXPECT_EQ(tally.cutShort, 0) << c.what;
        EXPECT_EQ(baseReads, c.reads) << c.what;
    }
}

// A list read whole is read to the end it has, whatever its status said:
// grown, shrunk, or given in pieces.
TEST(WholeFile, ReadsToTheEndTheFileHasWhateverItsStatusSaid) {
    struct {
        const char* what;
        std::size_t changedTo;  // bytes the file holds after its status; 0: as it was
        std::size_t mostRead;
        std::size_t limit;
        bool tooLarge;
    } cases[] = {
        {"as its status says", 0, 0, 1u << 20, false},
        {"in reads of 1,000 bytes", 0, 1000, 1u << 20, false},
        {"grown after its status", 7000, 0, 1u << 20, false},
        {"grown, in reads of 1,000 bytes", 7000, 1000, 1u << 20, false},
        {"shrunk after its status", 3000, 0, 1u << 20, false},
        {"grown past the limit after its status", 7000, 0, 6000, true},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::string path = folder / "list";
        writeFile(path, bytesOf(5000));
        changedPath = path;
        changedTo = c.changedTo ? bytesOf(c.changedTo) : "";
        mostRead = c.mostRead;
        fileServices = kChangingBase;
        WholeFile whole = readWholeFile(path, c.limit);
        fileServices = systemFileServices();
        EXPECT_EQ(whole.error, 0) << c.what;
        EXPECT_EQ(whole.tooLarge, c.tooLarge) << c.what;
        if (!c.tooLarge) {
            EXPECT_EQ(whole.bytes, bytesOf(c.changedTo ? c.changedTo : 5000)) << c.what;
        }
    }
    changedTo.clear();
    mostRead = 0;
}

}  // namespace
}  // namespace zel
