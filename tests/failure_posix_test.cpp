// Faults the system itself makes, on POSIX systems: a full and a read-only
// file system in a mount namespace of the test's own, a limit on open files,
// an interrupt just before a read that waits; and bad input through FIFOs,
// symbolic links and names that are not UTF-8. Each run stops with the right
// code, or completes, and the earlier report is left exactly as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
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
    if (!test::waitForChild(child, status, 20000))
        FAIL() << "the run was still waiting 20 s after the interrupt";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
}

// ---------------------------------------------------------------------------
// Bad input through FIFOs and symbolic links (the rest is in failure_test.cpp).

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
    // Under qemu-user the peak holds the emulator's own code cache too, which
    // grows with the code a run goes through; a line kept would be a gigabyte.
#if defined(ZEL_CNT_EMULATOR)
    const long kMostGrowthKib = 4096;
#else
    const long kMostGrowthKib = 1024;
#endif
    EXPECT_LT(huge.peakMemoryKib - small.peakMemoryKib, kMostGrowthKib)
        << "peak memory " << huge.peakMemoryKib << " KiB against " << small.peakMemoryKib;
}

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

}  // namespace
}  // namespace zel
