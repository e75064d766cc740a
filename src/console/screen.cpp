// The console's screen model: what the PC text screen would show.
//
// The model follows the PC text screen: the cursor wraps at the window's right
// column and a line feed on the window's bottom row scrolls the window. The
// operations change the model only; frames (frame.cpp) bring the terminal up
// to it.
#include "console/screen.h"

#include <algorithm>

#include "textio/code_page.h"
#include "textio/short_text.h"

namespace zel {

namespace {

constexpr TextAttribute kStartAttribute = 0x07;  // light grey on black, blink off

// Moves the window's content up one row; the new bottom row is blank in the
// current attribute. The cursor is on the window's bottom row.
void scrollWindow(ConsoleModel& console) {
    if (terminalScrolls(console)) {
        // Whole rows: their places move round, the cells stay where they are.
        std::rotate(console.rowStart.begin() + (console.windowTop - 1),
                    console.rowStart.begin() + console.windowTop,
                    console.rowStart.begin() + console.windowBottom);
        std::fill_n(&cellAt(console, 1, console.windowBottom), kScreenColumns,
                    erasedCell(console.attribute));
        console.scrollsToSend.push_back(console.attribute);
        // Of more scrolls than the window has rows, only the last ones show.
        int height = console.windowBottom - console.windowTop + 1;
        if (static_cast<int>(console.scrollsToSend.size()) > height) {
            console.scrollsToSend.erase(console.scrollsToSend.begin());
        }
        return;
    }
    for (int row = console.windowTop; row < console.windowBottom; ++row) {
        for (int column = console.windowLeft; column <= console.windowRight; ++column) {
            cellAt(console, column, row) = cellAt(console, column, row + 1);
        }
    }
    for (int column = console.windowLeft; column <= console.windowRight; ++column) {
        cellAt(console, column, console.windowBottom) = makeCell(kBlank, console.attribute);
    }
}

void carriageReturn(ConsoleModel& console) { console.cursorColumn = console.windowLeft; }

void lineFeed(ConsoleModel& console) {
    if (console.cursorRowOnScreen == console.windowBottom) {
        scrollWindow(console);
    } else {
        console.cursorRowOnScreen += 1;
    }
}

// Plain text: the console's own line ends end a line; every other byte is
// shown, a control code as its glyph or a dot.
void writePlainCharacter(ConsoleModel& console, unsigned char code) {
    if (code == '\r') return;  // a line end is CR LF: the line feed ends the line
    if (code == '\n') {
        console.pending += console.plainLine;
        console.pending += "\r\n";
        console.plainLine.clear();
        return;
    }
    appendPlainGlyph(console.plainLine, code, console.utf8);
}

// The characters that move the cursor or sound, rather than fill a cell.
bool actsOnTheCursor(unsigned char code) {
    return code == '\r' || code == '\n' || code == '\b' || code == '\a';
}

void writeCharacter(ConsoleModel& console, unsigned char code) {
    if (console.plainText) writePlainCharacter(console, code);
    switch (code) {
        case '\r':
            carriageReturn(console);
            return;
        case '\n':
            lineFeed(console);
            return;
        case '\b':
            if (console.cursorColumn > console.windowLeft) console.cursorColumn -= 1;
            return;
        case '\a':
            console.bellsToSend += 1;
            return;
    }
    cellAt(console, console.cursorColumn, console.cursorRowOnScreen) =
        makeCell(code, console.attribute);
    console.cursorColumn += 1;
    if (console.cursorColumn > console.windowRight) {
        carriageReturn(console);
        lineFeed(console);
    }
}

}  // namespace

void attachScreen(ConsoleModel& console, int fd, int rows, int columns, bool utf8) {
    console.present = rows > 0 && columns > 0;
    console.fd = fd;
    console.utf8 = utf8;
    console.plainText = false;
    console.colours = true;
    console.rows = std::max(rows, 1);
    console.columns = std::clamp(columns, 1, kScreenColumns);
    console.windowLeft = 1;
    console.windowTop = 1;
    console.windowRight = kScreenColumns;
    console.windowBottom = console.rows;
    console.cursorColumn = 1;
    console.cursorRowOnScreen = 1;
    console.attribute = kStartAttribute;
    std::size_t cellCount = static_cast<std::size_t>(console.rows * kScreenColumns);
    console.cells.assign(cellCount, makeCell(kBlank, kStartAttribute));
    console.rowStart.resize(static_cast<std::size_t>(console.rows));
    for (int row = 0; row < console.rows; ++row) {
        console.rowStart[static_cast<std::size_t>(row)] = row * kScreenColumns;
    }
    console.shownCells.assign(cellCount, kUnknownCell);
    console.shownColumn = 0;
    console.shownRow = 0;
    console.shownAttribute = -1;
    console.scrollsToSend.clear();
    console.bellsToSend = 0;
    console.pending.clear();
    console.plainLine.clear();
}

void clearWindow(ConsoleModel& console) {
    if (windowIsScreen(console)) {
        // The terminal clears the whole screen in one: the cells become what
        // it shows after the clear.
        std::fill(console.cells.begin(), console.cells.end(), erasedCell(console.attribute));
        if (!console.plainText) sendClearScreen(console);
    } else {
        for (int row = console.windowTop; row <= console.windowBottom; ++row) {
            for (int column = console.windowLeft; column <= console.windowRight; ++column) {
                cellAt(console, column, row) = makeCell(kBlank, console.attribute);
            }
        }
    }
    console.cursorColumn = console.windowLeft;
    console.cursorRowOnScreen = console.windowTop;
}

void writeText(ConsoleModel& console, std::string_view text) {
    std::size_t at = 0;
    while (at < text.size()) {
        if (!console.plainText) {
            // The characters that go into cells of the cursor's row, short of
            // the column where the cursor wraps, go in as one run.
            ConsoleCell* row = &cellAt(console, 1, console.cursorRowOnScreen);
            ConsoleCell attribute = static_cast<ConsoleCell>(console.attribute) << 8;
            int column = console.cursorColumn;
            while (at < text.size() && column < console.windowRight) {
                unsigned char code = static_cast<unsigned char>(text[at]);
                if (actsOnTheCursor(code)) break;
                row[column - 1] = attribute | code;
                ++column;
                ++at;
            }
            console.cursorColumn = column;
            if (at == text.size()) break;
        }
        writeCharacter(console, static_cast<unsigned char>(text[at++]));
    }
}

// As formatNumber gives it, without making a string: this is on every line.
void writeNumber(ConsoleModel& console, std::int64_t value, int width) {
    char field[kDecimalDigitsMax];
    char* first = decimalDigits(value, field + sizeof field);
    std::size_t length = static_cast<std::size_t>(field + sizeof field - first);
    constexpr std::string_view kBlanks = "                ";
    for (std::size_t blanks = width > 0 ? static_cast<std::size_t>(width) : 0; blanks > length;) {
        std::size_t run = std::min(blanks - length, kBlanks.size());
        writeText(console, kBlanks.substr(0, run));
        blanks -= run;
    }
    writeText(console, std::string_view(first, length));
}

void endLine(ConsoleModel& console) { writeText(console, "\r\n"); }

void setForeground(ConsoleModel& console, int colour) {
    console.attribute = static_cast<TextAttribute>((console.attribute & 0x70) | (colour & 0x0F));
}

void setBackground(ConsoleModel& console, int colour) {
    console.attribute =
        static_cast<TextAttribute>((console.attribute & 0x8F) | ((colour & 0x07) << 4));
}

void moveCursor(ConsoleModel& console, int column, int row) {
    int screenColumn = console.windowLeft + column - 1;
    int screenRow = console.windowTop + row - 1;
    if (column < 1 || row < 1 || screenColumn > console.windowRight ||
        screenRow > console.windowBottom) {
        return;
    }
    console.cursorColumn = screenColumn;
    console.cursorRowOnScreen = screenRow;
}

int cursorRow(const ConsoleModel& console) {
    return console.cursorRowOnScreen - console.windowTop + 1;
}

void setWindow(ConsoleModel& console, int left, int top, int right, int bottom) {
    if (left > right || top > bottom || left < 1 || top < 1 || right > kScreenColumns ||
        bottom > console.rows) {
        return;
    }
    composeFrame(console);  // what scrolled, scrolled in the old window
    console.windowLeft = left;
    console.windowTop = top;
    console.windowRight = right;
    console.windowBottom = bottom;
    console.cursorColumn = left;
    console.cursorRowOnScreen = top;
    if (!console.plainText) sendScrollingRegion(console);
}

void placeImageRow(ConsoleModel& console, const BannerImage& image, int imageRow, int screenRow) {
    for (int column = 1; column <= kScreenColumns; ++column) {
        std::size_t at =
            static_cast<std::size_t>(((imageRow - 1) * kScreenColumns + column - 1) * 2);
        cellAt(console, column, screenRow) = makeCell(image[at], image[at + 1]);
    }
}

void placeImage(ConsoleModel& console, const BannerImage& image) {
    for (int row = 1; row <= std::min(kBannerRows, console.rows); ++row) {
        placeImageRow(console, image, row, row);
    }
}

bool resizeScreen(ConsoleModel& console, int rows, int columns) {
    rows = std::max(rows, 1);
    columns = std::clamp(columns, 1, kScreenColumns);
    if (rows == console.rows && columns == console.columns) return false;
    console.columns = columns;
    // The rows that scroll: the window's, or all of them once the window is
    // given up. Whole rows move: the console's windows span the screen's width.
    int oldTop = console.windowTop;
    int oldBottom = console.windowBottom;
    int top = oldTop;
    int bottom = oldBottom == console.rows ? rows : std::min(oldBottom, rows);
    if (!windowIsScreen(console) && bottom - top + 1 < kLeastWindowRows) {
        top = oldTop = 1;
        oldBottom = console.rows;
        bottom = rows;
        console.windowLeft = 1;
        console.windowRight = kScreenColumns;
    }
    // As a terminal does: the rows stay where they are, unless the cursor's
    // row would fall off the bottom; then the top rows go.
    int shift = std::max(0, console.cursorRowOnScreen - bottom);
    std::vector<ConsoleCell> cells(static_cast<std::size_t>(rows * kScreenColumns),
                                   erasedCell(console.attribute));
    for (int row = 1; row <= rows; ++row) {
        int from = row;
        bool kept = row <= console.rows;
        if (row >= top && row <= bottom) {
            from = row + shift;
            kept = from <= oldBottom;
        }
        if (kept) {
            std::copy_n(&cellAt(console, 1, from), kScreenColumns,
                        &cells[static_cast<std::size_t>((row - 1) * kScreenColumns)]);
        }
    }
    console.cells = std::move(cells);
    console.rows = rows;
    console.rowStart.resize(static_cast<std::size_t>(rows));
    for (int row = 0; row < rows; ++row) {
        console.rowStart[static_cast<std::size_t>(row)] = row * kScreenColumns;
    }
    console.windowTop = top;
    console.windowBottom = bottom;
    console.cursorRowOnScreen -= shift;
    return true;
}

void writeRowsAsText(ConsoleModel& console, int firstRow, int lastRow) {
    auto isFrame = [](unsigned char code) {
        return code == kBlank || (code >= 179 && code <= 218);
    };
    console.plainLine.clear();
    for (int row = firstRow; row <= std::min(lastRow, console.rows); ++row) {
        int first = 1, last = kScreenColumns;
        auto code = [&](int column) {
            return static_cast<unsigned char>(cellAt(console, column, row) & 0xFF);
        };
        while (first <= last && isFrame(code(first))) ++first;
        while (last >= first && isFrame(code(last))) --last;
        if (first > last) continue;
        for (int column = first; column <= last; ++column) {
            appendPlainGlyph(console.pending, code(column), console.utf8);
        }
        console.pending += "\r\n";
    }
}

}  // namespace zel
