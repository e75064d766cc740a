/*
 * Runs the tool on a pseudo-terminal and interprets what it draws with libvterm, so that tests can
 * check characters, colours and the cursor. The two halves meet only in bytes: runOnTerminal
 * collects the raw output in a TerminalRun, and a VirtualTerminal turns the bytes fed to it into a
 * screen that can be asked about. A run can be held at a FIFO it reads from, and while it waits
 * there it is interrupted, or resized and then given its input. Rows and columns count from 1 at
 * this interface and from 0 inside libvterm.
 */
#include "virtual_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

#include "test_support.h"

namespace zel::test {

namespace {

// The terminal's colour index back to the PC's: they order blue and red,
// cyan and brown the other way round.
int pcColour(const VTermColor& colour, bool background) {
    // Colours the tool did not set give -1 and direct RGB colours -2, so neither can pass for one
    // of the PC's colours.
    if (background ? VTERM_COLOR_IS_DEFAULT_BG(&colour) : VTERM_COLOR_IS_DEFAULT_FG(&colour)) {
        return -1;
    }
    if (!VTERM_COLOR_IS_INDEXED(&colour)) return -2;
    static const int kFromAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    int index = colour.indexed.idx;
    // The bright half is reordered in the same way: index 9, bright red, becomes 8 + 4 = 12.
    return index < 8 ? kFromAnsi[index] : 8 + kFromAnsi[(index - 8) & 7];
}

// Block and line-drawing characters take the three-byte branch: U+2588 becomes E2 96 88.
void appendUtf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

VirtualTerminal::VirtualTerminal(int rows_, int columns_) : rows(rows_), columns(columns_) {
    vterm = vterm_new(rows, columns);
    // UTF-8 has to be switched on before the first bytes arrive, or each byte would be taken as a
    // character of its own.
    vterm_set_utf8(vterm, 1);
    VTermScreen* screen = vterm_obtain_screen(vterm);
    vterm_screen_reset(screen, 1);
}

// The screen and state objects belong to the vterm and are freed with it.
VirtualTerminal::~VirtualTerminal() { vterm_free(vterm); }

void VirtualTerminal::feed(const std::string& bytes) {
    // The parser keeps its state between calls, so an escape sequence may be split over two feeds.
    vterm_input_write(vterm, bytes.data(), bytes.size());
}

void VirtualTerminal::resize(int rows_, int columns_) {
    rows = rows_;
    columns = columns_;
    vterm_set_size(vterm, rows, columns);
}

ScreenCell VirtualTerminal::cell(int column, int row) const {
    VTermScreenCell cell;
    VTermPos position{row - 1, column - 1};
    vterm_screen_get_cell(vterm_obtain_screen(vterm), position, &cell);
    ScreenCell result;
    // A cell that was never written, or was erased, holds no character and reads as a space.
    // Otherwise the first character may be followed by combining ones, up to a zero.
    if (cell.chars[0] == 0) {
        result.text = " ";
    } else {
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
            appendUtf8(result.text, cell.chars[i]);
        }
    }
    result.foreground = pcColour(cell.fg, false);
    result.background = pcColour(cell.bg, true);
    return result;
}

std::string VirtualTerminal::rowText(int row) const {
    std::string text;
    for (int column = 1; column <= columns; ++column) text += cell(column, row).text;
    return text;
}

int VirtualTerminal::attribute(int column, int row) const {
    ScreenCell c = cell(column, row);
    // The PC's attribute byte: yellow (14) on blue (1) gives 1 * 16 + 14 = 0x1E.
    return c.background << 4 | c.foreground;
}

int VirtualTerminal::cursorRow() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm), &position);
    return position.row + 1;
}

int VirtualTerminal::cursorColumn() const {
    VTermPos position;
    vterm_state_get_cursorpos(vterm_obtain_state(vterm), &position);
    return position.col + 1;
}

std::string repeat(const std::string& glyph, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += glyph;
    return text;
}

namespace {
double secondsSince(const timespec& then) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // The nanosecond part may be negative and the sum is still right: from 1.9 to 2.1 seconds is 1
    // - 0.8 = 0.2.
    return double(now.tv_sec - then.tv_sec) + (now.tv_nsec - then.tv_nsec) / 1e9;
}
}  // namespace

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& folder,
                          int rows, int columns, const TerminalOptions& options) {
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1;
    // The child gets the terminal as its standard streams and controlling terminal, with the size
    // set before the tool can ask for it.
    pid_t child = ::forkpty(&master, nullptr, nullptr, &size);
    if (child == 0) {
        // _exit leaves without running the test program's exit handlers or flushing its copied
        // buffers.
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        ::setenv("LANG", "C.UTF-8", 1);
        ::setenv("LC_ALL", "C.UTF-8", 1);
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("NO_COLOR");
        // These come after the defaults above, so a test can override them; a name without a value
        // is removed.
        for (const auto& [name, value] : options.environment) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        execTool(arguments);
    }
    TerminalRun run;
    int feeder = -1;
    bool holding = false;
    bool resizing = false, resized = false;
    timespec heldSince{};
    timespec started{};
    ::clock_gettime(CLOCK_MONOTONIC, &started);
    // A run that hangs fails its test instead of holding it up.
    constexpr double kDeadlineSeconds = 300;
    bool hung = false;
    char block[4096];
    // Each turn checks the deadline, moves the hold or resize on by one step, and then waits at
    // most 10 ms for output. Output has to be drained throughout, or a tool that draws much would
    // block.
    for (;;) {
        if (secondsSince(started) > kDeadlineSeconds) {
            hung = true;
            ::kill(child, SIGKILL);
            break;
        }
        if (!options.heldAt.empty() && feeder < 0) {
            // The FIFO opens for writing only once the run has opened it to
            // read: then the run is waiting for its first line.
            feeder = ::open(options.heldAt.c_str(), O_WRONLY | O_NONBLOCK);
            // A typed Ctrl-C goes through the terminal, which turns it into SIGINT only if its
            // modes say so; kill does not depend on them.
            if (feeder >= 0 && options.interruptWhenHeld && options.interruptByTyping) {
                const char ctrlC = 0x03;
                if (::write(master, &ctrlC, 1) != 1) ::kill(child, SIGINT);
            } else if (feeder >= 0 && options.interruptWhenHeld) {
                ::kill(child, SIGINT);
            }
            // When interrupting, the FIFO stays open and unfed until the end, so the run meets the
            // signal and not an end of file.
            if (feeder >= 0 && !options.interruptWhenHeld) {
                holding = true;
                ::clock_gettime(CLOCK_MONOTONIC, &heldSince);
            }
        }
        if (holding && options.resizeRows > 0 && !resizing && !resized &&
            ((options.drawnWhileHeld && options.drawnWhileHeld(run.screenBytes)) ||
             secondsSince(heldSince) > 3)) {
            // The pseudo-terminal's new size: the kernel sends the run SIGWINCH.
            run.drawnWhileHeld = run.screenBytes;
            // Marks where the output after the resize begins, so that the old picture cannot count
            // as the redrawn one. The redraw then gets three seconds of its own.
            run.resizedAt = run.screenBytes.size();
            winsize newSize{};
            newSize.ws_row = static_cast<unsigned short>(options.resizeRows);
            newSize.ws_col = static_cast<unsigned short>(options.resizeColumns);
            ::ioctl(master, TIOCSWINSZ, &newSize);
            resizing = true;
            ::clock_gettime(CLOCK_MONOTONIC, &heldSince);
        } else if (holding && resizing) {
            run.resizeDrawn =
                options.drawnAfterResize &&
                options.drawnAfterResize(run.drawnWhileHeld, run.screenBytes.substr(run.resizedAt));
            // The wait also ends on time alone; resizeDrawn tells the test which of the two
            // happened.
            resized = run.resizeDrawn || secondsSince(heldSince) > 3;
            resizing = !resized;
        }
        bool heldEnough =
            holding && (options.resizeRows > 0
                            ? resized
                            : (options.drawnWhileHeld && options.drawnWhileHeld(run.screenBytes)) ||
                                  secondsSince(heldSince) > 3);
        if (heldEnough) {
            if (options.resizeRows == 0) run.drawnWhileHeld = run.screenBytes;
            // The feeder keeps its number after it is closed, so the FIFO is not opened a second
            // time. With holding false, the close after the loop is skipped too.
            holding = false;
            std::size_t written = 0;
            while (written < options.feedWhenHeld.size()) {
                ssize_t wrote = ::write(feeder, options.feedWhenHeld.data() + written,
                                        options.feedWhenHeld.size() - written);
                if (wrote <= 0) break;
                written += static_cast<std::size_t>(wrote);
            }
            ::close(feeder);
        }
        pollfd ready{master, POLLIN, 0};
        if (::poll(&ready, 1, 10) == 0) continue;
        ssize_t got = ::read(master, block, sizeof block);
        if (got > 0) {
            run.screenBytes.append(block, static_cast<std::size_t>(got));
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO: the run has ended and closed the terminal
        }
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The modes the tool left behind are read through the master, so this must come before it is
    // closed.
    termios modes{};
    run.controlsEchoedAtExit = ::tcgetattr(master, &modes) == 0 && (modes.c_lflag & ECHOCTL);
    if (feeder >= 0 && (options.interruptWhenHeld || holding)) ::close(feeder);
    ::close(master);
    // A run ended by a signal gets the shell's form of status: SIGINT, 2, gives 130. A hung run
    // gets -1 instead.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (hung) run.status = -1;
    return run;
}

TerminalRun runOnTerminal(const std::vector<std::string>& arguments, const std::string& folder,
                          int rows, int columns, const std::string& interruptAfter) {
    TerminalOptions options;
    // The last parameter is the path of the FIFO at which the run is interrupted.
    options.heldAt = interruptAfter;
    options.interruptWhenHeld = true;
    return runOnTerminal(arguments, folder, rows, columns, options);
}

}  // namespace zel::test
