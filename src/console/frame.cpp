// The frames that realise the console's screen model on a terminal.
//
// A frame sends the difference between the model and what the terminal
// shows: the window's scrolls since the last frame (for a window as wide as
// the screen, as scrolls of a scrolling region), then each cell that differs,
// with cursor addressing and SGR colours.
#include <algorithm>

#include "console/screen.h"
#include "console/terminal.h"
#include "textio/code_page.h"

namespace zel {

std::atomic<bool> consoleFrameDue{false};

namespace {

ConsoleCell& shownAt(ConsoleScreen& console, int column, int row) {
    return console.shownCells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// ESC [ row ; column H: put the terminal's cursor on a cell.
void sendCursorTo(ConsoleScreen& console, int column, int row) {
    if (column == console.shownColumn && row == console.shownRow) return;
    console.pending += "\x1b[" + std::to_string(row) + ";" + std::to_string(column) + "H";
    console.shownColumn = column;
    console.shownRow = row;
}

// ESC [ 0 ; fg ; bg m. The bright colours 8 to 15 are SGR 90 to 97: bold does
// not brighten on every terminal, and dark grey sent as bold black shows black.
// Without colours, ESC [ 0 m alone, once.
void sendAttribute(ConsoleScreen& console, TextAttribute attribute) {
    if (attribute == console.shownAttribute) return;
    if (!console.colours) {
        if (console.shownAttribute < 0) console.pending += "\x1b[0m";
        console.shownAttribute = attribute;
        return;
    }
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

// The scrolls of the window since the last frame, each a line feed on the
// bottom row of the scrolling region, in the colours its new row was cleared
// in. The cursor is at the left column there, so a line discipline that turns
// a line feed into CR LF changes nothing.
void sendScrolls(ConsoleScreen& console) {
    int count = static_cast<int>(console.scrollsToSend.size());
    if (count == 0) return;
    sendCursorTo(console, 1, console.windowBottom);
    for (TextAttribute attribute : console.scrollsToSend) {
        sendAttribute(console, attribute);
        console.pending += "\n";
    }
    for (int row = console.windowTop; row <= console.windowBottom - count; ++row) {
        std::copy_n(&shownAt(console, 1, row + count), kScreenColumns, &shownAt(console, 1, row));
    }
    for (int i = 0; i < count; ++i) {
        std::fill_n(&shownAt(console, 1, console.windowBottom - count + 1 + i), kScreenColumns,
                    erasedCell(console.scrollsToSend[static_cast<std::size_t>(i)]));
    }
    console.scrollsToSend.clear();
}

// One row's cells that differ from what the terminal shows, as far as it has
// room for them: on a narrower terminal nothing goes past its last column, so
// that no row wraps.
void sendRow(ConsoleScreen& console, int row) {
    for (int column = 1; column <= console.columns; ++column) {
        ConsoleCell cell = cellAt(console, column, row);
        if (cell == shownAt(console, column, row)) continue;
        sendCursorTo(console, column, row);
        sendAttribute(console, attributeOf(cell));
        if (cell & kErasedCell) {
            // ESC [ n X erases n cells in the current colours, as a clear or a
            // scroll would have; the cursor stays.
            int last = column;
            while (last < console.columns && cellAt(console, last + 1, row) == cell &&
                   shownAt(console, last + 1, row) != cell) {
                ++last;
            }
            console.pending += "\x1b[" + std::to_string(last - column + 1) + "X";
            std::fill(&shownAt(console, column, row), &shownAt(console, last, row) + 1, cell);
            column = last;
            continue;
        }
        appendGlyph(console.pending, static_cast<unsigned char>(cell & 0xFF), console.utf8);
        shownAt(console, column, row) = cell;
        // Past the right column the terminal's cursor waits to wrap: not a place to write on.
        console.shownColumn = column < console.columns ? column + 1 : 0;
    }
}

void sendPending(ConsoleScreen& console) {
    if (console.present && !console.pending.empty() &&
        !writeConsoleTerminal(console, console.pending.data(), console.pending.size())) {
        console.present = false;  // the terminal has gone away
    }
    console.pending.clear();
}

}  // namespace

void composeFrame(ConsoleScreen& console) {
    if (console.plainText) return;  // plain text is composed as it is written
    sendScrolls(console);
    console.pending.append(static_cast<std::size_t>(console.bellsToSend), '\a');
    console.bellsToSend = 0;
    for (int row = 1; row <= console.rows; ++row) sendRow(console, row);
    sendCursorTo(console, std::min(console.cursorColumn, console.columns),
                 console.cursorRowOnScreen);
}

void sendClearScreen(ConsoleScreen& console) {
    // ESC [ 2 J erases the display in the current colours: whatever the
    // terminal showed and whatever was still to be sent is gone.
    console.scrollsToSend.clear();
    sendAttribute(console, console.attribute);
    console.pending += "\x1b[2J";
    std::fill(console.shownCells.begin(), console.shownCells.end(), erasedCell(console.attribute));
}

void sendScrollingRegion(ConsoleScreen& console) {
    // ESC [ top ; bottom r sets the scrolling region; ESC [ r makes it the
    // whole screen. Either moves the terminal's cursor.
    if (terminalScrolls(console)) {
        console.pending += "\x1b[" + std::to_string(console.windowTop) + ";" +
                           std::to_string(console.windowBottom) + "r";
    } else {
        console.pending += "\x1b[r";
    }
    console.shownColumn = 0;
    console.shownRow = 0;
}

void resizeConsole(ConsoleScreen& console, int rows, int columns) {
    // Plain text is not laid out on the screen.
    if (console.plainText || !resizeScreen(console, rows, columns)) return;
    // What the terminal shows after a resize is its own affair (some cut,
    // some rewrap): its scrolling region is set again and its screen cleared,
    // and the next frame draws every cell.
    console.shownCells.resize(console.cells.size());
    console.shownAttribute = -1;
    sendScrollingRegion(console);
    sendClearScreen(console);
}

void flushConsole(ConsoleScreen& console) {
    consoleFrameDue.store(false, std::memory_order_relaxed);
    int rows, columns;
    if (console.present && consoleTerminalResized(console, rows, columns)) {
        resizeConsole(console, rows, columns);
    }
    if (console.present) composeFrame(console);
    sendPending(console);
}

void flushConsoleWhenDue(ConsoleScreen& console) {
    if (consoleFrameDue.load(std::memory_order_relaxed)) flushConsole(console);
}

void restoreTerminal(ConsoleScreen& console) {
    if (console.present && console.plainText) {
        if (!console.plainLine.empty()) endLine(console);
    } else if (console.present) {
        composeFrame(console);
        // ESC [ 0 m resets the colours, ESC [ r the scrolling region (it also
        // homes the cursor, so the cursor is put back after it).
        console.pending += "\x1b[0m\x1b[r";
        int row = console.cursorRowOnScreen;
        if (console.cursorColumn > console.windowLeft && row < console.rows) row += 1;
        console.pending += "\x1b[" + std::to_string(row) + ";1H";
    }
    sendPending(console);
}

}  // namespace zel
