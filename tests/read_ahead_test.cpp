// The read-ahead: hints only. With the window off, of one directory or of
// the most, its threads resting or all of them hinting every directory, a
// run does the same file operations in the same order and ends the same
// way; a listing ahead that fails is met only when the run reaches it; an
// interrupt still ends the run at once. And the hints' own reading of the
// configuration cuts the same lines as the run's.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "run/read_ahead_paths.h"
#include "run/run.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/line_reader.h"
#include "textio/read_ahead.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::folderEntries;
using test::readFile;
using test::TempFolder;
using test::writeFile;

const std::string kHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});

// The window and the pool as a test sets them, put back at its end.
struct HintsSet {
    HintsSet(const char* window, bool cold) {
        ::setenv("ZEL_READ_AHEAD", window, 1);
        takeEveryHintAsCold(cold);
    }
    ~HintsSet() {
        ::unsetenv("ZEL_READ_AHEAD");
        takeEveryHintAsCold(false);
    }
};

TEST(ReadAhead, WindowFromTheEnvironment) {
    struct {
        const char* set;  // null: not set
        std::size_t window;
    } cases[] = {
        {nullptr, kReadAheadDefault}, {"", kReadAheadDefault}, {"0", 0},   {"1", 1},
        {"64", 64},                   {"1000", kReadAheadMost}, {"x", kReadAheadDefault},
        {"-1", kReadAheadDefault},    {"8k", kReadAheadDefault},
    };
    for (const auto& c : cases) {
        if (c.set) ::setenv("ZEL_READ_AHEAD", c.set, 1);
        else ::unsetenv("ZEL_READ_AHEAD");
        EXPECT_EQ(readAheadWindow(), c.window) << (c.set ? c.set : "(not set)");
    }
    ::unsetenv("ZEL_READ_AHEAD");
}

// Every line the line reader gives, and the hints' reading of the same bytes.
TEST(ReadAhead, HintLinesAreTheLineReadersLines) {
    std::string split(65535, 'x');  // a carriage return at the end of the hints' first block
    const std::string cases[] = {
        "a\r\nb\nc\rd",       "a\r\n\r\n",       "\n\n\r\r\n",   "a\x1A" "b\r\nc",
        std::string(300, 'L') + "\r\nshort", split + "\r\nnext\r\n", "", "only",
    };
    for (const std::string& bytes : cases) {
        TempFolder folder;
        writeFile(folder / "t.cfg", bytes);
        std::vector<std::string> expected, got;
        TextLineReader reader(4096);
        openText(reader, folder / "t.cfg", FailurePoint::openConfig, FailurePoint::readConfig,
                 "configuration");
        while (!atEnd(reader)) expected.emplace_back(readLineView(reader));
        closeText(reader, FailurePoint::closeConfig);
        HintLines* lines = openHintLines(folder / "t.cfg");
        ASSERT_NE(lines, nullptr);
        for (std::string line; nextHintLine(lines, line);) got.push_back(line);
        closeHintLines(lines);
        EXPECT_EQ(got, expected) << bytes.substr(0, 40);
    }
    TempFolder folder;
    test::makeFolder(folder / "f");
    EXPECT_EQ(openHintLines(folder / "f"), nullptr);
    EXPECT_EQ(openHintLines(folder / "missing"), nullptr);
}

// The paths hinted, directory by directory: the configuration's entries,
// then the board's areas; what a base reads beside it.
TEST(ReadAhead, PathsInTheRunsOrder) {
    TempFolder folder;
    writeFile(folder / "a.cfg",
              kHeaders + dosLines({entryLine("one.lst", "One"), "", entryLine("sbbs/d.sid", "S"),
                                   entryLine("enigma.sqlite#tag", "E")}));
    AreaList areas;
    areas.areas.resize(3);
    areas.areas[0].basePath = "data/x.sid";
    areas.areas[0].folderPath = "files/x";
    areas.areas[0].baseThere = true;
    areas.areas[1].basePath = "data/none.dat";  // neither there nor to look for: no path
    areas.areas[2].basePath = "data/y.dat";
    areas.areas[2].baseToLookFor = true;
    const std::vector<std::vector<std::string>> byBase = {
        {"one.lst"}, {}, {"sbbs/d.sid", "sbbs/d.shd"}, {"enigma.sqlite#tag", "enigma.sqlite"},
        {"data/x.sid", "data/x.shd"}, {}, {"data/y.dat"}};
    for (ListingStyle style : {ListingStyle::pcboard, ListingStyle::folder}) {
        RunAhead ahead;
        RunOptions options;
        options.listingStyle = style;
        ASSERT_TRUE(openRunAhead(ahead, folder / "a.cfg", options, areas));
        std::vector<std::vector<std::string>> expected = byBase;
        if (style == ListingStyle::folder) {  // the areas' folders: only the first names one
            expected[4] = {"files/x"};
            expected[6].clear();
        }
        for (std::size_t index = 0; index < expected.size(); ++index) {
            std::vector<std::string> paths;
            EXPECT_TRUE(aheadPathsOf(&ahead, index, paths)) << index;
            EXPECT_EQ(paths, expected[index]) << index;
        }
        std::vector<std::string> none;
        EXPECT_FALSE(aheadPathsOf(&ahead, expected.size(), none));
        stopRunAhead(ahead);
    }
}

// The run's counted operations, one of them made to fail: as the fault
// sweep counts them, so that a hint made through the services would show.
struct Counted {
    long failAt = 0;
    int error = 0;
    const char* failingName = nullptr;  // or: fail every open and read of this listing
    long count = 0;
} counted;

bool failsNow(const char* path = nullptr) {
    if (path && counted.failingName && std::strstr(path, counted.failingName)) {
        errno = counted.error;
        return true;
    }
    if (++counted.count != counted.failAt) return false;
    errno = counted.error;
    return true;
}

FileServices countingServices() {
    FileServices services = systemFileServices();
    services.open = [](const char* path, int flags) {
        return failsNow(path) ? -1 : systemFileServices().open(path, flags);
    };
    services.read = [](int fd, void* into, std::size_t size) -> ssize_t {
        return failsNow() ? -1 : systemFileServices().read(fd, into, size);
    };
    services.close = [](int fd) {
        int closed = systemFileServices().close(fd);
        return failsNow() ? -1 : closed;
    };
    services.createTemporary = [](char* pattern) {
        return failsNow() ? -1 : systemFileServices().createTemporary(pattern);
    };
    services.write = [](int fd, const void* bytes, std::size_t size) -> ssize_t {
        return failsNow() ? -1 : systemFileServices().write(fd, bytes, size);
    };
    services.rename = [](const char* from, const char* to) {
        return failsNow() ? -1 : systemFileServices().rename(from, to);
    };
    return services;
}

// Twelve listings, one of several blocks, and an old report; where asked,
// the fourth listing is missing.
struct RunArea {
    TempFolder folder;
    std::string oldReport = "last night's bulletin\r\n";
    explicit RunArea(bool fourthMissing) {
        test::makeFolder(folder / "areas");
        std::vector<std::string> lines;
        for (int i = 0; i < 12; ++i) {
            std::string name = "areas/" + std::string(1, static_cast<char>('a' + i)) + ".lst";
            std::string listing = test::listingLine("A" + std::to_string(i) + ".ZIP",
                                                    std::to_string(100 + i), " 01-01-94  a");
            if (i == 1) {
                for (int line = 0; line < 20000; ++line) listing += "B.ZIP       1 x\r\n";
            }
            if (i != 3 || !fourthMissing) writeFile(folder / name, dosLines({listing}));
            lines.push_back(entryLine(name, "Area"));
        }
        writeFile(folder / "z.cfg", kHeaders + dosLines(lines));
        writeFile(folder / "r.bbs", oldReport);
    }
};

struct Outcome {
    int code = 0;
    FailurePoint point = FailurePoint::interrupt;
    std::string detail, report;
    long operations = 0;
    std::vector<std::string> entries;
    bool operator==(const Outcome& o) const {
        return code == o.code && point == o.point && detail == o.detail && report == o.report &&
               operations == o.operations && entries == o.entries;
    }
};

Outcome runCounted(long failAt, int error, const char* failingName = nullptr,
                   bool fourthMissing = false) {
    RunArea area(fourthMissing);
    char here[4096];
    EXPECT_NE(::getcwd(here, sizeof here), nullptr);
    EXPECT_EQ(::chdir(area.folder.path.c_str()), 0);
    counted = {failAt, error, failingName, 0};
    fileServices = countingServices();
    Outcome outcome;
    ConsoleScreen noConsole;
    try {
        runCount({"z.cfg", "r.bbs"}, noConsole);
    } catch (const RunError& stopped) {
        outcome.code = stopped.code;
        outcome.point = stopped.point;
        outcome.detail = stopped.detail;
    }
    fileServices = systemFileServices();
    outcome.operations = counted.count;
    EXPECT_EQ(::chdir(here), 0);
    outcome.report = readFile(area.folder / "r.bbs");
    outcome.entries = folderEntries(area.folder.path);
    return outcome;
}

struct WindowCase {
    const char* window;
    bool cold;
};
const WindowCase kWindows[] = {{"1", false}, {"1", true}, {"64", false}, {"64", true}};

// Each counted operation of a run made to fail in turn: with every window
// the same operations in the same order, and the same end.
TEST(ReadAhead, FaultsMeetTheRunAsWithoutIt) {
    Outcome whole;
    {
        HintsSet off("0", false);
        whole = runCounted(0, 0);
    }
    ASSERT_EQ(whole.code, 0) << whole.detail;
    ASSERT_GT(whole.operations, 40);
    ASSERT_NE(whole.report.find("Area"), std::string::npos);
    for (int error : {EIO, ENOENT}) {
        for (long failAt = 0; failAt <= whole.operations; ++failAt) {
            Outcome without;
            {
                HintsSet off("0", false);
                without = runCounted(failAt, error);
            }
            for (const WindowCase& c : kWindows) {
                HintsSet set(c.window, c.cold);
                Outcome with = runCounted(failAt, error);
                EXPECT_TRUE(with == without)
                    << "window " << c.window << (c.cold ? " cold" : "") << ", operation "
                    << failAt << " failing with " << std::strerror(error) << ": " << with.code
                    << " '" << with.detail << "' after " << with.operations << " operations, not "
                    << without.code << " '" << without.detail << "' after "
                    << without.operations;
            }
        }
    }
}

// A listing ahead of the run that is missing or cannot be opened: the run
// reads the three before it, stops at it with its own code and location, and
// writes nothing; the old report stays.
TEST(ReadAhead, AListingAheadThatFailsIsMetInItsTurn) {
    struct {
        const char* what;
        bool fourthMissing;
        const char* failingName;
        int error;
        int code;
        const char* detail;
    } cases[] = {
        {"missing", true, nullptr, 0, 2, "cannot open listing 'areas/d.lst': No such file"},
        {"no access", false, "areas/d.lst", EACCES, 5,
         "cannot open listing 'areas/d.lst': Permission denied"},
        {"input/output error", false, "areas/d.lst", EIO, 162,
         "cannot open listing 'areas/d.lst': Input/output error"},
    };
    for (const auto& c : cases) {
        Outcome without;
        {
            HintsSet off("0", false);
            without = runCounted(0, c.error, c.failingName, c.fourthMissing);
        }
        EXPECT_EQ(without.code, c.code) << c.what << ": " << without.detail;
        EXPECT_EQ(without.point, FailurePoint::openListing) << c.what;
        EXPECT_NE(without.detail.find(c.detail), std::string::npos) << c.what << ": "
                                                                    << without.detail;
        EXPECT_EQ(without.report, "last night's bulletin\r\n") << c.what;
        EXPECT_EQ(without.entries, (std::vector<std::string>{"areas", "r.bbs", "z.cfg"}))
            << c.what;
        for (const WindowCase& w : kWindows) {
            HintsSet set(w.window, w.cold);
            Outcome with = runCounted(0, c.error, c.failingName, c.fourthMissing);
            EXPECT_TRUE(with == without) << c.what << ", window " << w.window
                                         << (w.cold ? " cold" : "") << ": " << with.code << " '"
                                         << with.detail << "'";
        }
    }
}

// Ctrl-C or SIGTERM sent to the process while the hints' threads are busy
// with the listings after a FIFO whose writer never writes: the signal
// reaches the run's own thread, which ends at once with 255 and no report.
TEST(ReadAhead, AnInterruptDuringTheHintsEndsTheRun) {
    for (int signal : {SIGINT, SIGTERM}) {
        for (const WindowCase& w : kWindows) {
            TempFolder folder;
            std::vector<std::string> lines;
            for (int i = 0; i < 200; ++i) {
                std::string name = "l" + std::to_string(i) + ".lst";
                writeFile(folder / name, dosLines({test::listingLine("A.ZIP", "1", " x")}));
                lines.push_back(entryLine(i == 5 ? "slow.lst" : name, "Area"));
            }
            ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
            writeFile(folder / "a.cfg", kHeaders + dosLines(lines));
            pid_t child = ::fork();
            if (child == 0) {
                HintsSet set(w.window, w.cold);
                if (::chdir(folder.path.c_str()) != 0) ::_exit(120);
                if (::open("slow.lst", O_RDWR) < 0) ::_exit(121);  // held open, never written
                static int sent;
                sent = signal;
                fileServices.read = [](int fd, void* into, std::size_t size) -> ssize_t {
                    struct stat info;
                    // To the process, not the thread: any thread not blocking it may take it.
                    if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) ::kill(::getpid(), sent);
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
                FAIL() << "window " << w.window << ": still running 20 s after the signal";
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 255) << "window " << w.window << ", signal " << signal;
            EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
        }
    }
}

}  // namespace
}  // namespace zel
