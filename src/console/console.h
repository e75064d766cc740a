// The console: what a sysop watching the run sees. A banner stays in the top
// eleven rows while all later output scrolls in a window from row 13 to the
// bottom row, in the sixteen colours of the PC text screen.
//
// ConsoleScreen keeps its own model of the screen (size, window, cursor,
// colour, and every cell), brought up to date on every line, and realises it
// on the controlling terminal with standard escape sequences in frames: at
// most about 30 a second, and at once wherever the run may stop or wait. A
// frame sends only the cells that differ from what the terminal shows, and
// the window's scrolls as scrolls, so lines that scroll through the window
// between two frames cost nothing. Text is code page 437: each byte is shown
// by its glyph, and no byte of a configuration file can reach the terminal as
// a control: only carriage return, line feed, backspace and bell act.
//
// The screen is 80 columns wide whatever the terminal: a narrower one shows
// each row's first cells and is sent nothing past its last column, so that no
// row wraps. A terminal with too few rows for the banner and a window under it
// gets no window: the banner and every line after it scroll the whole screen
// as lines. A terminal resized during the run (SIGWINCH; on Windows the
// console window) is drawn whole again for its new size at the next frame.
//
// A terminal without cursor control (TERM dumb or unset) gets plain text
// instead: the banner's text and then every line, ended with CR LF, without
// one escape sequence. With NO_COLOR set the console is drawn as ever but in
// the terminal's own colours.
//
// With no terminal (cron, a service) the console is absent and shows nothing,
// except the usage text, which then goes plainly to standard error so that a
// script that called the tool wrongly sees why. A terminal that goes away
// mid-run ends the console for the rest of the run, never the run.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/tally.h"
#include "tally/totals.h"
// The glyphs the console shows text in, which the check shows listing text in too.
#include "textio/code_page.h"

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

struct ConsoleScreen {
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

// Attaches the console to a terminal already open on `fd`, of this size: a
// full console, in colour, until plainText or colours are changed.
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
// One row of the image over a screen row, whatever the window, without
// moving the cursor.
void placeImageRow(ConsoleScreen& console, const BannerImage& image, int imageRow, int screenRow);
// The terminal has taken a new size: the screen becomes that many rows high
// (a window down to the bottom row follows it; one left with fewer than
// kLeastWindowRows is given up, and the whole screen scrolls), with the rows
// kept where they were unless the cursor's would fall off the bottom, and
// the next frame draws it whole. Nothing when the size is the same.
void resizeConsole(ConsoleScreen& console, int rows, int columns);
// Plain text: instead of the line being written, the text of these rows, a
// line for each row that holds any, without the box-drawing around it.
void writeRowsAsText(ConsoleScreen& console, int firstRow, int lastRow);
// Sends the last frame and puts the terminal's colours, scrolling region and
// cursor as a shell expects them.
void restoreTerminal(ConsoleScreen& console);
// Sends a frame: brings the terminal up to the model in one write.
void flushConsole(ConsoleScreen& console);
// Sends a frame only when one is due (consoleFrameDue).
void flushConsoleWhenDue(ConsoleScreen& console);

// The fewest rows a window is kept with: the three totals, the empty line
// under them and the cursor's line, so that the summary is seen whole.
constexpr int kLeastWindowRows = 5;

// The console lines of a run. Each directory line is sent with the next
// frame due; everything else at once.
void startConsole(ConsoleScreen& console);
void showUsage(ConsoleScreen& console);
void showProgressHeading(ConsoleScreen& console, std::string_view configPath);
void beginDirectoryLines(ConsoleScreen& console);
void showDirectory(ConsoleScreen& console, std::int64_t directoryNumber,
                   const DirectoryTally& tally, std::string_view description);
void showSummary(ConsoleScreen& console, const RunTotals& totals);
void showInterrupt(ConsoleScreen& console);
// A line for standard error that does not stop the run ("3 listed files not
// found"): written at once without a console, else held until the console is
// finished, so that it cannot tear the picture on the same terminal.
void showNote(ConsoleScreen& console, std::string_view line);
// Leaves the terminal usable: colours reset, the whole screen scrolling again,
// the cursor below the last line. The banner and the output stay on screen.
void finishConsole(ConsoleScreen& console);

// Set about 30 times a second, by the terminal's timer, while a console is
// open: the next frame is due.
extern std::atomic<bool> consoleFrameDue;

}  // namespace zel
