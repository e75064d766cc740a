// zel_cnt: counts the files and bytes of a bulletin board's file areas and
// writes the report display file its callers see.
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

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
    try {
        return zel::runCount(arguments);
    } catch (const zel::RunError& error) {
        writeAll(STDOUT_FILENO, zel::runErrorMessage(error));
        if (!error.detail.empty()) writeAll(STDERR_FILENO, "zel_cnt: " + error.detail + "\n");
        return error.code;
    } catch (const std::exception& failure) {
        // Nothing but memory running out gets here; it is a general failure.
        writeAll(STDOUT_FILENO, "Runtime error 162 at 0001:00F0.\r\n");
        writeAll(STDERR_FILENO, std::string("zel_cnt: ") + failure.what() + "\n");
        return 162;
    }
}
