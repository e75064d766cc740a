// What the console draws, as a real terminal emulator shows it: the banner
// cell by cell, the window under it, the colours of every line, wrapping,
// hostile descriptions, small screens, and the terminal left usable at exit.
#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <regex>

#include "captured_console.h"
#include "console/screen.h"
#include "run/run.h"
#include "textio/code_page.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/interrupt.h"
#include "virtual_terminal.h"

namespace zel {
namespace {

using test::CapturedConsole;
using test::dosLines;
using test::readFile;
using test::repeat;
using test::TempFolder;
using test::VirtualTerminal;
using test::writeFile;

const std::string H = "─", V = "│";

// The banner as the board's screen shows it after start-up: characters and,
// per row, runs of attributes (first column, last column, attribute).
struct BannerRow {
    std::string text;
    std::vector<std::array<int, 3>> attributes;
};

std::vector<BannerRow> expectedBanner() {
    const std::string outerTop = "┌" + repeat(H, 76) + "┐  ";
    const std::string outerBottom = "└" + repeat(H, 76) + "┘  ";
    const std::string sides = V + " " + V + " " + V + " " + V + std::string(64, ' ') + V + " " + V +
                              " " + V + " " + V + "  ";
    std::string nameRow = sides;
    // Columns 9 to 26 are single-byte blanks in `sides`, past seven glyphs of three bytes.
    std::size_t at = 3 * 4 + 3 + 1;  // byte offset of column 9
    nameRow.replace(at, 18, "ZEL_Count   v" ZEL_VERSION);
    const std::vector<std::array<int, 3>> sidesColours = {
        {1, 2, 0x38},   {3, 4, 0x30},   {5, 6, 0x3F},   {7, 7, 0x30},   {8, 71, 0x0F},
        {72, 73, 0x3F}, {74, 75, 0x30}, {76, 77, 0x3F}, {78, 78, 0x3B}, {79, 80, 0x0F}};
    std::vector<std::array<int, 3>> nameColours = {
        {1, 2, 0x38},   {3, 4, 0x30},   {5, 6, 0x3F},   {7, 7, 0x30},   {8, 8, 0x0F},
        {9, 26, 0x0C},  {27, 32, 0x0F}, {33, 71, 0x0C}, {72, 73, 0x3F}, {74, 75, 0x30},
        {76, 77, 0x3F}, {78, 78, 0x3B}, {79, 80, 0x0F}};
    const BannerRow top = {outerTop, {{1, 77, 0x38}, {78, 78, 0x3B}, {79, 80, 0x0F}}};
    const BannerRow bottom = {outerBottom, {{1, 1, 0x38}, {2, 78, 0x3B}, {79, 80, 0x0F}}};
    return {
        top,
        {V + std::string(27, ' ') + "« ZEL Online Services »" + std::string(26, ' ') + V + "  ",
         {{1, 28, 0x38}, {29, 77, 0x3E}, {78, 78, 0x3B}, {79, 80, 0x0F}}},
        bottom,
        top,
        {V + " ┌" + H + "┐ ┌" + repeat(H, 64) + "┐ ┌" + H + "┐ " + V + "  ",
         {{1, 2, 0x38},
          {3, 4, 0x30},
          {5, 6, 0x3F},
          {7, 71, 0x30},
          {72, 73, 0x3F},
          {74, 75, 0x30},
          {76, 77, 0x3F},
          {78, 78, 0x3B},
          {79, 80, 0x0F}}},
        {sides, sidesColours},
        {nameRow, nameColours},
        {sides, sidesColours},
        {V + " └" + H + "┘ └" + repeat(H, 64) + "┘ └" + H + "┘ " + V + "  ",
         {{1, 2, 0x38},
          {3, 3, 0x30},
          {4, 6, 0x3F},
          {7, 7, 0x30},
          {8, 73, 0x3F},
          {74, 74, 0x30},
          {75, 77, 0x3F},
          {78, 78, 0x3B},
          {79, 80, 0x0F}}},
        {V + std::string(76, ' ') + V + "  ", {{1, 77, 0x38}, {78, 78, 0x3B}, {79, 80, 0x0F}}},
        bottom,
    };
}

void expectBanner(const VirtualTerminal& screen, int columns = 80) {
    std::vector<BannerRow> banner = expectedBanner();
    for (int row = 1; row <= 11; ++row) {
        const BannerRow& expected = banner[static_cast<std::size_t>(row - 1)];
        if (columns == 80) {
            EXPECT_EQ(screen.rowText(row).substr(0, expected.text.size()), expected.text)
                << "row " << row;
        }
        for (const auto& [from, to, attribute] : expected.attributes) {
            for (int column = from; column <= std::min(to, columns); ++column) {
                ASSERT_EQ(screen.attribute(column, row), attribute)
                    << "row " << row << " column " << column;
            }
        }
    }
}

// A whole run drawn on a captured console; returns the exit status.
int runOnConsole(CapturedConsole& captured, const std::vector<std::string>& arguments) {
    int status = runCount(arguments, captured.console);
    finishConsole(captured.console);
    return status;
}

// A whole run drawn on a captured console of the terminal's size, fed to
// that terminal; returns the exit status.
int drawRun(VirtualTerminal& screen, const std::vector<std::string>& arguments) {
    CapturedConsole captured(screen.rows, screen.columns);
    int status = runOnConsole(captured, arguments);
    screen.feed(captured.bytes());
    return status;
}

// A configuration of `count` directories of one 1000-byte file each. The
// listing's path must fit the configuration's 31 columns.
std::string writeArea(TempFolder& folder, int count, const std::string& description = "Area") {
    std::string listing = folder / "a.lst";
    EXPECT_LE(listing.size(), 31u) << "set TMPDIR to a shorter folder";
    writeFile(listing, dosLines({"FILE.ZIP         1000 01-01-94  x"}));
    std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
    for (int i = 0; i < count; ++i) {
        lines.push_back(listing + std::string(32 - listing.size(), ' ') + description);
    }
    writeFile(folder / "a.cfg", dosLines(lines));
    return folder / "a.cfg";
}

TEST(Console, BannerAfterStartUp) {
    CapturedConsole captured(25, 80);
    startConsole(captured.console);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
    expectBanner(screen);
    EXPECT_EQ(screen.rowText(12), std::string(80, ' '));
    EXPECT_EQ(screen.cursorRow(), 13);
    EXPECT_EQ(screen.cursorColumn(), 1);
    EXPECT_EQ(captured.model().windowTop, 13);
    EXPECT_EQ(captured.model().windowBottom, 25);
}

TEST(Console, RunLinesInTheirColours) {
    TempFolder area;
    std::string config = writeArea(area, 2);
    VirtualTerminal screen(25, 80);
    ASSERT_EQ(drawRun(screen, {config, area / "r.bbs"}), 0);
    expectBanner(screen);
    struct {
        int row;
        std::string text;
        int attribute;
    } lines[] = {
        {12, "", 0x07},
        {13, "Processing:  " + config, 0x0C},
        {14, "", 0x0C},
        {15, "    1         1           1000  Area", 0x02},
        {16, "    2         1           1000  Area", 0x02},
        {17, repeat(H, 66), 0x02},
        {18, "", 0x02},
        {19, "  Total Directories:           2", 0x02},
        {20, "  Total Files:                 2", 0x02},
        {21, "  Total MegaBytes:             0", 0x02},
        {22, "", 0x02},
    };
    for (const auto& line : lines) {
        std::string row = screen.rowText(line.row);
        EXPECT_EQ(row.substr(0, line.text.size()), line.text) << "row " << line.row;
        EXPECT_EQ(row.substr(line.text.size()).find_first_not_of(' '), std::string::npos)
            << "row " << line.row << ": " << row;
        if (!line.text.empty()) {
            EXPECT_EQ(screen.attribute(1, line.row), line.attribute) << "row " << line.row;
        }
    }
    // The terminal is left usable: the cursor under the output, colours reset.
    EXPECT_EQ(screen.cursorRow(), 23);
    EXPECT_EQ(screen.cursorColumn(), 1);
}

TEST(Console, UsageScreen) {
    VirtualTerminal screen(25, 80);
    ASSERT_EQ(drawRun(screen, {"only-one"}), 1);
    expectBanner(screen);
    EXPECT_EQ(screen.rowText(13).substr(0, 41), "Syntax:      ZEL_CNT <cfgfile> <outfile> ");
    for (int column = 1; column <= 8; ++column) EXPECT_EQ(screen.attribute(column, 13), 0x0A);
    for (int column = 9; column <= 41; ++column) EXPECT_EQ(screen.attribute(column, 13), 0x0F);
    EXPECT_EQ(screen.rowText(14), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(15),
              "   where <cfgfile>  location & name of config file" + std::string(30, ' '));
    EXPECT_EQ(screen.rowText(16), "         <outfile>  output file name" + std::string(44, ' '));
    for (int row : {15, 16}) {
        for (int column = 1; column <= 75; ++column) {
            ASSERT_EQ(screen.attribute(column, row), 0x02) << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(screen.cursorRow(), 18);
}

TEST(Console, TallScreenKeepsTheBannerOverManyDirectories) {
    TempFolder area;
    std::string config = writeArea(area, 60);
    VirtualTerminal screen(50, 80);
    ASSERT_EQ(drawRun(screen, {config, area / "r.bbs"}), 0);
    expectBanner(screen);
    EXPECT_EQ(screen.rowText(12), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(48).substr(0, 32), "  Total MegaBytes:             0");
    EXPECT_EQ(screen.rowText(46).substr(0, 32), "  Total Directories:          60");
    EXPECT_EQ(screen.rowText(43).substr(0, 36), "   60         1           1000  Area");
    EXPECT_EQ(screen.rowText(13).substr(0, 36), "   30         1           1000  Area");
    EXPECT_EQ(screen.cursorRow(), 50);
}

// (Narrower screens keep the window: console_size_test.cpp.)
TEST(Console, ScreensTooLowForTheWindowScrollTheBannerAway) {
    struct {
        int rows, columns;
    } sizes[] = {{12, 80}, {16, 80}, {10, 40}};
    for (const auto& size : sizes) {
        TempFolder area;
        std::string config = writeArea(area, 40);
        CapturedConsole captured(size.rows, size.columns);
        ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
        EXPECT_EQ(captured.model().windowTop, 1) << size.rows << "x" << size.columns;
        VirtualTerminal screen(size.rows, size.columns);
        screen.feed(captured.bytes());
        // Output starts at the screen's top row and the banner is overwritten or scrolled away.
        std::string all;
        for (int row = 1; row <= size.rows; ++row) all += screen.rowText(row) + "\n";
        EXPECT_EQ(all.find("ZEL Online Services"), std::string::npos) << all;
        EXPECT_NE(all.find("  Total MegaBytes:             0"), std::string::npos) << all;
    }
}

TEST(Console, NarrowScreenClipsTheBanner) {
    CapturedConsole captured(25, 60);
    startConsole(captured.console);
    VirtualTerminal screen(25, 60);
    screen.feed(captured.bytes());
    expectBanner(screen, 60);
    EXPECT_EQ(screen.rowText(1), "┌" + repeat(H, 59));
}

TEST(Console, LongDescriptionsWrapAtTheWindowEdge) {
    TempFolder area;
    std::string description(100, 'w');
    std::string config = writeArea(area, 1, description);
    VirtualTerminal screen(25, 80);
    ASSERT_EQ(drawRun(screen, {config, area / "r.bbs"}), 0);
    std::string line = "    1         1           1000  " + description;
    EXPECT_EQ(screen.rowText(15), line.substr(0, 80));
    EXPECT_EQ(screen.rowText(16).substr(0, 52), line.substr(80));
    EXPECT_EQ(screen.rowText(17), repeat(H, 66) + std::string(14, ' '));
}

// Numbers on the console are those of the report, blank-padded and never cut.
TEST(Console, NumbersAreShownAsTheReportWritesThem) {
    const std::int64_t values[] = {0,      7,      -7,      1000,      920192,   99999,
                                   100000, -99999, -100000, INT64_MAX, INT64_MIN};
    for (std::int64_t value : values) {
        for (int width : {1, 5, 10, 15, 21}) {
            CapturedConsole captured(1, 80);
            writeNumber(captured.model(), value, width);
            VirtualTerminal screen(1, 80);
            screen.feed(captured.bytes());
            std::string expected = formatNumber(value, width);
            EXPECT_EQ(screen.rowText(1).substr(0, expected.size()), expected) << value;
            EXPECT_EQ(captured.model().cursorColumn, 1 + static_cast<int>(expected.size()));
        }
    }
}

// Control bytes from a configuration are shown as glyphs: nothing in a
// description can move the cursor, clear the screen or change the terminal.
TEST(Console, HostileDescriptionsCannotTouchTheScreen) {
    TempFolder area;
    std::string hostile =
        "\x1b[2J\x1b[1;1HX\x1b]0;owned\x07\x1b"
        "c\x0c\x0e\x9b"
        "1;1H\x7f\t!";
    std::string config = writeArea(area, 2, hostile);
    VirtualTerminal screen(25, 80);
    ASSERT_EQ(drawRun(screen, {config, area / "r.bbs"}), 0);
    expectBanner(screen);
    std::string shown = "←[2J←[1;1HX←]0;owned←c♀♫¢1;1H⌂○!";
    EXPECT_EQ(screen.rowText(15).substr(0, 32 + shown.size()),
              "    1         1           1000  " + shown);
    EXPECT_EQ(screen.rowText(16).substr(0, 32 + shown.size()),
              "    2         1           1000  " + shown);
}

TEST(Console, TerminalLeftUsableAtExit) {
    TempFolder area;
    std::string config = writeArea(area, 1);
    VirtualTerminal screen(25, 80);
    ASSERT_EQ(drawRun(screen, {config, area / "r.bbs"}), 0);
    // What the shell writes next is in its own colours, and line feeds at the
    // bottom scroll the whole screen: the scrolling region is gone.
    screen.feed("prompt");
    EXPECT_EQ(screen.cell(1, screen.cursorRow()).foreground, -1);
    EXPECT_EQ(screen.cell(1, screen.cursorRow()).background, -1);
    screen.feed("\x1b[25;1H\n");
    EXPECT_NE(screen.rowText(1).substr(0, 3), "┌") << "row 1 scrolled with the rest";
    EXPECT_EQ(screen.rowText(1), expectedBanner()[1].text);
}

TEST(Console, ATerminalThatGoesAwayEndsOnlyTheConsole) {
    TempFolder area, devices;
    std::string config = writeArea(area, 3);
    if (!test::makeFullDevice(devices / "full")) GTEST_SKIP() << "no device node can be made here";
    ConsoleScreen console;
    int full = ::open((devices / "full").c_str(), O_WRONLY);
    ASSERT_GE(full, 0);
    attachConsole(console, full, 25, 80, true);
    EXPECT_EQ(runCount({config, area / "r.bbs"}, console), 0);
    EXPECT_FALSE(console.model->present);
    ::close(full);
    EXPECT_NE(readFile(area / "r.bbs").find("Total Directories:  @X0D         3"),
              std::string::npos);
}

TEST(CodePage, EveryByteIsOneVisibleGlyph) {
    for (int code = 0; code < 256; ++code) {
        std::string glyph;
        appendGlyph(glyph, static_cast<unsigned char>(code), true);
        VirtualTerminal screen(1, 4);
        screen.feed(glyph);
        EXPECT_EQ(screen.cursorColumn(), 2) << "byte " << code << " takes exactly one cell";
        unsigned char first = static_cast<unsigned char>(glyph[0]);
        EXPECT_TRUE(first >= 0x20 && first != 0x7F) << "byte " << code << " goes out as a control";
    }
    struct {
        unsigned char code;
        const char* utf8;
        const char* raw;
    } cases[] = {
        {0xC4, "─", "\xC4"}, {0xAE, "«", "\xAE"}, {0xDA, "┌", "\xDA"}, {0x01, "☺", "."},
        {0x1B, "←", "."},    {0x7F, "⌂", "."},    {0x80, "Ç", "\x80"}, {0xFF, "\u00A0", "\xFF"},
        {'A', "A", "A"},     {0x00, " ", "."},
    };
    for (const auto& c : cases) {
        std::string utf8, raw;
        appendGlyph(utf8, c.code, true);
        appendGlyph(raw, c.code, false);
        EXPECT_EQ(utf8, c.utf8) << int(c.code);
        EXPECT_EQ(raw, c.raw) << int(c.code);
    }
}

// The built tool on a real pseudo-terminal, at two sizes.
TEST(Console, ToolOnAPseudoTerminal) {
    for (auto [rows, columns] : {std::pair{25, 80}, std::pair{50, 100}}) {
        TempFolder out;
        test::TerminalRun run = test::runOnTerminal({"examples/zel_cnt.cfg", out / "r.bbs"},
                                                    ZEL_SOURCE_DIR, rows, columns);
        EXPECT_EQ(run.status, 0);
        VirtualTerminal screen(rows, columns);
        screen.feed(run.screenBytes);
        expectBanner(screen);
        EXPECT_EQ(screen.rowText(13).substr(0, 33), "Processing:  examples/zel_cnt.cfg");
        EXPECT_EQ(screen.rowText(15).substr(0, 58),
                  "    1         6         920192  Utilities for DOS and OS/2");
        EXPECT_EQ(screen.rowText(22).substr(0, 32), "  Total MegaBytes:             5");
        EXPECT_EQ(screen.cursorRow(), 24);
        EXPECT_TRUE(test::fileExists(out / "r.bbs"));
    }
}

// Everything a terminal emulator shows: every cell's text and colours, and the cursor.
std::string wholeScreen(const VirtualTerminal& screen) {
    std::string all;
    for (int row = 1; row <= screen.rows; ++row) {
        all += screen.rowText(row) + "\n";
        for (int column = 1; column <= screen.columns; ++column) {
            test::ScreenCell cell = screen.cell(column, row);
            all += std::to_string(cell.foreground) + "/" + std::to_string(cell.background) + " ";
        }
        all += "\n";
    }
    return all + "cursor " + std::to_string(screen.cursorRow()) + "," +
           std::to_string(screen.cursorColumn());
}

// A frame falls due before every `frameEvery`th file the run opens.
int frameEvery = 0, opensSeen = 0;
int openAndMaybeDueAFrame(const char* path, int flags) {
    if (frameEvery > 0 && ++opensSeen % frameEvery == 0) consoleFrameDue = true;
    return systemFileServices().open(path, flags);
}

// However the frames fall in a run, the terminal ends up showing the same
// screen, cell by cell, as with one frame at the end: scrolls sent as scrolls
// and lines sent late or never change nothing of it.
TEST(Console, FramesAtAnyPointLeaveTheSameScreen) {
    struct {
        int rows, columns;
    } sizes[] = {{25, 80}, {12, 80}, {25, 60}, {50, 80}};
    for (const auto& size : sizes) {
        TempFolder area;
        // Descriptions of every length up to three rows, so that lines wrap and
        // a frame falls within and between the rows of one line.
        std::string listing = area / "a.lst";
        writeFile(listing, dosLines({"FILE.ZIP         1000 01-01-94  x"}));
        std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
        for (int i = 0; i < 40; ++i) {
            lines.push_back(listing + std::string(32 - listing.size(), ' ') +
                            std::string(static_cast<std::size_t>(i * 37 % 190), 'a' + i % 26));
        }
        writeFile(area / "a.cfg", dosLines(lines));
        std::string once;
        for (int every : {0, 1, 2, 3, 5, 12, 13, 14, 27}) {
            frameEvery = every;
            opensSeen = 0;
            fileServices.open = openAndMaybeDueAFrame;
            CapturedConsole captured(size.rows, size.columns);
            int status = runOnConsole(captured, {area / "a.cfg", area / "r.bbs"});
            fileServices = systemFileServices();
            consoleFrameDue = false;
            ASSERT_EQ(status, 0);
            VirtualTerminal screen(size.rows, size.columns);
            screen.feed(captured.bytes());
            if (every == 0) {
                once = wholeScreen(screen);
            } else {
                EXPECT_EQ(wholeScreen(screen), once)
                    << size.rows << "x" << size.columns << ", a frame every " << every;
            }
        }
    }
}

// The same with lines in every colour, in the banner's window and in a window
// narrower than the screen, which the terminal cannot scroll itself.
TEST(Console, ColouredScrollsBetweenFramesLeaveTheSameScreen) {
    struct {
        int left, top, right, bottom;
    } windows[] = {{1, 13, 80, 25}, {10, 5, 50, 20}, {1, 1, 80, 25}};
    for (const auto& window : windows) {
        std::string everyLine;
        for (int every : {1, 2, 7, 13, 14, 16, 17, 40}) {
            CapturedConsole captured(25, 80);
            startConsole(captured.console);
            setWindow(captured.model(), window.left, window.top, window.right, window.bottom);
            for (int i = 0; i < 40; ++i) {
                setForeground(captured.model(), i % 16);
                setBackground(captured.model(), i * 3 % 8);
                writeText(captured.model(), "line " + std::to_string(i) + std::string(i, '*'));
                endLine(captured.model());
                if ((i + 1) % every == 0) flushConsole(captured.model());
            }
            finishConsole(captured.console);
            VirtualTerminal screen(25, 80);
            screen.feed(captured.bytes());
            if (every == 1) {
                everyLine = wholeScreen(screen);
            } else {
                EXPECT_EQ(wholeScreen(screen), everyLine)
                    << "window from row " << window.top << ", a frame every " << every;
            }
        }
    }
}

// A run of thousands of directories sends a few frames, not every line.
TEST(Console, ManyDirectoriesSendLittle) {
    TempFolder area;
    std::string config = writeArea(area, 5000);
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    std::string bytes = captured.bytes();
    EXPECT_LT(bytes.size(), 8000u);
    VirtualTerminal screen(25, 80);
    screen.feed(bytes);
    EXPECT_EQ(screen.rowText(17).substr(0, 36), " 4999         1           1000  Area");
    EXPECT_EQ(screen.rowText(21).substr(0, 32), "  Total Directories:        5000");
}

// A wait broken off by a signal calls back, errno kept, only what was handed
// down for the run's own waits, and nothing once it is taken back.
TEST(Console, AWaitBrokenOffCallsBackWhatWasHandedDown) {
    struct Case {
        bool handedDown;
        OnInterrupt onInterrupt;
        int callsBack;
    } cases[] = {
        {true, OnInterrupt::stopTheRun, 2},
        {true, OnInterrupt::carryOn, 0},
        {false, OnInterrupt::stopTheRun, 0},
    };
    for (const Case& c : cases) {
        int calledBack = 0;
        auto count = [](void* context) {
            ++*static_cast<int*>(context);
            errno = EIO;  // a frame that failed to go out
        };
        if (c.handedDown) callWhileWaitingForFile(count, &calledBack);
        int tries = 0;
        int result = retryWhileInterrupted(
            [&tries] {
                if (++tries == 3) return 0;
                errno = EINTR;
                return -1;
            },
            c.onInterrupt);
        callWhileWaitingForFile(nullptr, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(tries, 3);
        EXPECT_EQ(calledBack, c.callsBack) << c.handedDown;
        if (c.callsBack > 0) {
            EXPECT_EQ(errno, EINTR) << "the callback's errno leaked";
        }
    }
}

// While the run waits for a listing (a FIFO no one writes yet), the lines of
// the directories counted before it are on the terminal.
TEST(Console, LinesCountedAreShownWhileTheRunWaits) {
    TempFolder area;
    ASSERT_EQ(::mkfifo((area / "slow.lst").c_str(), 0600), 0);
    writeFile(area / "a.lst", dosLines({"FILE.ZIP         1000 01-01-94  x"}));
    std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
    for (int i = 0; i < 30; ++i) lines.push_back("a.lst                           Area");
    lines.push_back("slow.lst                        Slow");
    writeFile(area / "a.cfg", dosLines(lines));
    auto thirtiethShown = [](const std::string& drawn) {
        VirtualTerminal screen(25, 80);
        screen.feed(drawn);
        return screen.rowText(24).substr(0, 36) == "   30         1           1000  Area";
    };
    test::TerminalOptions options;
    options.heldAt = area / "slow.lst";
    options.drawnWhileHeld = thirtiethShown;
    options.feedWhenHeld = dosLines({"SLOW.ZIP          777 01-01-94  y"});
    test::TerminalRun run = test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80, options);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(thirtiethShown(run.drawnWhileHeld)) << "the 30th line was not shown in 3 seconds";
    VirtualTerminal screen(25, 80);
    screen.feed(run.screenBytes);
    EXPECT_EQ(screen.rowText(18).substr(0, 36), "   31         1            777  Slow");
    EXPECT_EQ(screen.rowText(23).substr(0, 32), "  Total MegaBytes:             0");
}

// A run error's message follows the lines drawn before it, under them.
TEST(Console, RunErrorFollowsTheLinesDrawn) {
    TempFolder area;
    writeFile(area / "a.lst", dosLines({"FILE.ZIP         1000 01-01-94  x"}));
    writeFile(area / "a.cfg",
              dosLines({"1", "2", "3", "4", "5", "a.lst", "a.lst", "a.lst", "gone.lst"}));
    test::TerminalRun run = test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80);
    EXPECT_EQ(run.status, 2);
    VirtualTerminal screen(25, 80);
    screen.feed(run.screenBytes);
    EXPECT_EQ(screen.rowText(17).substr(0, 31), "    3         1           1000 ");
    EXPECT_EQ(screen.rowText(18).substr(0, 31), "Runtime error 002 at 0001:0050.");
    EXPECT_EQ(screen.rowText(19).substr(0, 39), "zel_cnt: cannot open listing 'gone.lst'");
}

// The lines a run sends to a terminal without cursor control, as they were
// sent: the pseudo-terminal's line discipline makes a line feed CR LF, so
// CR CR LF comes back for each CR LF.
std::vector<std::string> plainLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string text = std::regex_replace(bytes, std::regex("\r\r\n"), "\r\n");
    std::size_t from = 0, end;
    while ((end = text.find("\r\n", from)) != std::string::npos) {
        lines.push_back(text.substr(from, end - from));
        from = end + 2;
    }
    if (from < text.size()) lines.push_back(text.substr(from) + "<no line end>");
    return lines;
}

// TERM unset, empty or "dumb": lines of plain text, no escape sequence, no
// control code; code page 437 as UTF-8 glyphs, or in another locale ASCII
// and dots.
TEST(Console, TerminalWithoutCursorControlGetsPlainLines) {
    TempFolder area;
    writeFile(area / "a.lst", dosLines({"FILE.ZIP         1000 01-01-94  x"}));
    writeFile(
        area / "a.cfg",
        dosLines({"1", "2", "3", "4", "5",
                  "a.lst" + std::string(27, ' ') + "Tools \xAE\x1b[2J\x07\x08\x9b!", "a.lst"}));
    const std::optional<std::string> unset;
    struct {
        std::vector<std::pair<std::string, std::optional<std::string>>> environment;
        std::vector<std::string> arguments;
        int status;
        std::vector<std::string> lines;  // after the title and the name and version
    } cases[] = {
        {{{"TERM", "dumb"}},
         {"a.cfg", "r.bbs"},
         0,
         {"« ZEL Online Services »", "", "Processing:  a.cfg", "",
          "    1         1           1000  Tools «←[2J•◘¢!", "    2         1           1000  ",
          repeat(H, 66), "", "  Total Directories:           2", "  Total Files:                 2",
          "  Total MegaBytes:             0", ""}},
        {{{"TERM", unset}, {"LANG", "C"}, {"LC_ALL", "C"}},
         {"a.cfg", "r.bbs"},
         0,
         {". ZEL Online Services .", "", "Processing:  a.cfg", "",
          "    1         1           1000  Tools ..[2J...!", "    2         1           1000  ",
          std::string(66, '.'), "", "  Total Directories:           2",
          "  Total Files:                 2", "  Total MegaBytes:             0", ""}},
        {{{"TERM", ""}},
         {"a.cfg"},
         1,
         {"« ZEL Online Services »", "", "Syntax:      ZEL_CNT <cfgfile> <outfile> ", "",
          "   where <cfgfile>  location & name of config file" + std::string(25, ' '),
          "         <outfile>  output file name" + std::string(39, ' '), ""}},
    };
    for (const auto& c : cases) {
        test::TerminalOptions options;
        options.environment = c.environment;
        test::TerminalRun run = test::runOnTerminal(c.arguments, area.path, 25, 80, options);
        EXPECT_EQ(run.status, c.status);
        for (char byte : run.screenBytes) {
            unsigned char code = static_cast<unsigned char>(byte);
            ASSERT_TRUE(code >= 0x20 || code == '\r' || code == '\n')
                << "control code " << int(code);
        }
        std::vector<std::string> lines = plainLines(run.screenBytes);
        ASSERT_GE(lines.size(), 2u) << run.screenBytes;
        // The name and version: "ZEL_Count   v" and the version.
        EXPECT_EQ(lines[1].substr(0, 13), "ZEL_Count   v");
        lines.erase(lines.begin() + 1);
        EXPECT_EQ(lines, c.lines);
    }
}

// NO_COLOR: the same screen cell for cell, in the terminal's own colours;
// set but empty, it asks for nothing.
TEST(Console, NoColorDrawsTheSameScreenWithoutColours) {
    TempFolder out;
    auto runWith = [&](std::optional<std::string> noColour) {
        test::TerminalOptions options;
        options.environment = {{"NO_COLOR", noColour}};
        return test::runOnTerminal({"examples/zel_cnt.cfg", out / "r.bbs"}, ZEL_SOURCE_DIR, 25, 80,
                                   options);
    };
    test::TerminalRun coloured = runWith(std::nullopt), empty = runWith(""),
                      colourless = runWith("1");
    ASSERT_EQ(colourless.status, 0);
    VirtualTerminal withColours(25, 80), emptyNoColour(25, 80), without(25, 80);
    withColours.feed(coloured.screenBytes);
    emptyNoColour.feed(empty.screenBytes);
    without.feed(colourless.screenBytes);
    expectBanner(withColours);
    EXPECT_EQ(wholeScreen(emptyNoColour), wholeScreen(withColours));
    for (int row = 1; row <= 25; ++row) {
        EXPECT_EQ(without.rowText(row), withColours.rowText(row)) << "row " << row;
        for (int column = 1; column <= 80; ++column) {
            test::ScreenCell cell = without.cell(column, row);
            ASSERT_EQ(cell.foreground, -1) << "row " << row << " column " << column;
            ASSERT_EQ(cell.background, -1) << "row " << row << " column " << column;
        }
    }
    EXPECT_EQ(without.cursorRow(), withColours.cursorRow());
    const std::regex sgr("\x1b\\[[0-9;]*m");
    std::size_t resets = 0;
    for (auto found = std::sregex_iterator(colourless.screenBytes.begin(),
                                           colourless.screenBytes.end(), sgr);
         found != std::sregex_iterator(); ++found, ++resets) {
        EXPECT_EQ(found->str(), "\x1b[0m");
    }
    EXPECT_GE(resets, 1u);
}

// SIGINT sent, or Ctrl-C typed on the terminal: then the terminal does not
// echo its own "^C" beside the console's, and echoes control characters
// again once the run has ended.
TEST(Console, InterruptShowsCaretCOnceAndKeepsTheOldReport) {
    for (bool typed : {false, true}) {
        TempFolder area;
        ASSERT_EQ(::mkfifo((area / "slow.lst").c_str(), 0600), 0);
        writeFile(area / "a.cfg", dosLines({"1", "2", "3", "4", "5", "slow.lst"}));
        writeFile(area / "r.bbs", "old bulletin");
        test::TerminalOptions options;
        options.heldAt = area / "slow.lst";
        options.interruptWhenHeld = true;
        options.interruptByTyping = typed;
        test::TerminalRun run = test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80, options);
        EXPECT_EQ(run.status, 255) << typed;
        VirtualTerminal screen(25, 80);
        screen.feed(run.screenBytes);
        EXPECT_EQ(screen.rowText(15), "^C" + std::string(78, ' ')) << typed;
        std::size_t shown = 0;
        for (std::size_t at = 0; (at = run.screenBytes.find("^C", at)) != std::string::npos; ++at) {
            ++shown;
        }
        EXPECT_EQ(shown, 1u) << typed;
        EXPECT_TRUE(run.controlsEchoedAtExit) << typed;
        EXPECT_EQ(readFile(area / "r.bbs"), "old bulletin");
        EXPECT_EQ(test::folderEntries(area.path),
                  (std::vector<std::string>{"a.cfg", "r.bbs", "slow.lst"}));
    }
}

}  // namespace
}  // namespace zel
