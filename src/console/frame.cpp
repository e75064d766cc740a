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

ConsoleCell& shownAt(ConsoleModel& console, int column, int row) {
    return console.shownCells[static_cast<std::size_t>((row - 1) * kScreenColumns + (column - 1))];
}

// CSI n and more numbers, each after a separator, then the final character.
void sendSequence(std::string& pending, int first, char final) {
    pending += kCsi;
    pending += std::to_string(first);
    pending += final;
}
void sendSequence(std::string& pending, int first, int second, char final) {
    pending += kCsi;
    pending += std::to_string(first);
    pending += kCsiSeparator;
    pending += std::to_string(second);
    pending += final;
}

// CSI row ; column H: put the terminal's cursor on a cell.
void sendCursorTo(ConsoleModel& console, int column, int row) {
    if (column == console.shownColumn && row == console.shownRow) return;
    sendSequence(console.pending, row, column, kCursorPositionFinal);
    console.shownColumn = column;
    console.shownRow = row;
}

// SGR 0 ; fg ; bg. The bright colours 8 to 15 are SGR 90 to 97: bold does
// not brighten on every terminal, and dark grey sent as bold black shows black.
// Without colours, SGR 0 alone, once.
void sendAttribute(ConsoleModel& console, TextAttribute attribute) {
    if (attribute == console.shownAttribute) return;
    if (!console.colours) {
        if (console.shownAttribute < 0) console.pending += kResetColours;
        console.shownAttribute = attribute;
        return;
    }
    int foreground = attribute & 0x0F;
    int background = (attribute >> 4) & 0x07;
    int sgrForeground = foreground < 8 ? kSgrForeground + kAnsiColour[foreground]
                                       : kSgrBrightForeground + kAnsiColour[foreground - 8];
    std::string& pending = console.pending;
    pending += kSgrReset;
    pending += kCsiSeparator;
    pending += std::to_string(sgrForeground);
    pending += kCsiSeparator;
    pending += std::to_string(kSgrBackground + kAnsiColour[background]);
    if (attribute & 0x80) {
        pending += kCsiSeparator;
        pending += std::to_string(kSgrBlink);
    }
    pending += kSelectRenditionFinal;
    console.shownAttribute = attribute;
}

// The scrolls of the window since the last frame, each a line feed on the
// bottom row of the scrolling region, in the colours its new row was cleared
// in. The cursor is at the left column there, so a line discipline that turns
// a line feed into CR LF changes nothing.
void sendScrolls(ConsoleModel& console) {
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
void sendRow(ConsoleModel& console, int row) {
    for (int column = 1; column <= console.columns; ++column) {
        ConsoleCell cell = cellAt(console, column, row);
        if (cell == shownAt(console, column, row)) continue;
        sendCursorTo(console, column, row);
        sendAttribute(console, attributeOf(cell));
        if (cell & kErasedCell) {
            // CSI n X erases n cells in the current colours, as a clear or a
            // scroll would have; the cursor stays.
            int last = column;
            while (last < console.columns && cellAt(console, last + 1, row) == cell &&
                   shownAt(console, last + 1, row) != cell) {
                ++last;
            }
            sendSequence(console.pending, last - column + 1, kEraseCharactersFinal);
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

void sendPending(ConsoleModel& console) {
    if (console.present && !console.pending.empty() &&
        !writeConsoleTerminal(console, console.pending.data(), console.pending.size())) {
        console.present = false;  // the terminal has gone away
    }
    console.pending.clear();
}

}  // namespace

void composeFrame(ConsoleModel& console) {
    if (console.plainText) return;  // plain text is composed as it is written
    sendScrolls(console);
    console.pending.append(static_cast<std::size_t>(console.bellsToSend), '\a');
    console.bellsToSend = 0;
    for (int row = 1; row <= console.rows; ++row) sendRow(console, row);
    sendCursorTo(console, std::min(console.cursorColumn, console.columns),
                 console.cursorRowOnScreen);
}

void sendClearScreen(ConsoleModel& console) {
    // Erasing the display, in the current colours: whatever the terminal
    // showed and whatever was still to be sent is gone.
    console.scrollsToSend.clear();
    sendAttribute(console, console.attribute);
    console.pending += kEraseDisplay;
    std::fill(console.shownCells.begin(), console.shownCells.end(), erasedCell(console.attribute));
}

void sendScrollingRegion(ConsoleModel& console) {
    // CSI top ; bottom r sets the scrolling region; CSI r makes it the
    // whole screen. Either moves the terminal's cursor.
    if (terminalScrolls(console)) {
        sendSequence(console.pending, console.windowTop, console.windowBottom,
                     kScrollingRegionFinal);
    } else {
        console.pending += kWholeScreenScrolls;
    }
    console.shownColumn = 0;
    console.shownRow = 0;
}

void resizeConsole(ConsoleModel& console, int rows, int columns) {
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

void flushConsole(ConsoleModel& console) {
    consoleFrameDue.store(false, std::memory_order_relaxed);
    int rows, columns;
    if (console.present && consoleTerminalResized(console, rows, columns)) {
        resizeConsole(console, rows, columns);
    }
    if (console.present) composeFrame(console);
    sendPending(console);
}

void flushConsoleWhenDue(ConsoleModel& console) {
    if (consoleFrameDue.load(std::memory_order_relaxed)) flushConsole(console);
}

void restoreTerminal(ConsoleModel& console) {
    if (console.present && console.plainText) {
        if (!console.plainLine.empty()) endLine(console);
    } else if (console.present) {
        composeFrame(console);
        // The colours reset, then the scrolling region (which also homes the
        // cursor, so the cursor is put back after it).
        console.pending += kResetColours;
        console.pending += kWholeScreenScrolls;
        int row = console.cursorRowOnScreen;
        if (console.cursorColumn > console.windowLeft && row < console.rows) row += 1;
        sendSequence(console.pending, row, 1, kCursorPositionFinal);
    }
    sendPending(console);
}

}  // namespace zel
