// zel_cnt: counts the files and bytes of a bulletin board's file areas and
// writes the report display file its callers see.
#include <unistd.h>

#include <exception>
#include <string>
#include <vector>

#include "console/console.h"
#include "run/run.h"
#include "textio/run_error.h"

int main(int argc, char** argv) {
    zel::prepareProcess(argc, argv);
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
        zel::RunError error{162, zel::FailurePoint::outOfMemory, failure.what()};
        status = error.code;
        message = zel::runErrorMessage(error);
        detail = error.detail;
    }
    zel::finishConsole(console);
    zel::writeMessage(STDOUT_FILENO, message);
    if (!detail.empty()) zel::writeMessage(STDERR_FILENO, "zel_cnt: " + detail + "\n");
    return status;
}
