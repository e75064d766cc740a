// Inside the console: the cells of the screen model, shared by the model's
// operations (screen.cpp) and the frames that realise it on the terminal
// (frame.cpp). Not for use outside src/console.
#pragma once

#include "console/console.h"

namespace zel {

constexpr std::uint8_t kBlank = ' ';

inline ConsoleCell makeCell(std::uint8_t character, TextAttribute attribute) {
    return static_cast<ConsoleCell>(attribute << 8 | character);
}

// A blank the terminal makes by clearing or scrolling in these colours.
inline ConsoleCell erasedCell(TextAttribute attribute) {
    return makeCell(kBlank, attribute) | kErasedCell;
}

inline TextAttribute attributeOf(ConsoleCell cell) { return static_cast<TextAttribute>(cell >> 8); }

inline ConsoleCell& cellAt(ConsoleScreen& console, int column, int row) {
    return console.cells[static_cast<std::size_t>(console.rowStart[row - 1] + (column - 1))];
}

// The terminal can scroll the window itself only when it spans the screen's width.
inline bool terminalScrolls(const ConsoleScreen& console) {
    return console.windowLeft == 1 && console.windowRight == kScreenColumns;
}

inline bool windowIsScreen(const ConsoleScreen& console) {
    return terminalScrolls(console) && console.windowTop == 1 &&
           console.windowBottom == console.rows;
}

// The screen becomes `rows` high and `columns` of its 80 shown (see
// resizeConsole); false when that is its size already.
bool resizeScreen(ConsoleScreen& console, int rows, int columns);

// Appends to `pending` what brings the terminal up to the model.
void composeFrame(ConsoleScreen& console);
// The terminal's side of clearWindow on a window that is the whole screen.
void sendClearScreen(ConsoleScreen& console);
// The terminal's side of setWindow: its scrolling region.
void sendScrollingRegion(ConsoleScreen& console);

}  // namespace zel
