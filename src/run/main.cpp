// zel_cnt: counts the files and bytes of a bulletin board's file areas and
// writes the report display file its callers see.
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "console/console.h"
#include "run/run.h"
#include "textio/textio.h"

namespace {

void writeAll(int fd, const std::string& text) {
    const char* next = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t wrote = ::write(fd, next, left);
        if (wrote <= 0) return;  // the exit status still tells what happened
        next += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    zel::ConsoleScreen console;
    int status;
    std::string message, detail;
    try {
        status = zel::runCount(arguments, console);
    } catch (const zel::RunError& error) {
        if (error.code == zel::kExitInterrupt) zel::showInterrupt(console);
        status = error.code;
        message = zel::runErrorMessage(error);
        detail = error.detail;
    } catch (const std::exception& failure) {
        // Nothing but memory running out gets here; it is a general failure.
        status = 162;
        message = "Runtime error 162 at 0001:00F0.\r\n";
        detail = failure.what();
    }
    zel::finishConsole(console);
    writeAll(STDOUT_FILENO, message);
    if (!detail.empty()) writeAll(STDERR_FILENO, "zel_cnt: " + detail + "\n");
    return status;
}
