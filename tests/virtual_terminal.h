// A real terminal emulator (libvterm) to check what the console draws: the
// console's bytes go in, cells with their characters and colours come out.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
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
    void resize(int rows, int columns);          // as a terminal window is resized
    ScreenCell cell(int column, int row) const;  // 1-based, as on the PC screen
    std::string rowText(int row) const;          // the whole row, blanks included
    int attribute(int column, int row) const;    // background << 4 | foreground
    int cursorRow() const;
    int cursorColumn() const;
};

// Where a string of UTF-8 glyphs is `count` characters long.
std::string repeat(const std::string& glyph, int count);

// How the tool is run on the pseudo-terminal. By default in a UTF-8 locale,
// with TERM=xterm-256color and no NO_COLOR, whatever the tests' environment.
struct TerminalOptions {
    // Set, or with no value unset, after the defaults.
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    // A FIFO the run will read. Once the run has opened it, the helper either
    // interrupts the run and feeds nothing, or waits until what the run has
    // drawn satisfies `drawnWhileHeld` (at most three seconds), then writes
    // `feedWhenHeld` into the FIFO and closes it.
    std::string heldAt;
    bool interruptWhenHeld = false;
    bool interruptByTyping = false;  // Ctrl-C typed on the terminal, not SIGINT sent
    std::function<bool(const std::string& drawn)> drawnWhileHeld;
    std::string feedWhenHeld;
    // Where not 0, once `drawnWhileHeld` is satisfied the terminal is resized
    // to this size, and the hold lasts until what is drawn from then on
    // satisfies `drawnAfterResize` (at most three seconds).
    int resizeRows = 0, resizeColumns = 0;
    std::function<bool(const std::string& before, const std::string& after)> drawnAfterResize;
};

// Runs the built zel_cnt on a pseudo-terminal of this size, in `folder`,
// and returns everything it drew.
struct TerminalRun {
    int status = -1;
    std::string screenBytes;
    std::string drawnWhileHeld;  // the bytes drawn up to the end of the hold, or to the resize
    std::size_t resizedAt = 0;   // with a resize: how many bytes had been drawn before it
    bool resizeDrawn = false;    // drawnAfterResize was satisfied
    bool controlsEchoedAtExit = false;  // the terminal's ECHOCTL when the run has ended
};
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& folder,
                          int rows, int columns, const TerminalOptions& options);
// `interruptAfter`, when not empty, is a FIFO the run will read: the helper
// waits until the run opens it, then sends SIGINT and feeds nothing.
TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& folder,
                          int rows, int columns, const std::string& interruptAfter = "");

}  // namespace zel::test
