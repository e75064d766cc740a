// The run error: the first file operation that fails ends the run. It throws
// a RunError that carries the code the run exits with, and the run leaves a
// message on standard output ("Runtime error 002 at 0001:0020.").
#pragma once

#include <string>
#include <string_view>

#include "textio/exit_status.h"
#include "textio/interrupt.h"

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
    writeOutput,  // standard output: --help, --version, the check's findings
    interrupt,
};

struct RunError {
    int code;            // the exit status: a code of exit_status.h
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

// "Runtime error 002 at 0001:0020." and CR LF; empty for an interrupt and
// for a failed standard output.
std::string runErrorMessage(const RunError& error);

// Throws the RunError for `osError`; `action` reads like "open listing".
[[noreturn]] void failRun(FailurePoint point, int code, const std::string& action,
                          const std::string& path, int osError);
// The same, with the code runErrorCode gives `osError`.
[[noreturn]] void failRun(FailurePoint point, const std::string& action, const std::string& path,
                          int osError);

// The named failures. Each throws its RunError and decides its code here, so
// that no other part of the tool turns an OS error into a code.

// What got past every file operation's own failure: memory ran out.
RunError outOfMemoryFailure(const char* what);

// The report could not be created: "not found" then means its folder is
// missing (3); any other reason as runErrorCode says.
[[noreturn]] void failReportCreate(const std::string& path, int osError);
// The report path names the configuration the report is made from (5).
[[noreturn]] void failReportIsConfiguration(const std::string& path);

// Where a path looked for the DOS way was found missing.
enum class MissingPart { lastName, folderOnTheWay };
// The code of a path not found the DOS way: 2 where only its last name is
// missing, 3 where a folder on the way is. Where drive letters name drives
// and `written` has one, a folder missing on the drive the tool runs from may
// be there on the drive written: then the code is the one a file that cannot
// be opened there gets (openErrorCode).
int dosPathMissingCode(MissingPart missing, const std::string& written, bool hasDrive);
// A listing found neither as written nor the DOS way, at the listing-open
// location: `code` from dosPathMissingCode, `osError` the system's reason
// (ENOENT for a missing name, ENOTDIR for a file where a folder should be).
[[noreturn]] void failListingNotFound(const std::string& written, int code, int osError);
// The same for a folder area ("cannot open folder").
[[noreturn]] void failFolderNotFound(const std::string& written, int code, int osError);
// A folder area the system would not open (`path` as the system was given
// it, `written` as the configuration has it). Missing, a file for a folder,
// or no descriptor left: as a listing that cannot be opened, at the
// listing-open location, and so is a folder that may not be looked at (one on
// the way may not be searched). Any other reason is the folder refusing to be
// read, at the listing-read location.
[[noreturn]] void failFolderOpen(const std::string& path, const std::string& written, int osError);
// The folder of a listing that names the files in it (FILES.BBS) is there
// but could not be read for them, at the listing-open location: the run
// cannot know whether they are there. `listing` as the configuration has it.
[[noreturn]] void failListingFolderRead(const std::string& listing, int osError);
// A folder area that could not be read on, at the listing-read location.
[[noreturn]] void failFolderRead(const std::string& written, int osError);
// A listing or file base the system would not open (`path` as the system
// was given it, `written` as the configuration has it), at the listing-open
// location; one that could not be read on, or closed, at theirs.
[[noreturn]] void failListingOpen(const std::string& path, const std::string& written, int osError);
[[noreturn]] void failListingRead(const std::string& written, int osError);
[[noreturn]] void failListingClose(const std::string& written, int osError);
// The board's list of areas could not be opened (`opened` false) or read,
// at the configuration-read location.
[[noreturn]] void failAreaListRead(const std::string& path, bool opened, int osError);
// The board's list of areas was read but is one the board could not load
// (`why`: "it ends in its directories, record 3 of 5 (200 of 579 bytes)"),
// at the configuration-read location, as any other failure (162).
[[noreturn]] void failAreaListLoad(const std::string& path, const std::string& why);

// Standard output could not take what the run writes there: the status is
// the code of `osError`; no "Runtime error" line is written (standard output
// is what failed), only "cannot write to standard output: ..." on standard
// error.
[[noreturn]] void failStandardOutput(int osError);

// Writes all of `text` to `fd` through the file services, a part that was
// not taken written again. 0 when all was taken, else the OS error where it
// stopped (ENOSPC for a write that took nothing, as a full disk does).
int writeWhole(int fd, std::string_view text, OnInterrupt onInterrupt);

// Writes all of `text` on standard output (--help, --version, the check's
// findings); where standard output cannot take it, fails with
// failStandardOutput there and then. An interrupt does not break it off.
void writeStandardOutput(std::string_view text);

// Writes all of the text to a descriptor (standard output or error, the
// console's terminal) as far as it takes it. False, with errno set, when it
// did not take it all: for a message there is nothing more to do then.
bool writeMessage(int fd, std::string_view text);

// A note's line on standard error (a base that keeps no sizes, files not
// found), written as writeMessage writes it. Where neither standard error
// nor standard output is a terminal, the lines are held and written
// together, whole lines of at most kNotesAtOnce bytes a write: a write for
// each line costs a run of a thousand bases into a pipe a third of its time
// (bench/run --only bases, paired). Held lines go out before anything else
// is written anywhere (writeWhole), so that every file, pipe and terminal
// gets its bytes in the order the run made them.
void writeNote(std::string_view line);
// As much as a pipe takes in one piece (PIPE_BUF): a line held goes out
// whole beside another program's writes to the same pipe, as one written
// alone does.
constexpr std::size_t kNotesAtOnce = 4096;

}  // namespace zel
