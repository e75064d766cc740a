// What the console draws, as a real terminal emulator shows it: the banner
// cell by cell, the window under it, the colours of every line, wrapping,
// hostile descriptions, small screens, and the terminal left usable at exit.
#include "console/console.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "run/run.h"
#include "test_support.h"
#include "virtual_terminal.h"

namespace zel {
namespace {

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

// The console's output captured in a file instead of a terminal.
struct CapturedConsole {
    TempFolder folder;
    int fd;
    ConsoleScreen console;
    CapturedConsole(int rows, int columns, bool utf8 = true) {
        fd = ::open((folder / "screen").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        attachConsole(console, fd, rows, columns, utf8);
    }
    ~CapturedConsole() { ::close(fd); }
    std::string bytes() {
        flushConsole(console);
        return readFile(folder / "screen");
    }
};

// A whole run drawn on a captured console; returns the exit status.
int runOnConsole(CapturedConsole& captured, const std::vector<std::string>& arguments) {
    int status = runCount(arguments, captured.console);
    finishConsole(captured.console);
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
    EXPECT_EQ(captured.console.windowTop, 13);
    EXPECT_EQ(captured.console.windowBottom, 25);
}

TEST(Console, RunLinesInTheirColours) {
    TempFolder area;
    std::string config = writeArea(area, 2);
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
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
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {"only-one"}), 1);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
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
    CapturedConsole captured(50, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    VirtualTerminal screen(50, 80);
    screen.feed(captured.bytes());
    expectBanner(screen);
    EXPECT_EQ(screen.rowText(12), std::string(80, ' '));
    EXPECT_EQ(screen.rowText(48).substr(0, 32), "  Total MegaBytes:             0");
    EXPECT_EQ(screen.rowText(46).substr(0, 32), "  Total Directories:          60");
    EXPECT_EQ(screen.rowText(43).substr(0, 36), "   60         1           1000  Area");
    EXPECT_EQ(screen.rowText(13).substr(0, 36), "   30         1           1000  Area");
    EXPECT_EQ(screen.cursorRow(), 50);
}

TEST(Console, SmallScreensIgnoreTheWindow) {
    struct {
        int rows, columns;
    } sizes[] = {{12, 80}, {25, 60}};
    for (const auto& size : sizes) {
        TempFolder area;
        std::string config = writeArea(area, 40);
        CapturedConsole captured(size.rows, size.columns);
        ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
        EXPECT_EQ(captured.console.windowTop, 1) << size.rows << "x" << size.columns;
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
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
    std::string line = "    1         1           1000  " + description;
    EXPECT_EQ(screen.rowText(15), line.substr(0, 80));
    EXPECT_EQ(screen.rowText(16).substr(0, 52), line.substr(80));
    EXPECT_EQ(screen.rowText(17), repeat(H, 66) + std::string(14, ' '));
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
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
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
    CapturedConsole captured(25, 80);
    ASSERT_EQ(runOnConsole(captured, {config, area / "r.bbs"}), 0);
    VirtualTerminal screen(25, 80);
    screen.feed(captured.bytes());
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
    TempFolder area;
    std::string config = writeArea(area, 3);
    ConsoleScreen console;
    int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    attachConsole(console, full, 25, 80, true);
    EXPECT_EQ(runCount({config, area / "r.bbs"}, console), 0);
    EXPECT_FALSE(console.present);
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

TEST(Console, InterruptShowsCaretCAndKeepsTheOldReport) {
    TempFolder area;
    ASSERT_EQ(::mkfifo((area / "slow.lst").c_str(), 0600), 0);
    writeFile(area / "a.cfg", dosLines({"1", "2", "3", "4", "5", "slow.lst"}));
    writeFile(area / "r.bbs", "old bulletin");
    test::TerminalRun run =
        test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80, area / "slow.lst");
    EXPECT_EQ(run.status, 255);
    VirtualTerminal screen(25, 80);
    screen.feed(run.screenBytes);
    EXPECT_EQ(screen.rowText(15).substr(0, 3), "^C ");
    EXPECT_EQ(readFile(area / "r.bbs"), "old bulletin");
    EXPECT_EQ(test::folderEntries(area.path),
              (std::vector<std::string>{"a.cfg", "r.bbs", "slow.lst"}));
}

}  // namespace
}  // namespace zel
