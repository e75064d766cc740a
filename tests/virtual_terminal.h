// A real terminal emulator (libvterm) to check what the console draws: the
// console's bytes go in, cells with their characters and colours come out.
#pragma once

#include <string>
#include <vector>

struct VTerm;

namespace zel::test {

struct ScreenCell {
    std::string text;  // the cell's character as UTF-8; a blank for an empty cell
    int foreground;    // PC colour 0 to 15, or -1 for the terminal's default
    int background;    // PC colour 0 to 7, or -1 for the terminal's default
};

struct VirtualTerminal {
    VTerm* vterm;
    int rows, columns;
    VirtualTerminal(int rows, int columns);
    ~VirtualTerminal();
    VirtualTerminal(const VirtualTerminal&) = delete;
    VirtualTerminal& operator=(const VirtualTerminal&) = delete;

    void feed(const std::string& bytes);
    ScreenCell cell(int column, int row) const;  // 1-based, as on the PC screen
    std::string rowText(int row) const;          // the whole row, blanks included
    int attribute(int column, int row) const;    // background << 4 | foreground
    int cursorRow() const;
    int cursorColumn() const;
};

// Where a string of UTF-8 glyphs is `count` characters long.
std::string repeat(const std::string& glyph, int count);

// Runs the built zel_cnt on a pseudo-terminal of this size, in `folder`,
// and returns everything it drew. `interruptAfter`, when not empty, is a
// FIFO the run will read: the helper waits until the run opens it, then
// sends SIGINT and feeds nothing.
struct TerminalRun {
    int status = -1;
    std::string screenBytes;
    std::string out;  // the tool's standard output went to the terminal too
};
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& folder,
                          int rows, int columns, const std::string& interruptAfter = "");

}  // namespace zel::test
