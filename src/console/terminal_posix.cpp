// The console's terminal on a POSIX system: the controlling terminal,
// /dev/tty, whatever standard output is.
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>

#include "console/terminal.h"

namespace zel {

namespace {

bool localeIsUtf8() {
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

}  // namespace

bool openConsoleTerminal(ConsoleScreen& console) {
    int fd = ::open("/dev/tty", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;  // no controlling terminal: no console
    winsize size{};
    int rows = 25, columns = kScreenColumns;
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
        rows = size.ws_row;
        columns = size.ws_col;
    }
    attachConsole(console, fd, rows, columns, localeIsUtf8());
    console.ownsFd = true;
    // A terminal that hangs up ends the console, not the run: the report is
    // still written.
    std::signal(SIGHUP, SIG_IGN);
    return console.present;
}

bool writeConsoleTerminal(ConsoleScreen& console, const char* bytes, std::size_t size) {
    while (size > 0) {
        ssize_t wrote = ::write(console.fd, bytes, size);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

void closeConsoleTerminal(ConsoleScreen& console) {
    if (console.ownsFd && console.fd >= 0) ::close(console.fd);
    console.fd = -1;
    console.ownsFd = false;
}

}  // namespace zel
