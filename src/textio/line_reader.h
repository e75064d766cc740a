// Reading text files: the configuration and the listings.
//
// Every file the tool reads is an 8-bit text file in code page 437. A line
// ends at a carriage return, a line feed, or the two together; a Ctrl-Z ends
// the file for the tool, whatever follows it. A line's first 255 characters
// are kept; the rest of a longer line is passed over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "textio/file_read.h"
#include "textio/run_error.h"
#include "textio/short_text.h"

namespace zel {

// One buffered reader, reopened for each file so the buffer is allocated once.
struct TextLineReader {
    ReadFile file;
    std::string path;
    FailurePoint readPoint = FailurePoint::readConfig;
    const char* what = "";  // "configuration" or "listing", for messages
    ReadBlock block;   // page-aligned: the kernel copies into it fastest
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
    TextLineReader(const TextLineReader&) = delete;
    TextLineReader& operator=(const TextLineReader&) = delete;
};

// `what` names the file in messages: "configuration" or "listing"; the
// messages give it as `writtenPath`, where that is not `path` itself (a
// listing as the configuration writes it, found under another name).
void openText(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
              FailurePoint readPoint, const char* what, const std::string& writtenPath = "");

// As openText, but a file that is not there (not found, or a folder on the
// way missing) gives false instead of a run error.
bool openTextIfThere(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
                     FailurePoint readPoint, const char* what,
                     const std::string& writtenPath = "");

// True when there is no next character or the next one is a Ctrl-Z. Consumes nothing.
bool atEnd(TextLineReader& reader);

// The bytes read and not yet taken, up to any Ctrl-Z, the first block read
// where none is yet: what a file starts with. Consumes nothing.
std::string_view bytesAhead(TextLineReader& reader);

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

// For a file read by line heads: true when no line follows those handed out
// last, which stay valid. Where it cannot tell without reading over them (the
// block is full), false. A read it makes is the one readLineHeads would make next.
bool noLineFollows(TextLineReader& reader);

void closeText(TextLineReader& reader, FailurePoint closePoint);

// Closes the file without a failure of its own, where a failure is already
// on its way (the check goes on to its next listing). A reader with no file
// open is left as it is.
void giveUpText(TextLineReader& reader);

// What the open file is: a regular file (one that can be read twice), or a
// folder (which the system may open but not read).
bool readsRegularFile(const TextLineReader& reader);
bool readsFolder(const TextLineReader& reader);

// The first carriage return or line feed in [from, to), or `to`.
const char* findLineEnd(const char* from, const char* to);

}  // namespace zel
