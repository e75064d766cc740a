// The console on terminals of every size, and on one resized during the run:
// what the built tool draws on a pseudo-terminal, as a terminal emulator
// shows it, against the 80-column drawing it must match. On W columns the
// screen is that drawing's first W columns; on too few rows for the window it
// is the last rows of the drawing on a screen tall enough for everything.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "captured_console.h"
#include "test_support.h"
#include "virtual_terminal.h"

namespace zel {
namespace {

using test::CapturedConsole;
using test::dosLines;
using test::TempFolder;
using test::VirtualTerminal;
using test::writeFile;

constexpr int kModelColumns = 80;
// A screen on which nothing of the areas below scrolls: the start-up's 60
// line ends put the window's bottom on row 61 at the most.
constexpr int kTallRows = 61;
constexpr int kRowsForWindow = 17;  // the banner, its empty row and five rows of window

// `count` directory lines for a.lst; with `wrapping`, descriptions of many
// lengths, so that some run past column 80 and take two rows.
std::vector<std::string> directoryLines(int count, bool wrapping) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        std::string description =
            wrapping ? std::string(static_cast<std::size_t>(i * 23 % 90), 'a' + i % 26) : "Area";
        lines.push_back("a.lst" + std::string(27, ' ') + description);
    }
    return lines;
}

void writeArea(const TempFolder& area, const std::vector<std::string>& directories) {
    writeFile(area / "a.lst", dosLines({"FILE.ZIP         1000 01-01-94  x"}));
    std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
    lines.insert(lines.end(), directories.begin(), directories.end());
    writeFile(area / "a.cfg", dosLines(lines));
}

// What a cell shows: its character and background, and the foreground of a
// character that is not a blank (a blank's foreground cannot be seen).
std::string shownCell(const test::ScreenCell& cell) {
    std::string shown = cell.text + "/" + std::to_string(cell.background);
    if (cell.text != " ") shown += "/" + std::to_string(cell.foreground);
    return shown + " ";
}

// Rows firstRow on of a screen, `columns` wide, as shown; past the 80-column
// drawing's last column a blank on black.
std::vector<std::string> shownRows(const VirtualTerminal& screen, int firstRow, int rows,
                                   int columns) {
    std::vector<std::string> shown;
    for (int row = firstRow; row < firstRow + rows; ++row) {
        std::string text;
        for (int column = 1; column <= columns; ++column) {
            text += column <= screen.columns ? shownCell(screen.cell(column, row))
                                             : shownCell({" ", 7, 0});
        }
        shown.push_back(text);
    }
    return shown;
}

void expectRowsEqual(const std::vector<std::string>& shown,
                     const std::vector<std::string>& expected, const std::string& what) {
    ASSERT_EQ(shown.size(), expected.size()) << what;
    for (std::size_t row = 0; row < shown.size(); ++row) {
        EXPECT_EQ(shown[row], expected[row]) << what << ", row " << row + 1;
    }
}

// The screen a run of a.cfg in `area` leaves on a terminal of this size.
void drawOnTerminal(VirtualTerminal& screen, const TempFolder& area, int* status = nullptr) {
    test::TerminalRun run =
        test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, screen.rows, screen.columns);
    if (status) *status = run.status;
    screen.feed(run.screenBytes);
}

TEST(ConsoleSizes, EveryScreenIsThe80ColumnDrawingCut) {
    TempFolder area;
    writeArea(area, directoryLines(24, true));
    VirtualTerminal tall(kTallRows, kModelColumns);
    drawOnTerminal(tall, area);
    ASSERT_EQ(tall.rowText(1).substr(0, 3), "┌") << "the tall drawing scrolled";
    ASSERT_LT(tall.cursorRow(), kTallRows) << "the tall drawing scrolled";
    struct {
        int columns, rows;
    } sizes[] = {{80, 25}, {79, 25}, {60, 30},  {40, 10}, {80, 17}, {80, 16},
                 {80, 15}, {80, 13}, {100, 12}, {20, 5},  {50, 15}};
    for (const auto& size : sizes) {
        std::string what = std::to_string(size.columns) + "x" + std::to_string(size.rows);
        int status = -1;
        VirtualTerminal screen(size.rows, size.columns);
        drawOnTerminal(screen, area, &status);
        EXPECT_EQ(status, 0) << what;
        // The 80-column drawing: on as many rows where there is a window, else
        // the tall one's last rows, down to the cursor's.
        VirtualTerminal sameRows(size.rows, kModelColumns);
        const VirtualTerminal* drawing = &tall;
        int firstRow = tall.cursorRow() - size.rows + 1;
        if (size.rows >= kRowsForWindow) {
            drawOnTerminal(sameRows, area);
            drawing = &sameRows;
            firstRow = 1;
        }
        expectRowsEqual(shownRows(screen, 1, size.rows, size.columns),
                        shownRows(*drawing, firstRow, size.rows, size.columns), what);
        EXPECT_EQ(screen.cursorRow(), drawing->cursorRow() - firstRow + 1) << what;
        EXPECT_EQ(screen.cursorColumn(), drawing->cursorColumn()) << what;
    }
}

// The rule seen from the other side, for a few sizes: on a window the banner
// stays; without one the totals are on the bottom rows, all three.
TEST(ConsoleSizes, TheSummaryEndsOnScreenWhole) {
    TempFolder area;
    writeArea(area, directoryLines(40, false));
    struct {
        int columns, rows;
        bool banner;
    } sizes[] = {{80, 17, true}, {80, 16, false}, {79, 25, true}, {40, 10, false}};
    for (const auto& size : sizes) {
        std::string what = std::to_string(size.columns) + "x" + std::to_string(size.rows);
        VirtualTerminal screen(size.rows, size.columns);
        drawOnTerminal(screen, area);
        EXPECT_EQ(screen.rowText(1).substr(0, 3) == "┌", size.banner) << what;
        int last = screen.cursorRow();
        EXPECT_EQ(last, size.rows) << what;
        std::string directories =
            std::string("  Total Directories:          40").substr(0, size.columns);
        EXPECT_EQ(screen.rowText(last - 4).substr(0, directories.size()), directories) << what;
    }
}

// The lines of a run drawn on a console of this size, straight through the
// console's operations: directories 1 to 10, then (where given) the resize,
// then directories 11 to 35 and the summary, as the terminal shows it after.
struct ResizedRun {
    int rows, columns;
    int newRows = 0, newColumns = 0;  // 0: no resize
};

void drawResizedRun(VirtualTerminal& screen, const ResizedRun& run) {
    CapturedConsole captured(run.rows, run.columns);
    ConsoleScreen& console = captured.console;
    startConsole(console);
    showProgressHeading(console, "a.cfg");
    beginDirectoryLines(console);
    DirectoryTally tally;
    tally.fileCount = 1;
    tally.byteTotal = 1000;
    for (int i = 1; i <= 10; ++i) showDirectory(console, i, tally, "Area");
    std::string before = captured.bytes();
    if (run.newRows > 0) resizeConsole(captured.model(), run.newRows, run.newColumns);
    for (int i = 11; i <= 35; ++i) showDirectory(console, i, tally, "Area");
    RunTotals totals;
    totals.directoryCount = 35;
    totals.fileTotal = 35;
    showSummary(console, totals);
    finishConsole(console);
    screen.feed(before);
    if (run.newRows > 0) {
        screen.resize(run.newRows, run.newColumns);
        screen.feed("\x1b#8");  // what the terminal shows after a resize is not known
    }
    screen.feed(captured.bytes().substr(before.size()));
}

// Once enough lines have followed a resize, the screen is the one a run on
// the new size leaves; but a window given up stays given up, and the screen
// is then the last rows of the tall drawing, as without a window.
TEST(ConsoleSizes, EnoughLinesAfterAResizeGiveTheNewSizesScreen) {
    VirtualTerminal tall(kTallRows, kModelColumns);
    drawResizedRun(tall, {kTallRows, kModelColumns});
    ASSERT_LT(tall.cursorRow(), kTallRows) << "the tall drawing scrolled";
    const ResizedRun runs[] = {
        {25, 80, 40, 80},  {25, 80, 20, 80}, {25, 80, 25, 60},  {40, 80, 17, 80}, {25, 80, 15, 50},
        {25, 60, 25, 100}, {15, 80, 25, 80}, {10, 40, 12, 100}, {30, 60, 16, 80},
    };
    for (const ResizedRun& run : runs) {
        std::string what = std::to_string(run.columns) + "x" + std::to_string(run.rows) + " to " +
                           std::to_string(run.newColumns) + "x" + std::to_string(run.newRows);
        VirtualTerminal resized(run.rows, run.columns);
        drawResizedRun(resized, run);
        VirtualTerminal fresh(run.newRows, kModelColumns);
        drawResizedRun(fresh, {run.newRows, kModelColumns});
        bool windowKept = run.rows >= kRowsForWindow && run.newRows >= kRowsForWindow;
        const VirtualTerminal& drawing = windowKept ? fresh : tall;
        int firstRow = windowKept ? 1 : tall.cursorRow() - run.newRows + 1;
        expectRowsEqual(shownRows(resized, 1, run.newRows, run.newColumns),
                        shownRows(drawing, firstRow, run.newRows, run.newColumns), what);
        EXPECT_EQ(resized.cursorRow(), drawing.cursorRow() - firstRow + 1) << what;
    }
}

// 80 x 25 to 50 x 15 while the run waits for a listing: the next frame draws
// the screen for the new size, its last 15 rows cut to 50 columns, and the
// run ends with the screen a run on 50 x 15 leaves.
TEST(ConsoleSizes, AResizeMidRunIsDrawnForTheNewSize) {
    TempFolder area;
    std::vector<std::string> directories = directoryLines(30, false);
    directories.push_back("slow.lst                        Slow");
    std::vector<std::string> after = directoryLines(20, false);
    directories.insert(directories.end(), after.begin(), after.end());
    writeArea(area, directories);
    ASSERT_EQ(::mkfifo((area / "slow.lst").c_str(), 0600), 0);
    const std::string slowListing = dosLines({"SLOW.ZIP          777 01-01-94  y"});

    auto thirtiethDrawn = [](const std::string& drawn) {
        VirtualTerminal screen(25, 80);
        screen.feed(drawn);
        return screen.rowText(24).substr(0, 36) == "   30         1           1000  Area" &&
               screen.cursorRow() == 25 && screen.cursorColumn() == 1;
    };
    std::vector<std::string> expectedAfterResize;
    {
        // The 80 x 25 screen as it stands when the run waits, cut.
        VirtualTerminal before(25, 80);
        test::TerminalOptions options;
        options.heldAt = area / "slow.lst";
        options.drawnWhileHeld = thirtiethDrawn;
        options.feedWhenHeld = slowListing;
        test::TerminalRun run = test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80, options);
        ASSERT_EQ(run.status, 0);
        ASSERT_TRUE(thirtiethDrawn(run.drawnWhileHeld));
        before.feed(run.drawnWhileHeld);
        expectedAfterResize = shownRows(before, 25 - 15 + 1, 15, 50);
    }
    // What a terminal shows just after a resize is its own affair (libvterm
    // keeps the bottom rows): here it is filled with E's, so that only the
    // run's own redraw gives the screen.
    auto resizeSpoiled = [](VirtualTerminal& screen) {
        screen.resize(15, 50);
        screen.feed("\x1b#8");  // DECALN: every cell an E
        EXPECT_EQ(screen.rowText(15), std::string(50, 'E'));
    };
    auto resizeDrawn = [&](const std::string& before, const std::string& after) {
        VirtualTerminal screen(25, 80);
        screen.feed(before);
        resizeSpoiled(screen);
        screen.feed(after);
        return shownRows(screen, 1, 15, 50) == expectedAfterResize;
    };
    test::TerminalOptions options;
    options.heldAt = area / "slow.lst";
    options.drawnWhileHeld = thirtiethDrawn;
    options.feedWhenHeld = slowListing;
    options.resizeRows = 15;
    options.resizeColumns = 50;
    options.drawnAfterResize = resizeDrawn;
    test::TerminalRun run = test::runOnTerminal({"a.cfg", "r.bbs"}, area.path, 25, 80, options);
    EXPECT_EQ(run.status, 0);
    ASSERT_TRUE(thirtiethDrawn(run.drawnWhileHeld));
    EXPECT_TRUE(run.resizeDrawn) << "the resized screen was not drawn in 3 seconds";
    VirtualTerminal resized(25, 80);
    resized.feed(run.screenBytes.substr(0, run.resizedAt));
    resizeSpoiled(resized);
    resized.feed(run.screenBytes.substr(run.resizedAt));

    ASSERT_EQ(std::remove((area / "slow.lst").c_str()), 0);
    writeFile(area / "slow.lst", slowListing);
    VirtualTerminal small(15, 50);
    drawOnTerminal(small, area);
    expectRowsEqual(shownRows(resized, 1, 15, 50), shownRows(small, 1, 15, 50), "after the resize");
    EXPECT_EQ(resized.cursorRow(), small.cursorRow());
}

}  // namespace
}  // namespace zel
