// Inside the console: the screen model, its operations (screen.cpp), the
// frames that realise it on the terminal (frame.cpp) and the banner
// (banner.cpp). Not for use outside src/console; the run sees console.h.
//
// ConsoleModel keeps the console's own model of the screen (size, window,
// cursor, colour, and every cell), brought up to date on every line, and
// what the terminal shows as far as the frames sent have told it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace zel {

// Bits 0 to 3 the foreground (0 to 15), 4 to 6 the background, 7 blink.
using TextAttribute = std::uint8_t;

// 11 rows of 80 cells, each its character byte then its attribute byte.
constexpr int kBannerRows = 11;
constexpr int kScreenColumns = 80;
using BannerImage = std::array<std::uint8_t, kBannerRows * kScreenColumns * 2>;
const BannerImage& bannerImage();

// A cell of the screen: its character in bits 0 to 7, its attribute in bits 8
// to 15, and kErasedCell for a blank the terminal made by clearing or
// scrolling, which a terminal may show otherwise than a written blank.
using ConsoleCell = std::uint32_t;
constexpr ConsoleCell kErasedCell = 1u << 16;
constexpr ConsoleCell kUnknownCell = ~0u;

struct ConsoleModel {
    bool present = false;  // a terminal is attached and still answering
    int fd = -1;
    bool ownsFd = false;
    bool utf8 = true;        // glyphs as UTF-8, else bytes as they are for a code page 437 terminal
    bool plainText = false;  // no cursor control: lines of plain text, no escape sequence
    bool colours = true;     // false: the terminal's own colours, SGR resets only
    int rows = 25;
    int columns = kScreenColumns;  // of the screen's 80, those shown: the terminal's width
    int windowLeft = 1, windowTop = 1, windowRight = kScreenColumns, windowBottom = 25;
    int cursorColumn = 1, cursorRowOnScreen = 1;  // screen coordinates
    TextAttribute attribute = 0x07;
    std::vector<ConsoleCell> cells;  // the model, row after row...
    std::vector<int> rowStart;       // ...each screen row's at cells[rowStart[row - 1]]
    // What the terminal shows, as far as the frames sent have told it.
    std::vector<ConsoleCell> shownCells;  // row by row; kUnknownCell where not known
    int shownColumn = 0, shownRow = 0;    // its cursor; 0 when not known
    int shownAttribute = -1;              // its colours; -1 when not known
    std::vector<TextAttribute>
        scrollsToSend;  // each scroll's new row colours, since the last frame
    int bellsToSend = 0;
    std::string pending;    // escape output not yet sent
    std::string plainLine;  // plain text: the line being written
    std::string heldNotes;  // lines for standard error, held while the console draws
};

// Attaches the model to a terminal already open on `fd`, of this size: a
// full console, in colour, until plainText or colours are changed.
// (openConsoleTerminal, in console/terminal.h, finds the terminal itself.)
void attachScreen(ConsoleModel& console, int fd, int rows, int columns, bool utf8);

// The screen operations.
void clearWindow(ConsoleModel& console);
void writeText(ConsoleModel& console, std::string_view text);
void writeNumber(ConsoleModel& console, std::int64_t value, int width);
void endLine(ConsoleModel& console);
void setForeground(ConsoleModel& console, int colour);
void setBackground(ConsoleModel& console, int colour);
void moveCursor(ConsoleModel& console, int column, int row);  // within the window
int cursorRow(const ConsoleModel& console);                   // within the window
void setWindow(ConsoleModel& console, int left, int top, int right, int bottom);
void placeImage(ConsoleModel& console, const BannerImage& image);
// One row of the image over a screen row, whatever the window, without
// moving the cursor.
void placeImageRow(ConsoleModel& console, const BannerImage& image, int imageRow, int screenRow);
// The terminal has taken a new size: the screen becomes that many rows high
// (a window down to the bottom row follows it; one left with fewer than
// kLeastWindowRows is given up, and the whole screen scrolls), with the rows
// kept where they were unless the cursor's would fall off the bottom, and
// the next frame draws it whole. Nothing when the size is the same.
void resizeConsole(ConsoleModel& console, int rows, int columns);
// Plain text: instead of the line being written, the text of these rows, a
// line for each row that holds any, without the box-drawing around it.
void writeRowsAsText(ConsoleModel& console, int firstRow, int lastRow);

// The frames.
// Sends the last frame and puts the terminal's colours, scrolling region and
// cursor as a shell expects them.
void restoreTerminal(ConsoleModel& console);
// Sends a frame: brings the terminal up to the model in one write.
void flushConsole(ConsoleModel& console);
// Sends a frame only when one is due (consoleFrameDue).
void flushConsoleWhenDue(ConsoleModel& console);

// Set about 30 times a second, by the terminal's timer, while a console is
// open: the next frame is due.
extern std::atomic<bool> consoleFrameDue;

// The fewest rows a window is kept with: the three totals, the empty line
// under them and the cursor's line, so that the summary is seen whole.
constexpr int kLeastWindowRows = 5;

constexpr std::uint8_t kBlank = ' ';

inline ConsoleCell makeCell(std::uint8_t character, TextAttribute attribute) {
    return static_cast<ConsoleCell>(attribute << 8 | character);
}

// A blank the terminal makes by clearing or scrolling in these colours.
inline ConsoleCell erasedCell(TextAttribute attribute) {
    return makeCell(kBlank, attribute) | kErasedCell;
}

inline TextAttribute attributeOf(ConsoleCell cell) { return static_cast<TextAttribute>(cell >> 8); }

inline ConsoleCell& cellAt(ConsoleModel& console, int column, int row) {
    return console.cells[static_cast<std::size_t>(console.rowStart[row - 1] + (column - 1))];
}

// The terminal can scroll the window itself only when it spans the screen's width.
inline bool terminalScrolls(const ConsoleModel& console) {
    return console.windowLeft == 1 && console.windowRight == kScreenColumns;
}

inline bool windowIsScreen(const ConsoleModel& console) {
    return terminalScrolls(console) && console.windowTop == 1 &&
           console.windowBottom == console.rows;
}

// The screen becomes `rows` high and `columns` of its 80 shown (see
// resizeConsole); false when that is its size already.
bool resizeScreen(ConsoleModel& console, int rows, int columns);

// Appends to `pending` what brings the terminal up to the model.
void composeFrame(ConsoleModel& console);
// The terminal's side of clearWindow on a window that is the whole screen.
void sendClearScreen(ConsoleModel& console);
// The terminal's side of setWindow: its scrolling region.
void sendScrollingRegion(ConsoleModel& console);

}  // namespace zel
