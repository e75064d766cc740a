// Every file operation of a realistic run made to fail in turn, with every
// error the tool knows: each time the run stops with the right code and a
// message naming the file, and the earlier report is left exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include "console/console.h"
#include "failure_support.h"
#include "run/run.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::dosLines;
using test::entry;
using test::folderEntries;
using test::kHeaders;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// Which operation of the run fails, and how.
struct Injection {
    long failAt = 0;  // the failAt-th counted operation fails; 0: none
    int error = 0;
    long count = 0;
    const char* failedKind = nullptr;
    int failedFd = -1;  // the descriptor of a failed write
};
Injection injection;

bool failsNow(const char* kind, int fd = -1) {
    if (++injection.count != injection.failAt) return false;
    injection.failedKind = kind;
    injection.failedFd = fd;
    errno = injection.error;
    return true;
}

const FileServices kFailing = {
    [](const char* path, int flags) {
        return failsNow("open") ? -1 : systemFileServices().open(path, flags);
    },
    [](char* pattern) {
        return failsNow("create") ? -1 : systemFileServices().createTemporary(pattern);
    },
    [](int fd, void* into, std::size_t size) -> ssize_t {
        return failsNow("read") ? -1 : systemFileServices().read(fd, into, size);
    },
    [](int fd, const void* bytes, std::size_t size) -> ssize_t {
        return failsNow("write", fd) ? -1 : systemFileServices().write(fd, bytes, size);
    },
    [](int fd) {
        // The file is closed either way, as the system does.
        int closed = systemFileServices().close(fd);
        return failsNow("close") ? -1 : closed;
    },
    [](int fd) { return failsNow("sync") ? -1 : systemFileServices().sync(fd); },
    [](int fd, mode_t mode) {
        return failsNow("change mode") ? -1 : systemFileServices().changeMode(fd, mode);
    },
    [](const char* from, const char* to) {
        return failsNow("rename") ? -1 : systemFileServices().rename(from, to);
    },
    // Looking up and removing are not failed: a failed run's clean-up is best effort.
    systemFileServices().remove,
    systemFileServices().status,
    systemFileServices().linkStatus,
    systemFileServices().readLink,
    systemFileServices().listFolder,
    [](const char* path) {
        return failsNow("open folder") ? nullptr : systemFileServices().openFolder(path);
    },
    [](FolderStream* folder, FolderEntry& entry) {
        return failsNow("read folder") ? -1 : systemFileServices().readFolder(folder, entry);
    },
    systemFileServices().entryStatus,  // an entry that cannot be looked at counts nothing
    systemFileServices().closeFolder,  // read only: a failed close loses nothing
    [](int fd, uid_t owner, gid_t group) {
        return failsNow("change owner") ? -1 : systemFileServices().changeOwner(fd, owner, group);
    },
    [](const char* path) {
        return failsNow("sync folder") ? -1 : systemFileServices().syncFolder(path);
    },
    // A hint: its failure changes nothing.
    systemFileServices().adviseSequential,
    systemFileServices().descriptorStatus,
    systemFileServices().duplicate,
};

struct SweepArea {
    TempFolder folder;
    std::string oldReport = "@CLS@\r\nlast night's bulletin\r\n";
    SweepArea() {
        test::makeFolder(folder / "areas");
        std::string big;
        for (int i = 0; i < 20000; ++i) big += "BIG" + std::to_string(i) + ".ZIP       123 x\r\n";
        writeFile(folder / "areas/a.lst",
                  dosLines({test::listingLine("A.ZIP", "100", " 01-01-94  a")}));
        writeFile(folder / "areas/b.lst", big);  // several reads
        writeFile(folder / "areas/c.lst", "");
        std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
        for (const char* name : {"areas/a.lst", "areas/b.lst", "areas/c.lst"}) {
            lines.push_back(name + std::string(32 - std::string(name).size(), ' ') + "Area");
        }
        writeFile(folder / "z.cfg", dosLines(lines));
        writeFile(folder / "r.bbs", oldReport);
        ::chmod((folder / "r.bbs").c_str(), 0640);
    }
};

// How an injected run ended: the run error (a code of 0 when the run
// completed, with its status), what it wrote on standard output, and the
// descriptor its console was drawn into.
struct SweepOutcome {
    RunError stopped{0, FailurePoint::interrupt, ""};
    int status = -1;
    std::string out;
    int consoleFd = -1;
};

// Runs in the area's folder with the failing services, standard output
// caught in a file.
SweepOutcome runInjected(const std::string& folder, long failAt, int error,
                         const std::vector<std::string>& arguments = {"z.cfg", "r.bbs"}) {
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0);
    ConsoleScreen console;     // drawn into nothing, never on the terminal the tests run in
    test::TempFolder devices;  // not in the area, whose entries are compared
    SweepOutcome outcome;
    outcome.consoleFd = ::open(test::nullDevice(devices.path).c_str(), O_WRONLY);
    attachConsole(console, outcome.consoleFd, 25, 80, true);
    std::fflush(stdout);
    int standardOutput = ::dup(STDOUT_FILENO);
    int caught = ::open((devices / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(caught, STDOUT_FILENO);
    injection = {failAt, error, 0, nullptr, -1};
    fileServices = kFailing;
    try {
        outcome.status = runCount(arguments, console);
    } catch (const RunError& stopped) {
        outcome.stopped = stopped;
    }
    fileServices = systemFileServices();
    ::dup2(standardOutput, STDOUT_FILENO);
    for (int fd : {standardOutput, caught, outcome.consoleFd}) ::close(fd);
    outcome.out = readFile(devices / "out");
    EXPECT_EQ(::chdir(here), 0);
    return outcome;
}

// The three ways through the files one sweep pins: the default run, auto's
// steps, and the check, which writes its findings on standard output.
struct SweepRun {
    const char* name;
    std::vector<std::string> arguments;
    bool writesReport;
    // Auto looks into a listing's folder for the files the listing names: a
    // folder missing holds none, and the sweep's listings name none that are
    // there, so the run comes out the same. One that cannot be read for any
    // other reason stops the run.
    bool looksIntoFolders;
    long leastOperations;  // the sweep must reach at least this many
};
const SweepRun kSweepRuns[] = {
    {"the default", {"z.cfg", "r.bbs"}, true, false, 20},
    {"--listing=auto", {"--listing=auto", "z.cfg", "r.bbs"}, true, true, 20},
    {"--check", {"--check", "z.cfg"}, false, false, 15},
};

// What a run with nothing failed gave.
struct SweepBaseline {
    long operations = 0;
    int status = 0;
    std::string out;
    std::string report;
};

// A run that completed though an operation failed: the failure was one the
// run may pass over, and the run's output is whole.
void expectCompletedDespite(const SweepRun& run, const SweepOutcome& outcome,
                            const SweepBaseline& baseline, const SweepArea& area, int error,
                            const std::string& what) {
    std::string kind = injection.failedKind ? injection.failedKind : "?";
    std::string report = run.writesReport ? baseline.report : area.oldReport;
    // A console that cannot be drawn on is gone; the run goes on without it.
    bool consoleGone = kind == "write" && injection.failedFd == outcome.consoleFd;
    // A listing not found as written is looked for again, the DOS way, and found.
    bool foundTheDosWay = kind == "open" && (error == ENOENT || error == ENOTDIR);
    bool folderPassedOver = run.looksIntoFolders && (error == ENOENT || error == ENOTDIR) &&
                            (kind == "open folder" || kind == "read folder");
    std::smatch finding;
    bool listingFinding = !run.writesReport &&
                          std::regex_search(outcome.out, finding,
                                            std::regex("(areas/[abc]\\.lst): cannot (open|read|"
                                                       "close) listing '(areas/[abc]\\.lst)': ")) &&
                          finding[1] == finding[3];
    if (listingFinding) {
        // The check shows a listing it cannot read as a finding and goes on.
        EXPECT_NE(outcome.out.find(std::strerror(error)), std::string::npos) << what;
        EXPECT_EQ(outcome.status, kExitFindings) << what;
    } else {
        EXPECT_TRUE(consoleGone || foundTheDosWay || folderPassedOver) << what;
        EXPECT_EQ(outcome.out, baseline.out) << what;
        EXPECT_EQ(outcome.status, baseline.status) << what;
    }
    EXPECT_EQ(readFile(area.folder / "r.bbs"), report) << what;
}

// A run stopped by a failed operation: the right code and message, and the
// earlier report as it was. True where standard output was what failed.
bool expectStopped(const SweepRun& run, const SweepOutcome& outcome, const SweepBaseline& baseline,
                   const SweepArea& area, int error, const std::string& what) {
    const RunError& stopped = outcome.stopped;
    // "Not found" while creating the report means its folder is missing.
    std::string kind = injection.failedKind;
    int expected = runErrorCode(error);
    if (error == ENOENT && (kind == "create" || kind == "change owner" || kind == "change mode"))
        expected = 3;
    EXPECT_EQ(stopped.code, expected) << what;
    std::string message = runErrorMessage(stopped);
    bool outputFailed = kind == "write" && injection.failedFd == STDOUT_FILENO;
    if (outputFailed) {
        // Standard output itself failed: nothing more is written there.
        EXPECT_FALSE(run.writesReport) << what;
        EXPECT_EQ(stopped.point, FailurePoint::writeOutput) << what;
        EXPECT_EQ(message, "") << what;
        EXPECT_EQ(stopped.detail,
                  std::string("cannot write to standard output: ") + std::strerror(error))
            << what;
    } else {
        char code[4];
        std::snprintf(code, sizeof code, "%03d", expected);
        EXPECT_TRUE(std::regex_match(message, std::regex(std::string("Runtime error ") + code +
                                                         " at 0001:00[0-9A-F]0\\.\r\n")))
            << what << ": " << message;
        EXPECT_TRUE(std::regex_search(stopped.detail,
                                      std::regex("'(z\\.cfg|areas/[abc]\\.lst|r\\.bbs)': ")))
            << what << ": " << stopped.detail;
    }
    // The folder is synced after the rename: the new report is in place,
    // but the run says it may not outlast a power cut.
    bool afterRename = kind == "sync folder";
    if (afterRename) {
        EXPECT_EQ(failureLocation(stopped.point), std::string("0001:00A0")) << what;
    }
    EXPECT_EQ(readFile(area.folder / "r.bbs"), afterRename ? baseline.report : area.oldReport)
        << what;
    return outputFailed;
}

TEST(FaultSweep, EveryOperationFailsWithEveryError) {
    const int errors[] = {ENOENT, ENOTDIR, EMFILE, EACCES, ENOSPC, EROFS, EIO};
    for (const SweepRun& run : kSweepRuns) {
        SweepBaseline baseline;
        {
            SweepArea area;
            SweepOutcome complete = runInjected(area.folder.path, 0, 0, run.arguments);
            ASSERT_EQ(complete.stopped.code, 0) << run.name << ": " << complete.stopped.detail;
            baseline = {injection.count, complete.status, complete.out,
                        readFile(area.folder / "r.bbs")};
        }
        ASSERT_GT(baseline.operations, run.leastOperations) << run.name;
        bool outputFailed = false;
        for (long failAt = 1; failAt <= baseline.operations; ++failAt) {
            for (int error : errors) {
                SweepArea area;
                std::vector<std::string> before = folderEntries(area.folder.path);
                SweepOutcome outcome = runInjected(area.folder.path, failAt, error, run.arguments);
                std::string what = std::string(run.name) + ": operation " + std::to_string(failAt) +
                                   " (" + (injection.failedKind ? injection.failedKind : "?") +
                                   ") failing with " + std::strerror(error);
                if (outcome.stopped.code == 0) {
                    expectCompletedDespite(run, outcome, baseline, area, error, what);
                } else {
                    outputFailed |= expectStopped(run, outcome, baseline, area, error, what);
                }
                EXPECT_EQ(folderEntries(area.folder.path), before) << what;
                EXPECT_EQ(folderEntries(area.folder / "areas"),
                          (std::vector<std::string>{"a.lst", "b.lst", "c.lst"}))
                    << what;
            }
        }
        // Only the check writes on standard output, and its failure was swept.
        EXPECT_EQ(outputFailed, !run.writesReport) << run.name;
    }
}

// A folder area: every operation of the run fails in turn, the folder's
// open and reads among them. A folder that cannot be opened is not there
// (2, or found again the DOS way), no folder (3) or no descriptor left (4)
// at the listing-open location; any other reason, and a failed read, is
// the folder refusing to be read, at the listing-read location.
TEST(FaultSweep, AFolderAreaFailsWithEveryError) {
    auto makeArea = [](SweepArea& area) {
        test::makeFolder(area.folder / "areas/f");
        writeFile(area.folder / "areas/f/A.ZIP", "abc");
        writeFile(area.folder / "areas/f/B.ZIP", "12345");
        writeFile(area.folder / "f.cfg",
                  dosLines({"h1", "h2", "h3", "h4", "h5", entry("areas/f", "Folder")}));
    };
    const std::vector<std::string> arguments = {"--listing=folder", "f.cfg", "r.bbs"};
    long operations;
    std::string newReport;
    {
        SweepArea area;
        makeArea(area);
        ASSERT_EQ(runInjected(area.folder.path, 0, 0, arguments).stopped.code, 0);
        operations = injection.count;
        newReport = readFile(area.folder / "r.bbs");
    }
    ASSERT_NE(newReport.find("@X0A         2@X0C              8"), std::string::npos) << newReport;
    const int errors[] = {ENOENT, ENOTDIR, EMFILE, EACCES, ENOSPC, EROFS, EIO};
    bool folderFailed = false;
    for (long failAt = 1; failAt <= operations; ++failAt) {
        for (int error : errors) {
            SweepArea area;
            makeArea(area);
            SweepOutcome outcome = runInjected(area.folder.path, failAt, error, arguments);
            const RunError& stopped = outcome.stopped;
            std::string kind = injection.failedKind ? injection.failedKind : "?";
            std::string what = "operation " + std::to_string(failAt) + " (" + kind +
                               ") failing with " + std::strerror(error);
            if (stopped.code == 0) {  // not found as written, found the DOS way; or no console
                bool consoleGone = kind == "write" && injection.failedFd == outcome.consoleFd;
                EXPECT_TRUE((kind == "open folder" && error == ENOENT) || consoleGone) << what;
                EXPECT_EQ(readFile(area.folder / "r.bbs"), newReport) << what;
                continue;
            }
            int expected = runErrorCode(error);
            if (error == ENOENT &&
                (kind == "create" || kind == "change owner" || kind == "change mode"))
                expected = 3;
            EXPECT_EQ(stopped.code, expected) << what;
            if (kind == "open folder" || kind == "read folder") {
                folderFailed = true;
                bool atOpen = kind == "open folder" &&
                              (error == ENOTDIR || error == EMFILE || error == ENOENT);
                EXPECT_EQ(stopped.point,
                          atOpen ? FailurePoint::openListing : FailurePoint::readListing)
                    << what;
                EXPECT_EQ(stopped.detail, std::string("cannot ") + (atOpen ? "open" : "read") +
                                              " folder 'areas/f': " + std::strerror(error))
                    << what;
            }
            bool afterRename = kind == "sync folder";
            EXPECT_EQ(readFile(area.folder / "r.bbs"), afterRename ? newReport : area.oldReport)
                << what;
        }
    }
    EXPECT_TRUE(folderFailed);
}

}  // namespace
}  // namespace zel
