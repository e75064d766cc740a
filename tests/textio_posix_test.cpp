// Line reading and the report file on POSIX systems: short reads from a
// FIFO; a report that keeps its permission bits, owner and group, is written
// through symbolic links and into FIFOs, and has its folder synced after the
// rename.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "reference_lines.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"
#include "textio/run_error.h"
#include "textio_support.h"

namespace zel {
namespace {

using test::cutTo;
using test::readAllHeads;
using test::readAllLines;
using test::readFile;
using test::recorded;
using test::RecordingServices;
using test::referenceLines;
using test::runErrorCodeOf;
using test::TempFolder;
using test::writeFile;
using test::writeReport;

// A FIFO hands over a few bytes at a time: lines must come out the same,
// also where whether a line follows is asked after each batch (the answer
// then reads after the lines handed out, a carriage return's line feed among
// what it reads).
TEST(ReadLine, ShortReadsFromAFifo) {
    std::string bytes;
    for (int i = 0; i < 500; ++i) {
        bytes += std::string(static_cast<std::size_t>(i % 290), 'q') + (i % 3 ? "\r\n" : "\r");
    }
    for (int way = 0; way < 3; ++way) {
        bool byHeads = way > 0, askingAhead = way == 2;
        TempFolder folder;
        std::string fifo = folder / "fifo";
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        std::thread feeder([&] {
            FILE* out = std::fopen(fifo.c_str(), "wb");
            for (std::size_t at = 0; at < bytes.size(); at += 7) {
                std::fwrite(bytes.data() + at, 1, std::min<std::size_t>(7, bytes.size() - at), out);
                std::fflush(out);
            }
            std::fclose(out);
        });
        std::vector<std::string> lines =
            byHeads ? readAllHeads(fifo, 21, 64, askingAhead) : readAllLines(fifo);
        feeder.join();
        EXPECT_EQ(lines, byHeads ? cutTo(referenceLines(bytes), 21) : referenceLines(bytes))
            << "way " << way;
    }
}

// Permission bits, symbolic links and FIFOs are POSIX's.
TEST(ReportFile, ExistingReportKeepsItsPermissions) {
    TempFolder folder;
    writeFile(folder / "old.bbs", "old");
    ASSERT_EQ(::chmod((folder / "old.bbs").c_str(), 0640), 0);
    writeReport(folder / "old.bbs", "new");
    EXPECT_EQ(readFile(folder / "old.bbs"), "new");
    struct stat info;
    ASSERT_EQ(::stat((folder / "old.bbs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST(ReportFile, UnfinishedReportLeavesTheOldOneAlone) {
    TempFolder folder;
    writeFile(folder / "old.bbs", "the previous bulletin\r\n");
    {
        ReportFile writer;
        createReport(writer, folder / "old.bbs");
        writeText(writer, std::string(200000, 'n'));  // some of it reached the disk
    }
    EXPECT_EQ(readFile(folder / "old.bbs"), "the previous bulletin\r\n");
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"old.bbs"});
}

TEST(ReportFile, SymlinksAreFollowed) {
    TempFolder folder;
    ASSERT_EQ(test::makeFolder(folder / "real"), 0);
    writeFile(folder / "real/report.bbs", "old");
    ASSERT_EQ(::symlink("real/report.bbs", (folder / "link.bbs").c_str()), 0);
    ASSERT_EQ(::symlink("real/later.bbs", (folder / "dangling.bbs").c_str()), 0);
    writeReport(folder / "link.bbs", "new");
    writeReport(folder / "dangling.bbs", "made");
    EXPECT_EQ(readFile(folder / "real/report.bbs"), "new");
    EXPECT_EQ(readFile(folder / "real/later.bbs"), "made");
    struct stat info;
    ASSERT_EQ(::lstat((folder / "link.bbs").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link itself stays a link";
}

TEST(ReportFile, AFifoIsWrittenDirectly) {
    TempFolder folder;
    std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    std::thread reader([&] { received = readFile(fifo); });
    writeReport(fifo, "through the pipe\r\n");
    reader.join();
    EXPECT_EQ(received, "through the pipe\r\n");
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"fifo"});
}

// Owners, groups and permission bits are POSIX's.

// A nightly job run as root replaces a bulletin that belongs to the board's
// own user: the new one keeps that owner and group, and the mode, set-group
// bit and all (a change of owner clears it, so the mode must come after).
TEST(ReportFile, ExistingReportKeepsItsOwnerAndGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    for (mode_t mode : {0640, 02750, 06755}) {
        TempFolder folder;
        writeFile(folder / "old.bbs", "old");
        ASSERT_EQ(::chown((folder / "old.bbs").c_str(), 1234, 2345), 0);
        ASSERT_EQ(::chmod((folder / "old.bbs").c_str(), mode), 0);
        writeReport(folder / "old.bbs", "new");
        EXPECT_EQ(readFile(folder / "old.bbs"), "new");
        struct stat info;
        ASSERT_EQ(::stat((folder / "old.bbs").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, 1234u) << std::oct << mode;
        EXPECT_EQ(info.st_gid, 2345u) << std::oct << mode;
        EXPECT_EQ(info.st_mode & 07777, mode) << std::oct << mode;
    }
}

// Where the system does not let the owner be kept, nor the group, the report
// is still replaced, and keeps its mode.
TEST(ReportFile, AnOwnerThatCannotBeKeptIsNoFailure) {
    TempFolder folder;
    writeFile(folder / "old.bbs", "old");
    ASSERT_EQ(::chmod((folder / "old.bbs").c_str(), 0640), 0);
    struct stat old;
    ASSERT_EQ(::stat((folder / "old.bbs").c_str(), &old), 0);
    RecordingServices services;
    recorded.ownerError = EPERM;
    writeReport(folder / "old.bbs", "new");
    EXPECT_EQ(readFile(folder / "old.bbs"), "new");
    struct stat info;
    ASSERT_EQ(::stat((folder / "old.bbs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    std::string owner = std::to_string(old.st_uid), group = std::to_string(old.st_gid);
    EXPECT_EQ(recorded.calls, (std::vector<std::string>{
                                  "owner " + owner + ":" + group, "owner -1:" + group,
                                  "rename to " + folder / "old.bbs", "sync folder " + folder.path}))
        << "the owner and group, then the group alone";
}

// The rename is synced through the folder the file is in, the one a symlink
// leads to; a folder that cannot be synced (EINVAL) is no failure, any other
// failure is, with the new report already in place.
TEST(ReportFile, TheFolderIsSyncedAfterTheRename) {
    struct {
        int error;
        int code;
    } cases[] = {{0, 0}, {EINVAL, 0}, {EIO, 162}, {EACCES, 5}};
    for (const auto& c : cases) {
        TempFolder folder;
        ASSERT_EQ(::mkdir((folder / "real").c_str(), 0755), 0);
        writeFile(folder / "real/report.bbs", "old");
        ASSERT_EQ(::symlink("real/report.bbs", (folder / "link.bbs").c_str()), 0);
        RecordingServices services;
        recorded.folderSyncError = c.error;
        FailurePoint point = FailurePoint::interrupt;
        int code = runErrorCodeOf([&] {
            try {
                writeReport(folder / "link.bbs", "new");
            } catch (const RunError& error) {
                point = error.point;
                throw;
            }
        });
        EXPECT_EQ(code, c.code) << c.error;
        if (c.code != 0) {
            EXPECT_EQ(point, FailurePoint::replaceReport) << c.error;
        }
        EXPECT_EQ(readFile(folder / "real/report.bbs"), "new") << c.error;
        ASSERT_GE(recorded.calls.size(), 2u);
        EXPECT_EQ(recorded.calls.back(), "sync folder " + folder / "real") << c.error;
        EXPECT_EQ(recorded.calls[recorded.calls.size() - 2],
                  "rename to " + folder / "real/report.bbs");
        EXPECT_EQ(test::folderEntries(folder / "real"), std::vector<std::string>{"report.bbs"});
    }
}

}  // namespace
}  // namespace zel
