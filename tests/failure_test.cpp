// Every file operation of a realistic run made to fail in turn, with every
// error the tool knows: each time the run stops with the right code and a
// message naming the file, and the earlier report is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>
#include <cstring>
#include <regex>

#include "console/console.h"
#include "run/run.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/textio.h"

namespace zel {
namespace {

using test::dosLines;
using test::folderEntries;
using test::readFile;
using test::TempFolder;
using test::writeFile;

// Which operation of the run fails, and how.
struct Injection {
    long failAt = 0;  // the failAt-th counted operation fails; 0: none
    int error = 0;
    long count = 0;
    const char* failedKind = nullptr;
};
Injection injection;

bool failsNow(const char* kind) {
    if (++injection.count != injection.failAt) return false;
    injection.failedKind = kind;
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
        return failsNow("write") ? -1 : systemFileServices().write(fd, bytes, size);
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
};

struct SweepArea {
    TempFolder folder;
    std::string oldReport = "@CLS@\r\nlast night's bulletin\r\n";
    SweepArea() {
        ::mkdir((folder / "areas").c_str(), 0755);
        std::string big;
        for (int i = 0; i < 20000; ++i) big += "BIG" + std::to_string(i) + ".ZIP       123 x\r\n";
        writeFile(folder / "areas/a.lst", dosLines({"A.ZIP              100 01-01-94  a"}));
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

// Runs in the area's folder with the failing services; returns the run error,
// or a code of 0 when the run completed.
RunError runInjected(const std::string& folder, long failAt, int error) {
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0);
    injection = {failAt, error, 0, nullptr};
    fileServices = kFailing;
    ConsoleScreen console;  // drawn into nothing, never on the terminal the tests run in
    int nowhere = ::open("/dev/null", O_WRONLY);
    attachConsole(console, nowhere, 25, 80, true);
    RunError outcome{0, FailurePoint::interrupt, ""};
    try {
        EXPECT_EQ(runCount({"z.cfg", "r.bbs"}, console), 0);
    } catch (const RunError& stopped) {
        outcome = stopped;
    }
    fileServices = systemFileServices();
    ::close(nowhere);
    EXPECT_EQ(::chdir(here), 0);
    return outcome;
}

TEST(FaultSweep, EveryOperationFailsWithEveryError) {
    long operations;
    {
        SweepArea area;
        ASSERT_EQ(runInjected(area.folder.path, 0, 0).code, 0);
        operations = injection.count;
    }
    ASSERT_GT(operations, 20);
    const int errors[] = {ENOENT, ENOTDIR, EMFILE, EACCES, ENOSPC, EROFS, EIO};
    for (long failAt = 1; failAt <= operations; ++failAt) {
        for (int error : errors) {
            SweepArea area;
            std::vector<std::string> before = folderEntries(area.folder.path);
            RunError stopped = runInjected(area.folder.path, failAt, error);
            std::string what = "operation " + std::to_string(failAt) + " (" +
                               (injection.failedKind ? injection.failedKind : "?") +
                               ") failing with " + std::strerror(error);
            ASSERT_NE(stopped.code, 0) << what << ": the run went on";
            // "Not found" while creating the report means its folder is missing.
            std::string kind = injection.failedKind;
            int expected = runErrorCode(error);
            if (error == ENOENT && (kind == "create" || kind == "change mode")) expected = 3;
            EXPECT_EQ(stopped.code, expected) << what;
            std::string message = runErrorMessage(stopped);
            char code[4];
            std::snprintf(code, sizeof code, "%03d", expected);
            EXPECT_TRUE(std::regex_match(message, std::regex(std::string("Runtime error ") + code +
                                                             " at 0001:00[0-9A-F]0\\.\r\n")))
                << what << ": " << message;
            EXPECT_TRUE(std::regex_search(stopped.detail,
                                          std::regex("'(z\\.cfg|areas/[abc]\\.lst|r\\.bbs)': ")))
                << what << ": " << stopped.detail;
            EXPECT_EQ(readFile(area.folder / "r.bbs"), area.oldReport) << what;
            EXPECT_EQ(folderEntries(area.folder.path), before) << what;
            EXPECT_EQ(folderEntries(area.folder / "areas"),
                      (std::vector<std::string>{"a.lst", "b.lst", "c.lst"}))
                << what;
        }
    }
}

// ---------------------------------------------------------------------------
// Real faults, made by the system itself.

// Runs a shell script and gives what it printed; its exit status in `status`.
std::string shell(const std::string& script, int& status) {
    std::string output;
    FILE* pipe = ::popen(("/bin/sh -c '" + script + "' 2>&1").c_str(), "r");
    char block[4096];
    while (std::size_t got = std::fread(block, 1, sizeof block, pipe)) output.append(block, got);
    int raw = ::pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

// A report on a small tmpfs of our own, in a mount namespace of our own:
// filled up, or mounted read-only. Needs root and unshare.
TEST(RealFaults, FullAndReadOnlyFileSystems) {
    struct {
        const char* what;
        const char* prepare;  // run after the old report is on the tmpfs
        const char* expected;
    } cases[] = {
        {"full", "dd if=/dev/zero of=mnt/fill bs=4096 2>/dev/null; true",
         "Runtime error 101 at 0001:0080."},
        {"read-only", "mount -o remount,ro mnt", "Runtime error 150 at 0001:0010."},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        ::mkdir((folder / "mnt").c_str(), 0755);
        writeFile(folder / "a.cfg", dosLines({"1", "2", "3", "4", "5", ""}));
        std::string script =
            "cd " + folder.path + " && unshare -m --propagation private sh -c \"" +
            "mount -t tmpfs -o size=64k tmpfs mnt || exit 77; printf old > mnt/r.bbs; " +
            c.prepare + "; " + ZEL_CNT_BINARY + " a.cfg mnt/r.bbs; echo status=\\$?; " +
            "echo report=\\$(cat mnt/r.bbs); ls -A mnt | tr \\\\n \\ \"";
        int status;
        std::string output = shell(script, status);
        if (status == 77 || output.find("unshare") != std::string::npos) {
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root and unshare): " << output;
        }
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find("report=old"), std::string::npos) << c.what << ": " << output;
        EXPECT_EQ(output.find("r.bbs."), std::string::npos) << c.what << ": temporary left: " << output;
    }
}

TEST(RealFaults, TooManyOpenFiles) {
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({"A.ZIP              100 01-01-94  a"}));
    writeFile(folder / "a.cfg", dosLines({"1", "2", "3", "4", "5", "one.lst"}));
    writeFile(folder / "r.bbs", "old");
    // Standard input, output and error, the report and the configuration:
    // the listing is the sixth file and may not be opened.
    int status;
    // (The shell's own redirections need spare descriptors: they come first.)
    std::string output = shell("cd " + folder.path + " && exec </dev/null && ulimit -n 5 && exec " +
                                   ZEL_CNT_BINARY + " a.cfg r.bbs",
                               status);
    EXPECT_EQ(status, 4) << output;
    EXPECT_NE(output.find("Runtime error 004 at 0001:0050."), std::string::npos) << output;
    EXPECT_NE(output.find("cannot open listing 'one.lst': Too many open files"),
              std::string::npos)
        << output;
    EXPECT_EQ(readFile(folder / "r.bbs"), "old");
    EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"a.cfg", "one.lst", "r.bbs"}));
}

}  // namespace
}  // namespace zel
