// The console's screen model and how it is realised on a terminal.
//
// The model follows the PC text screen: the cursor wraps at the window's right
// column and a line feed on the window's bottom row scrolls the window. The
// terminal is told the same with cursor addressing, SGR colours and, for a
// window as wide as the screen, a scrolling region; a narrower window is
// scrolled by drawing its rows again from the model.
#include <algorithm>

#include "console/console.h"
#include "console/terminal.h"
#include "textio/textio.h"

namespace zel {

namespace {

constexpr std::uint8_t kBlank = ' ';
constexpr TextAttribute kStartAttribute = 0x07;  // light grey on black, blink off

// SGR numbers the colours red, green, yellow, blue, magenta, cyan, white from
// 1; the PC numbers them blue, green, cyan, red, magenta, brown, grey.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

std::uint16_t makeCell(std::uint8_t character, TextAttribute attribute) {
    return static_cast<std::uint16_t>(attribute << 8 | character);
}

std::uint16_t& cellAt(ConsoleScreen& console, int column, int row) {
    return console.cells[static_cast<std::size_t>((row - 1) * console.columns + (column - 1))];
}

// ESC [ row ; column H: put the terminal's cursor on a cell.
void sendCursorTo(ConsoleScreen& console, int column, int row) {
    console.pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
}

void sendCursor(ConsoleScreen& console) {
    sendCursorTo(console, console.cursorColumn, console.cursorRowOnScreen);
}

// ESC [ 0 ; fg ; bg m. The bright colours 8 to 15 are SGR 90 to 97: bold does
// not brighten on every terminal, and dark grey sent as bold black shows black.
void sendAttribute(ConsoleScreen& console, TextAttribute attribute) {
    if (attribute == console.shownAttribute) return;
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    int sgrForeground =
        foreground < 8 ? 30 + kAnsiColour[foreground] : 90 + kAnsiColour[foreground - 8];
    console.pending += "\x1b[0;" + std::to_string(sgrForeground) + ";" +
                       std::to_string(40 + kAnsiColour[background]);
    if (attribute & 0x80) console.pending += ";5";  // blink
    console.pending += "m";
    console.shownAttribute = attribute;
}

// One row down, scrolling the region at its bottom. A terminal's line
// discipline may turn a line feed into CR LF, so away from the left column the
// escape that does the same without a carriage return is sent instead.
void sendIndex(ConsoleScreen& console) {
    console.pending += console.cursorColumn == 1 ? "\n"
                                                 : "\x1b"
                                                   "D";
}

// The terminal can scroll the window itself only when it spans the screen's width.
bool terminalScrolls(const ConsoleScreen& console) {
    return console.windowLeft == 1 && console.windowRight == console.columns;
}

bool windowIsScreen(const ConsoleScreen& console) {
    return terminalScrolls(console) && console.windowTop == 1 &&
           console.windowBottom == console.rows;
}

void drawCells(ConsoleScreen& console, int row, int fromColumn, int toColumn) {
    sendCursorTo(console, fromColumn, row);
    for (int column = fromColumn; column <= toColumn; ++column) {
        std::uint16_t cell = cellAt(console, column, row);
        sendAttribute(console, static_cast<TextAttribute>(cell >> 8));
        appendGlyph(console.pending, static_cast<unsigned char>(cell & 0xFF), console.utf8);
    }
}

// Moves the window's content up one row; the new bottom row is blank in the
// current attribute. The cursor is on the window's bottom row.
void scrollWindow(ConsoleScreen& console) {
    for (int row = console.windowTop; row < console.windowBottom; ++row) {
        for (int column = console.windowLeft; column <= console.windowRight; ++column) {
            cellAt(console, column, row) = cellAt(console, column, row + 1);
        }
    }
    for (int column = console.windowLeft; column <= console.windowRight; ++column) {
        cellAt(console, column, console.windowBottom) = makeCell(kBlank, console.attribute);
    }
    if (terminalScrolls(console)) {
        sendAttribute(console, console.attribute);  // the new row takes the current background
        sendIndex(console);
        return;
    }
    for (int row = console.windowTop; row <= console.windowBottom; ++row) {
        drawCells(console, row, console.windowLeft, console.windowRight);
    }
    sendCursor(console);
}

void carriageReturn(ConsoleScreen& console) {
    console.cursorColumn = console.windowLeft;
    if (console.windowLeft == 1) {
        console.pending += "\r";
    } else {
        sendCursor(console);
    }
}

void lineFeed(ConsoleScreen& console) {
    if (console.cursorRowOnScreen == console.windowBottom) {
        scrollWindow(console);
        return;
    }
    console.cursorRowOnScreen += 1;
    if (terminalScrolls(console)) {
        sendIndex(console);
    } else {
        sendCursor(console);
    }
}

void writeCharacter(ConsoleScreen& console, unsigned char code) {
    switch (code) {
        case '\r':
            carriageReturn(console);
            return;
        case '\n':
            lineFeed(console);
            return;
        case '\b':
            if (console.cursorColumn > console.windowLeft) {
                console.cursorColumn -= 1;
                console.pending += "\b";
            }
            return;
        case '\a':
            console.pending += "\a";
            return;
    }
    cellAt(console, console.cursorColumn, console.cursorRowOnScreen) =
        makeCell(code, console.attribute);
    sendAttribute(console, console.attribute);
    appendGlyph(console.pending, code, console.utf8);
    console.cursorColumn += 1;
    if (console.cursorColumn > console.windowRight) {
        carriageReturn(console);
        lineFeed(console);
    }
}

}  // namespace

void attachConsole(ConsoleScreen& console, int fd, int rows, int columns, bool utf8) {
    console.present = rows > 0 && columns > 0;
    console.fd = fd;
    console.utf8 = utf8;
    console.rows = std::max(rows, 1);
    console.columns = std::clamp(columns, 1, kScreenColumns);
    console.windowLeft = 1;
    console.windowTop = 1;
    console.windowRight = console.columns;
    console.windowBottom = console.rows;
    console.cursorColumn = 1;
    console.cursorRowOnScreen = 1;
    console.attribute = kStartAttribute;
    console.cells.assign(static_cast<std::size_t>(console.rows * console.columns),
                         makeCell(kBlank, kStartAttribute));
    console.pending.clear();
    console.shownAttribute = -1;
}

void flushConsole(ConsoleScreen& console) {
    if (!console.present) {
        console.pending.clear();
        return;
    }
    if (!writeConsoleTerminal(console, console.pending.data(), console.pending.size())) {
        console.present = false;  // the terminal has gone away
    }
    console.pending.clear();
}

void clearWindow(ConsoleScreen& console) {
    for (int row = console.windowTop; row <= console.windowBottom; ++row) {
        for (int column = console.windowLeft; column <= console.windowRight; ++column) {
            cellAt(console, column, row) = makeCell(kBlank, console.attribute);
        }
    }
    if (windowIsScreen(console)) {
        sendAttribute(console, console.attribute);
        console.pending += "\x1b[2J";  // erase the display in the current colours
    } else {
        for (int row = console.windowTop; row <= console.windowBottom; ++row) {
            drawCells(console, row, console.windowLeft, console.windowRight);
        }
    }
    console.cursorColumn = console.windowLeft;
    console.cursorRowOnScreen = console.windowTop;
    sendCursor(console);
}

void writeText(ConsoleScreen& console, std::string_view text) {
    for (char code : text) writeCharacter(console, static_cast<unsigned char>(code));
}

void writeNumber(ConsoleScreen& console, std::int64_t value, int width) {
    writeText(console, formatNumber(value, width));
}

void endLine(ConsoleScreen& console) { writeText(console, "\r\n"); }

void setForeground(ConsoleScreen& console, int colour) {
    console.attribute = static_cast<TextAttribute>((console.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(ConsoleScreen& console, int colour) {
    console.attribute =
        static_cast<TextAttribute>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void moveCursor(ConsoleScreen& console, int column, int row) {
    int screenColumn = console.windowLeft + column - 1;
    int screenRow = console.windowTop + row - 1;
    if (column < 1 || row < 1 || screenColumn > console.windowRight ||
        screenRow > console.windowBottom) {
        return;
    }
    console.cursorColumn = screenColumn;
    console.cursorRowOnScreen = screenRow;
    sendCursor(console);
}

int cursorRow(const ConsoleScreen& console) {
    return console.cursorRowOnScreen - console.windowTop + 1;
}

void setWindow(ConsoleScreen& console, int left, int top, int right, int bottom) {
    if (left > right || top > bottom || left < 1 || top < 1 || right > console.columns ||
        bottom > console.rows) {
        return;
    }
    console.windowLeft = left;
    console.windowTop = top;
    console.windowRight = right;
    console.windowBottom = bottom;
    // ESC [ top ; bottom r sets the scrolling region; ESC [ r makes it the whole screen.
    if (terminalScrolls(console)) {
        console.pending += "\x1b[" + std::to_string(top) + ";" + std::to_string(bottom) + "r";
    } else {
        console.pending += "\x1b[r";
    }
    console.cursorColumn = left;
    console.cursorRowOnScreen = top;
    sendCursor(console);
}

void placeImage(ConsoleScreen& console, const BannerImage& image) {
    int rows = std::min(kBannerRows, console.rows);
    int columns = std::min(kScreenColumns, console.columns);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            std::size_t at =
                static_cast<std::size_t>(((row - 1) * kScreenColumns + column - 1) * 2);
            cellAt(console, column, row) = makeCell(image[at], image[at + 1]);
        }
        drawCells(console, row, 1, columns);
    }
    sendCursor(console);
}

}  // namespace zel
