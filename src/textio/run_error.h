// The run error: the first file operation that fails ends the run. It throws
// a RunError that carries the code the run exits with, and the run leaves a
// message on standard output ("Runtime error 002 at 0001:0020.").
#pragma once

#include <string>
#include <string_view>

namespace zel {

// Each operation that can fail has its own location in the run-error message,
// so a sysop can tell from the message alone which step stopped the run.
enum class FailurePoint {
    createReport,
    openConfig,
    readConfig,
    closeConfig,
    openListing,
    readListing,
    closeListing,
    writeReport,
    closeReport,
    replaceReport,
    outOfMemory,
    interrupt,
};

// The exit statuses of a run that did not fail on a file.
constexpr int kExitComplete = 0;
constexpr int kExitUsage = 1;
constexpr int kExitInterrupt = 255;

// The run-error codes of a failed file operation, DOS's own numbers.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;  // a folder on the way is missing, or is no folder
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosDiskFull = 101;
constexpr int kDosWriteProtected = 150;
constexpr int kDosGeneralFailure = 162;

struct RunError {
    int code;            // the exit status: one of the codes above, or kExitInterrupt
    FailurePoint point;  // where it happened
    std::string detail;  // "cannot open listing 'x': No such file or directory"
};

// The run-error code for an OS error number, as far as the number alone says.
int runErrorCode(int osError);

// For a file that could not be opened for reading: "not found" is 2 when the
// folder holding it exists and 3 when the folder on the way is missing.
int openErrorCode(const std::string& path, int osError);

// "SSSS:OOOO", fixed for each failure point.
const char* failureLocation(FailurePoint point);

// "Runtime error 002 at 0001:0020." and CR LF; empty for an interrupt.
std::string runErrorMessage(const RunError& error);

// Throws the RunError for `osError`; `action` reads like "open listing".
[[noreturn]] void failRun(FailurePoint point, int code, const std::string& action,
                          const std::string& path, int osError);

// Writes all of the text to a descriptor (standard output or error, the
// console's terminal) as far as it takes it. False, with errno set, when it
// did not take it all; for a message there is nothing more to do then, but
// where the text is the product (--help, --version) it is a failure.
bool writeMessage(int fd, std::string_view text);

}  // namespace zel
