// Text files, short texts and the run error.
//
// Every file the tool touches is an 8-bit text file in code page 437 and every
// text it handles is a short text of at most 255 characters. Bytes read are the
// bytes written: nothing here converts an encoding. A line ends at a carriage
// return, a line feed, or the two together; a Ctrl-Z ends the file for the
// tool, whatever follows it. Lines are written with CR LF.
//
// The first file operation that fails ends the run: it throws a RunError that
// carries the code the run exits with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// A text of 0 to 255 characters; joining keeps the first 255.
using ShortText = std::string;
constexpr std::size_t kShortTextMax = 255;

ShortText joinShort(std::string_view first, std::string_view second);

// Columns are counted from 1. A start beyond the end gives an empty text; a
// count running past the end stops at the end.
std::string_view columns(std::string_view text, std::size_t first, std::size_t count);

// The value's decimal digits, a minus sign first when it is negative, written
// backwards so that they end just before `end`; returns where they start.
// kDecimalDigitsMax bytes hold any value.
constexpr std::size_t kDecimalDigitsMax = 20;
char* decimalDigits(std::int64_t value, char* end);

// The value right-justified with blanks in `width` characters, never cut.
std::string formatNumber(std::int64_t value, int width);

// ---------------------------------------------------------------------------
// Run errors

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

constexpr int kExitComplete = 0;
constexpr int kExitUsage = 1;
constexpr int kExitInterrupt = 255;

struct RunError {
    int code;            // the exit status: 2, 3, 4, 5, 101, 150, 162, or 255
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

// Ctrl-C (SIGINT) and SIGTERM only raise a flag; the run looks at it wherever
// it can stop, and ends as a RunError with status 255.
void installInterruptHandlers();
void stopIfInterrupted();

// Called when a wait for a file (opening or reading a FIFO, say) was broken
// off by a signal, before the call is made again: the console sends its frame
// there. It leaves errno as it was. Null when nothing is to be done.
extern void (*whileWaitingForFile)();

// Writes all of the text to a descriptor (standard output or error, the
// console's terminal) as far as it takes it. False, with errno set, when it
// did not take it all; for a message there is nothing more to do then, but
// where the text is the product (--help, --version) it is a failure.
bool writeMessage(int fd, std::string_view text);

// Throws the RunError for `osError`; `action` reads like "open listing".
[[noreturn]] void failRun(FailurePoint point, int code, const std::string& action,
                          const std::string& path, int osError);

// ---------------------------------------------------------------------------
// Reading

// One buffered reader, reopened for each file so the buffer is allocated once.
struct TextLineReader {
    int fd = -1;
    std::string path;
    FailurePoint readPoint = FailurePoint::readConfig;
    std::string what;  // "configuration" or "listing", for messages
    char* buffer;      // page-aligned: the kernel copies into it fastest
    std::size_t capacity;
    std::size_t pos = 0;           // next byte not yet taken
    std::size_t end = 0;           // end of the bytes read and before any Ctrl-Z
    bool noMoreInput = false;      // the physical end or a Ctrl-Z has been reached
    bool firstRead = true;         // nothing has been read from this file yet
    char longLine[kShortTextMax];  // a cut line, or the head of a line split by a read
    // Reading by line heads only:
    std::size_t headLength = 0;  // bytes of a split line's head kept in longLine
    bool lineOpen = false;       // a line runs on from the block before
    bool pairOpen = false;       // the last line ended at a carriage return

    // Listings are read in 128 KiB blocks: larger ones measured no faster,
    // and each page of the block is memory a large file base holds.
    explicit TextLineReader(std::size_t blockSize = 128 * 1024);
    ~TextLineReader();
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;
};

// `what` names the file in messages: "configuration" or "listing"; the
// messages give it as `writtenPath`, where that is not `path` itself (a
// listing as the configuration writes it, found under another name).
void openText(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
              FailurePoint readPoint, const std::string& what, const std::string& writtenPath = "");

// As openText, but a file that is not there (not found, or a folder on the
// way missing) gives false instead of a run error.
bool openTextIfThere(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
                     FailurePoint readPoint, const std::string& what,
                     const std::string& writtenPath = "");

// True when there is no next character or the next one is a Ctrl-Z. Consumes nothing.
bool atEnd(TextLineReader& reader);

// The next line's first 255 characters; the rest of a longer line is skipped.
// The view stays valid until the reader is used again.
std::string_view readLineView(TextLineReader& reader);
ShortText readLine(TextLineReader& reader);

// The listing scan's fast way through a file: fills `heads` with the next
// lines' first `width` characters (at most 255), as readLineView would give
// them, and returns how many; 0 at the end. A file is read either this way or
// line by line, not both. The views stay valid until the reader is used again.
std::size_t readLineHeads(TextLineReader& reader, std::string_view* heads, std::size_t capacity,
                          std::size_t width);

void closeText(TextLineReader& reader, FailurePoint closePoint);

// The first carriage return or line feed in [from, to), or `to`.
const char* findLineEnd(const char* from, const char* to);

// ---------------------------------------------------------------------------
// Writing

// The report: written into a temporary file beside it and put in its place
// only when the whole run succeeded, so callers never see half a bulletin.
// A report path that is not a regular file (a FIFO, /dev/stdout) is written
// directly.
struct TextLineWriter {
    int fd = -1;
    std::string path;      // the report path as given
    std::string target;    // the file it replaces (symlinks followed)
    std::string tempPath;  // empty when written directly
    std::string pending;   // bytes not yet written
    bool committed = false;

    TextLineWriter() = default;
    ~TextLineWriter();  // an uncommitted temporary file is removed
    TextLineWriter(const TextLineWriter&) = delete;
    TextLineWriter& operator=(const TextLineWriter&) = delete;
};

// `sourcePath`, when given, is the configuration the report is made from: a
// report path that names the same file is a run error, and nothing is written.
void createReport(TextLineWriter& writer, const std::string& path,
                  const std::string& sourcePath = {});
void writeText(TextLineWriter& writer, std::string_view text);
void writeNumber(TextLineWriter& writer, std::int64_t value, int width);
void endLine(TextLineWriter& writer);
void flushWriter(TextLineWriter& writer);
// Writes out what is buffered, closes, and puts the new report in place.
void commitReport(TextLineWriter& writer);
// Drops the unfinished report; an earlier report stays as it was.
void discardReport(TextLineWriter& writer);

// The folder part of a path: "." for a bare name, "/" for a name in the root
// (on Windows also "C:\\" or "C:" for a name on a drive). Each system has its
// own, with the file services.
std::string parentFolder(const std::string& path);
// Where the last name of a path starts: after its last separator (on Windows
// a backslash too, or a drive's colon).
std::size_t nameStart(const std::string& path);

}  // namespace zel
