// The console's output captured in a file instead of a terminal, for tests
// that draw on a console of any size in the test's own process.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "test_support.h"

namespace zel::test {

struct CapturedConsole {
    TempFolder folder;
    int fd;
    ConsoleScreen console;
    CapturedConsole(int rows, int columns, bool utf8 = true) {
        fd = ::open((folder / "screen").c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        attachConsole(console, fd, rows, columns, utf8);
    }
    ~CapturedConsole() { ::close(fd); }
    CapturedConsole(const CapturedConsole&) = delete;
    CapturedConsole& operator=(const CapturedConsole&) = delete;
    // The screen model behind the console, for the screen's own operations.
    ConsoleModel& model() { return *console.model; }
    // Everything sent so far, a frame sent first.
    std::string bytes() {
        flushConsole(model());
        return readFile(folder / "screen");
    }
};

}  // namespace zel::test
