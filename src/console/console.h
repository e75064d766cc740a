// The console: what a sysop watching the run sees. A banner stays in the top
// eleven rows while all later output scrolls in a window from row 13 to the
// bottom row, in the sixteen colours of the PC text screen.
//
// ConsoleScreen keeps its own model of the screen (size, window, cursor,
// colour, and every cell) and realises it on the controlling terminal with
// standard escape sequences. Text is code page 437: each byte is shown by its
// glyph, and no byte of a configuration file can reach the terminal as a
// control: only carriage return, line feed, backspace and bell act.
//
// With no terminal (cron, a service) the console is absent and shows nothing,
// except the usage text, which then goes plainly to standard error so that a
// script that called the tool wrongly sees why. A terminal that goes away
// mid-run ends the console for the rest of the run, never the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/totals.h"
#include "tally/tally.h"

namespace zel {

// Bits 0 to 3 the foreground (0 to 15), 4 to 6 the background, 7 blink.
using TextAttribute = std::uint8_t;

// 11 rows of 80 cells, each its character byte then its attribute byte.
constexpr int kBannerRows = 11;
constexpr int kScreenColumns = 80;
using BannerImage = std::array<std::uint8_t, kBannerRows * kScreenColumns * 2>;
const BannerImage& bannerImage();

struct ConsoleScreen {
    bool present = false;  // a terminal is attached and still answering
    int fd = -1;
    bool ownsFd = false;
    bool utf8 = true;  // glyphs as UTF-8, else bytes as they are for a code page 437 terminal
    int rows = 25;
    int columns = kScreenColumns;  // the terminal's width, at most 80
    int windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = 25;
    int cursorColumn = 1, cursorRowOnScreen = 1;  // screen coordinates
    TextAttribute attribute = 0x07;
    std::vector<std::uint16_t> cells;  // attribute << 8 | character, row by row
    std::string pending;               // escape output not yet sent
    int shownAttribute = -1;           // the colours the terminal has now
};

// Attaches the console to a terminal already open on `fd`, of this size.
// (openConsoleTerminal, in console/terminal.h, finds the terminal itself.)
void attachConsole(ConsoleScreen& console, int fd, int rows, int columns, bool utf8);

// The screen operations.
void clearWindow(ConsoleScreen& console);
void writeText(ConsoleScreen& console, std::string_view text);
void writeNumber(ConsoleScreen& console, std::int64_t value, int width);
void endLine(ConsoleScreen& console);
void setForeground(ConsoleScreen& console, int colour);
void setBackground(ConsoleScreen& console, int colour);
void moveCursor(ConsoleScreen& console, int column, int row);  // within the window
int cursorRow(const ConsoleScreen& console);                   // within the window
void setWindow(ConsoleScreen& console, int left, int top, int right, int bottom);
void placeImage(ConsoleScreen& console, const BannerImage& image);
// Sends what the operations above have built, in one write.
void flushConsole(ConsoleScreen& console);

// The console lines of a run, each sent in one write.
void startConsole(ConsoleScreen& console);
void showUsage(ConsoleScreen& console);
void showProgressHeading(ConsoleScreen& console, std::string_view configPath);
void beginDirectoryLines(ConsoleScreen& console);
void showDirectory(ConsoleScreen& console, std::int64_t directoryNumber,
                   const DirectoryTally& tally, std::string_view description);
void showSummary(ConsoleScreen& console, const RunTotals& totals);
void showInterrupt(ConsoleScreen& console);
// Leaves the terminal usable: colours reset, the whole screen scrolling again,
// the cursor below the last line. The banner and the output stay on screen.
void finishConsole(ConsoleScreen& console);

// One code page 437 character as the terminal shows it.
void appendGlyph(std::string& out, unsigned char code, bool utf8);

}  // namespace zel
