// The console's terminal on a POSIX system: the controlling terminal,
// /dev/tty, whatever standard output is.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console/terminal.h"
#include "textio/run_error.h"

namespace zel {

namespace {

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// TERM unset, empty or "dumb": a terminal that takes no cursor control nor colours.
bool terminalIsPlain() {
    const char* term = std::getenv("TERM");
    return term == nullptr || *term == '\0' || std::strcmp(term, "dumb") == 0;
}

// NO_COLOR set to anything but the empty string: the user wants no colours.
bool coloursRefused() {
    const char* noColour = std::getenv("NO_COLOR");
    return noColour != nullptr && *noColour != '\0';
}

// A frame is due 30 times a second. The timer's signal also breaks off a wait
// for a file (it is not restarted), so that the frame is sent while the run waits.
constexpr long kFrameMicroseconds = 1000000 / 30;
struct sigaction timerActionBefore;
bool timerRunning = false;

extern "C" void noteFrameDue(int) { consoleFrameDue.store(true, std::memory_order_relaxed); }

void startFrameTimer() {
    struct sigaction action {};
    action.sa_handler = noteFrameDue;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (::sigaction(SIGALRM, &action, &timerActionBefore) != 0) return;
    itimerval every{{0, kFrameMicroseconds}, {0, kFrameMicroseconds}};
    if (::setitimer(ITIMER_REAL, &every, nullptr) != 0) {
        ::sigaction(SIGALRM, &timerActionBefore, nullptr);
        return;
    }
    timerRunning = true;
}

void stopFrameTimer() {
    if (!timerRunning) return;
    itimerval never{};
    ::setitimer(ITIMER_REAL, &never, nullptr);  // a signal on its way arrives before this returns
    ::sigaction(SIGALRM, &timerActionBefore, nullptr);
    timerRunning = false;
}

// A SIGWINCH: the terminal has a new size, which the next frame asks for.
std::atomic<bool> terminalResized{false};
struct sigaction resizeActionBefore;
bool resizeWatched = false;

extern "C" void noteResize(int) { terminalResized.store(true, std::memory_order_relaxed); }

void watchResizes() {
    struct sigaction action {};
    action.sa_handler = noteResize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // the frame timer breaks off the waits already
    resizeWatched = ::sigaction(SIGWINCH, &action, &resizeActionBefore) == 0;
}

void stopWatchingResizes() {
    if (resizeWatched) ::sigaction(SIGWINCH, &resizeActionBefore, nullptr);
    resizeWatched = false;
}

// While the console is drawn the terminal does not echo control characters:
// its "^C" on Ctrl-C would land beside the console's own. Only a run in the
// foreground changes the terminal's modes (in the background that would stop it).
bool echoControlTurnedOff = false;

void stopEchoingControls(int fd) {
    termios modes;
    if (::tcgetpgrp(fd) != ::getpgrp() || ::tcgetattr(fd, &modes) != 0 ||
        !(modes.c_lflag & ECHOCTL)) {
        return;
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHOCTL);
    echoControlTurnedOff = ::tcsetattr(fd, TCSANOW, &modes) == 0;
}

void echoControlsAgain(int fd) {
    termios modes;
    if (echoControlTurnedOff && ::tcgetattr(fd, &modes) == 0) {
        modes.c_lflag |= ECHOCTL;
        ::tcsetattr(fd, TCSANOW, &modes);
    }
    echoControlTurnedOff = false;
}

}  // namespace

bool openConsoleTerminal(ConsoleModel& console) {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;  // no controlling terminal: no console
    // Plain text is not laid out on the screen: its model is a whole PC screen.
    bool plain = terminalIsPlain();
    winsize size{};
    int rows = 25, columns = kScreenColumns;
    if (!plain && ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    attachScreen(console, fd, rows, columns, localeIsUtf8());
    console.ownsFd = true;
    console.plainText = plain;
    console.colours = !coloursRefused();
    // A terminal that hangs up ends the console, not the run: the report is
    // still written.
    std::signal(SIGHUP, SIG_IGN);
    startFrameTimer();
    if (!plain) {
        watchResizes();
        stopEchoingControls(fd);
    }
    return console.present;
}

bool consoleTerminalResized(ConsoleModel& console, int& rows, int& columns) {
    if (!terminalResized.exchange(false, std::memory_order_relaxed)) return false;
    winsize size{};
    if (::ioctl(console.fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
        return false;
    }
    rows = size.ws_row;
    columns = size.ws_col;
    return true;
}

bool writeConsoleTerminal(ConsoleModel& console, const char* bytes, std::size_t size) {
    return writeMessage(console.fd, std::string_view(bytes, size));
}

void closeConsoleTerminal(ConsoleModel& console) {
    if (console.ownsFd) {
        stopFrameTimer();
        stopWatchingResizes();
        echoControlsAgain(console.fd);
    }
    if (console.ownsFd && console.fd >= 0) ::close(console.fd);
    console.fd = -1;
    console.ownsFd = false;
}

}  // namespace zel
