// Every status the tool exits with, in one place: a run that completed, a
// wrong call, a check with findings, an interrupt, and the run-error codes of
// a failed file operation (DOS's own numbers, shown in "Runtime error 002").
#pragma once

namespace zel {

// The exit statuses of a run that did not fail on a file.
constexpr int kExitComplete = 0;
constexpr int kExitUsage = 1;
constexpr int kExitFindings = 10;  // --check found something to show
constexpr int kExitInterrupt = 255;

// The run-error codes of a failed file operation, each also the exit status.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;  // a folder on the way is missing, or is no folder
constexpr int kDosTooManyOpenFiles = 4;
constexpr int kDosAccessDenied = 5;
constexpr int kDosInvalidData = 13;  // read, but not what it must be: no file base the tool knows
constexpr int kDosDiskFull = 101;
constexpr int kDosWriteProtected = 150;
constexpr int kDosGeneralFailure = 162;

}  // namespace zel
