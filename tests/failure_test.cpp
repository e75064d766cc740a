// Every file operation of a realistic run made to fail in turn, with every
// error the tool knows: each time the run stops with the right code and a
// message naming the file, and the earlier report is left exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/wait.h>
#endif

#include <cerrno>
#include <csignal>
#include <cstring>
#include <regex>
#include <thread>

#include "console/console.h"
#include "run/run.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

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
    systemFileServices().listFolder,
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

bool isKind(const char* kind, const char* wanted) { return kind && std::string(kind) == wanted; }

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

// Runs in the area's folder with the failing services; returns the run error,
// or a code of 0 when the run completed.
RunError runInjected(const std::string& folder, long failAt, int error) {
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(::chdir(folder.c_str()), 0);
    injection = {failAt, error, 0, nullptr};
    fileServices = kFailing;
    ConsoleScreen console;  // drawn into nothing, never on the terminal the tests run in
    int nowhere = ::open(test::kNullDevice, O_WRONLY);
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
    std::string newReport;
    {
        SweepArea area;
        ASSERT_EQ(runInjected(area.folder.path, 0, 0).code, 0);
        operations = injection.count;
        newReport = readFile(area.folder / "r.bbs");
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
            if (stopped.code == 0) {
                // A listing not found as written is looked for again, the DOS way,
                // and found: then the whole new report must be in place.
                EXPECT_TRUE(isKind(injection.failedKind, "open") &&
                            (error == ENOENT || error == ENOTDIR))
                    << what;
                EXPECT_EQ(readFile(area.folder / "r.bbs"), newReport) << what;
                EXPECT_EQ(folderEntries(area.folder.path), before) << what;
                continue;
            }
            // "Not found" while creating the report means its folder is missing.
            std::string kind = injection.failedKind;
            int expected = runErrorCode(error);
            if (error == ENOENT &&
                (kind == "create" || kind == "change owner" || kind == "change mode"))
                expected = 3;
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
            // The folder is synced after the rename: the new report is in place,
            // but the run says it may not outlast a power cut.
            bool afterRename = kind == "sync folder";
            if (afterRename) {
                EXPECT_EQ(failureLocation(stopped.point), std::string("0001:00A0")) << what;
            }
            EXPECT_EQ(readFile(area.folder / "r.bbs"), afterRename ? newReport : area.oldReport)
                << what;
            EXPECT_EQ(folderEntries(area.folder.path), before) << what;
            EXPECT_EQ(folderEntries(area.folder / "areas"),
                      (std::vector<std::string>{"a.lst", "b.lst", "c.lst"}))
                << what;
        }
    }
}

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Real faults, made by the system itself: mount namespaces and file limits
// are POSIX's (the Windows faults are in windows_test.cpp).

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
            c.prepare + "; " + test::toolCommand() + " a.cfg mnt/r.bbs; echo status=\\$?; " +
            "echo report=\\$(cat mnt/r.bbs); ls -A mnt | tr \\\\n \\ \"";
        int status;
        std::string output = shell(script, status);
        if (status == 77 || output.find("unshare") != std::string::npos) {
            GTEST_SKIP() << "cannot mount a tmpfs here (needs root and unshare): " << output;
        }
        EXPECT_NE(output.find(c.expected), std::string::npos) << c.what << ": " << output;
        EXPECT_NE(output.find("report=old"), std::string::npos) << c.what << ": " << output;
        EXPECT_EQ(output.find("r.bbs."), std::string::npos)
            << c.what << ": temporary left: " << output;
    }
}

TEST(RealFaults, TooManyOpenFiles) {
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "100", " 01-01-94  a")}));
    writeFile(folder / "a.cfg", dosLines({"1", "2", "3", "4", "5", "one.lst"}));
    writeFile(folder / "r.bbs", "old");
    // Standard input, output and error, the report and the configuration:
    // the listing is the sixth file and may not be opened.
    test::ToolRun run = test::runToolWithFileLimit({"a.cfg", "r.bbs"}, folder.path, 5);
    EXPECT_EQ(run.status, 4) << run.out << run.err;
    EXPECT_EQ(run.out, "Runtime error 004 at 0001:0050.\r\n");
    EXPECT_EQ(run.err, "zel_cnt: cannot open listing 'one.lst': Too many open files\n");
    EXPECT_EQ(readFile(folder / "r.bbs"), "old");
    EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"a.cfg", "one.lst", "r.bbs"}));
}
#endif

#ifndef _WIN32
// Ctrl-C landing after the run last looked at its flag and before it starts a
// read that waits: a FIFO whose writer never writes. The run must still end,
// with status 255, and not wait for ever. The read is made to take the signal
// at exactly that moment; the run goes on in a child, watched with a deadline.
TEST(RealFaults, AnInterruptJustBeforeAWaitStillEndsTheRun) {
    TempFolder folder;
    ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
    writeFile(folder / "a.cfg", dosLines({"h1", "h2", "h3", "h4", "h5", "slow.lst"}));
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.path.c_str()) != 0) ::_exit(120);
        // Held open for writing and never written: a read of it waits.
        if (::open("slow.lst", O_RDWR) < 0) ::_exit(121);
        fileServices.read = [](int fd, void* into, std::size_t size) -> ssize_t {
            struct stat info;
            if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) ::raise(SIGINT);
            return systemFileServices().read(fd, into, size);
        };
        ConsoleScreen noConsole;
        try {
            runCount({"a.cfg", "r.bbs"}, noConsole);
        } catch (const RunError& stopped) {
            ::_exit(stopped.code);
        }
        ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int waited = 0; waited < 20000 && ended == 0; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) ::usleep(1000);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        FAIL() << "the run was still waiting 20 s after the interrupt";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
}
#endif

// ---------------------------------------------------------------------------
// Bad input: none of it may crash, hang or make memory grow.

std::string entry(const std::string& path, const std::string& description) {
    return path + std::string(32 - path.size(), ' ') + description;
}

const std::string kHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});

#ifndef _WIN32
// A gigabyte in one line, with no line end, through a FIFO: the rest of a
// long line is passed over, never kept.
TEST(BadInput, AGigabyteLineKeepsMemoryFlat) {
    TempFolder folder;
    writeFile(folder / "small.lst", "x");
    writeFile(folder / "small.cfg", kHeaders + dosLines({entry("small.lst", "")}));
    test::ToolRun small = test::runTool({"small.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(small.status, 0) << small.err;

    ASSERT_EQ(::mkfifo((folder / "huge.lst").c_str(), 0600), 0);
    writeFile(folder / "huge.cfg", kHeaders + dosLines({entry("huge.lst", "")}));
    std::thread feeder([&] {
        int fd = ::open((folder / "huge.lst").c_str(), O_WRONLY);
        std::string block(1 << 20, 'x');
        for (int i = 0; i < 1024; ++i) {
            if (::write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
                break;
        }
        ::close(fd);
    });
    test::ToolRun huge = test::runTool({"huge.cfg", "r.bbs"}, folder.path);
    feeder.join();
    ASSERT_EQ(huge.status, 0) << huge.err;
    EXPECT_NE(readFile(folder / "r.bbs").find("@X0F    1@X0A         1@X0C              0"),
              std::string::npos);
    EXPECT_LT(huge.peakMemoryKib - small.peakMemoryKib, 1024)
        << "peak memory " << huge.peakMemoryKib << " KiB against " << small.peakMemoryKib;
}
#endif

TEST(BadInput, AHundredThousandEntries) {
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "1", " 01-01-94  a")}));
    std::string config = kHeaders;
    for (int i = 0; i < 100000; ++i) config += entry("one.lst", "Area") + "\r\n";
    writeFile(folder / "a.cfg", config);
    test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string report = readFile(folder / "r.bbs");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 7 + 100000 + 7);
    EXPECT_NE(report.find("@X0F100000@X0A         1@X0C              1  @X0BArea\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("Total Directories:  @X0D    100000\r\n"), std::string::npos);
    EXPECT_NE(report.find("Total Files:        @X0E    100000\r\n"), std::string::npos);
}

#ifndef _WIN32
// Listing paths that name something other than a plain file: symbolic links
// and FIFOs are POSIX's.
TEST(BadInput, ListingsThatAreNotPlainFiles) {
    TempFolder folder;
    ::mkdir((folder / "afolder").c_str(), 0755);
    ::symlink("loop.b", (folder / "loop.a").c_str());
    ::symlink("loop.a", (folder / "loop.b").c_str());
    writeFile(folder / "caf\xE9\x81.lst",
              dosLines({test::listingLine("CAFE.ZIP", "77", " 01-01-94  x")}));
    ::mkfifo((folder / "pipe.lst").c_str(), 0600);
    struct {
        const char* what;
        std::string path;
        int status;
        std::string shown;  // in the report, or on standard output
    } cases[] = {
        {"a folder", "afolder", 5, "Runtime error 005 at 0001:0060.\r\n"},
        {"a symlink loop", "loop.a", 162, "Runtime error 162 at 0001:0050.\r\n"},
        {"a name that is not UTF-8", "caf\xE9\x81.lst", 0, "@X0A         1@X0C             77"},
        {"a FIFO", "pipe.lst", 0, "@X0A         1@X0C             12"},
    };
    for (const auto& c : cases) {
        writeFile(folder / "a.cfg", kHeaders + dosLines({entry(c.path, "x")}));
        std::thread feeder;
        if (c.path == "pipe.lst") {
            feeder = std::thread([&] {
                int fd = ::open((folder / "pipe.lst").c_str(), O_WRONLY);
                std::string line = test::listingLine("PIPE.ZIP", "12", " through a pipe\r\n");
                if (::write(fd, line.data(), line.size()) < 0) ADD_FAILURE();
                ::close(fd);
            });
        }
        test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
        if (feeder.joinable()) feeder.join();
        EXPECT_EQ(run.status, c.status) << c.what << ": " << run.err;
        std::string shown = c.status == 0 ? readFile(folder / "r.bbs") : run.out;
        EXPECT_NE(shown.find(c.shown), std::string::npos) << c.what << ": " << shown;
    }
}
#endif

// Configurations of random bytes, NULs and 8-bit bytes among them: each run
// either completes or stops with a run error, and never crashes.
TEST(BadInput, RandomConfigurations) {
    std::uint64_t state = 99;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33);
    };
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "1")}));
    for (int round = 0; round < 40; ++round) {
        std::string config;
        for (unsigned i = 0, length = next() % 2000; i < length; ++i) {
            config += static_cast<char>(next() % 4 == 0 ? "\r\n\x1a\0 "[next() % 5] : next() % 256);
        }
        if (round % 2) config = kHeaders + entry("one.lst", config.substr(0, 100));
        writeFile(folder / "a.cfg", config);
        writeFile(folder / "r.bbs", "old");
        test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
        EXPECT_TRUE(run.status == 0 || run.status == 2 || run.status == 3 || run.status == 5 ||
                    run.status == 162)
            << "round " << round << ": status " << run.status << " " << run.err;
        if (run.status != 0) {
            EXPECT_EQ(readFile(folder / "r.bbs"), "old") << "round " << round;
        } else {
            EXPECT_EQ(readFile(folder / "r.bbs").rfind("@CLS@\r\n", 0), 0u) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace zel
