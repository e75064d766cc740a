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
    int status = zel::kExitComplete;
    zel::RunError failure{zel::kExitComplete, zel::FailurePoint::interrupt, ""};
    try {
        status = zel::runCount(arguments, console);
    } catch (const zel::RunError& error) {
        failure = error;
    } catch (const std::exception& error) {
        // Nothing but memory running out gets here; it is a general failure.
        failure = zel::outOfMemoryFailure(error.what());
    }
    std::string message;
    if (failure.code != zel::kExitComplete) {
        if (failure.code == zel::kExitInterrupt) zel::showInterrupt(console);
        status = failure.code;
        message = zel::runErrorMessage(failure);
    }
    zel::finishConsole(console);
    zel::writeMessage(STDOUT_FILENO, message);
    if (!failure.detail.empty())
        zel::writeMessage(STDERR_FILENO, "zel_cnt: " + failure.detail + "\n");
    return status;
}
