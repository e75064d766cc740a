// The buffered line reader. Files are read in large blocks; a Ctrl-Z found in a
// block ends the data there and no more is read, so the rest of the reader only
// ever looks for carriage returns and line feeds.
#include "textio/line_reader.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "textio/line_ends.h"

namespace zel {

namespace {

constexpr std::size_t kPageSize = 4096;
static_assert(kPageSize % kLineEndChunk == 0, "a block of whole pages holds whole chunks");
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;  // Ctrl-Z

// A line's first 255 characters and a CR LF after them: enough to cut the line
// in place without another read.
constexpr std::size_t kLookahead = kShortTextMax + 2;

// Reads into the room after the bytes read so far. False when nothing more
// came: the physical end, or a Ctrl-Z.
bool readAfterEnd(TextLineReader& reader) {
    char* data = textOf(reader.block);
    BytesRead read = readSome(reader.file, data + reader.end, reader.block.size - reader.end);
    if (read.error != 0) {
        failRun(reader.readPoint, runErrorCode(read.error), std::string("read ") + reader.what,
                reader.path, read.error);
    }
    std::size_t got = read.got;
    if (reader.firstRead) {
        // A file that filled the whole first block is worth a hint that it
        // will be read straight through; a small one is not worth the call.
        reader.firstRead = false;
        if (got == reader.block.size - reader.end)
            adviseSequential(reader.file);  // a hint only: its failure changes nothing
    }
    if (got == 0) {
        reader.noMoreInput = true;
        return false;
    }
    char* fresh = data + reader.end;
    if (const void* mark = std::memchr(fresh, kEndOfFileMark, got)) {
        got = static_cast<std::size_t>(static_cast<const char*>(mark) - fresh);
        reader.noMoreInput = true;
    }
    reader.end += got;
    return got > 0;
}

// Reads the next block after the bytes not yet taken, which move to the front.
// False when nothing more came.
bool refill(TextLineReader& reader) {
    if (reader.noMoreInput) return false;
    if (reader.pos > 0) {
        std::size_t kept = reader.end - reader.pos;
        std::memmove(textOf(reader.block), textOf(reader.block) + reader.pos, kept);
        reader.pos = 0;
        reader.end = kept;
    }
    return readAfterEnd(reader);
}

// Passes over the rest of an overlong line, up to and including its line end,
// without keeping any of it: a line may be a gigabyte long.
void skipRestOfLine(TextLineReader& reader) {
    for (;;) {
        if (reader.pos == reader.end && !refill(reader)) return;
        const char* data = textOf(reader.block);
        const char* stop = findLineEnd(data + reader.pos, data + reader.end);
        if (stop == data + reader.end) {
            reader.pos = reader.end;
            continue;
        }
        reader.pos = static_cast<std::size_t>(stop - data) + 1;
        if (*stop == kCarriageReturn) {
            if (reader.pos == reader.end) refill(reader);
            if (reader.pos < reader.end && data[reader.pos] == kLineFeed) ++reader.pos;
        }
        return;
    }
}

// Keeps what a line split across reads needs: its first `width` bytes.
void keepHead(TextLineReader& reader, const char* bytes, std::size_t length, std::size_t width) {
    if (!reader.lineOpen) reader.headLength = 0;
    std::size_t taken = std::min(width - std::min(reader.headLength, width), length);
    std::memcpy(reader.longLine + reader.headLength, bytes, taken);
    reader.headLength += taken;
    reader.lineOpen = true;
}

}  // namespace

TextLineReader::TextLineReader(std::size_t blockSize) : block(blockSize) {}

namespace {

// Opens the file for the reader and starts it afresh: 0, or the system's
// reason it cannot be opened.
int openForReader(TextLineReader& reader, const std::string& path, FailurePoint readPoint,
                  const char* what, const std::string& named) {
    int error = openToRead(reader.file, path);
    if (error != 0) return error;
    reader.path = named;
    reader.readPoint = readPoint;
    reader.what = what;
    reader.pos = 0;
    reader.end = 0;
    reader.noMoreInput = false;
    reader.firstRead = true;
    reader.headLength = 0;
    reader.lineOpen = false;
    reader.pairOpen = false;
    return 0;
}

}  // namespace

bool openTextIfThere(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
                     FailurePoint readPoint, const char* what, const std::string& writtenPath) {
    const std::string& named = writtenPath.empty() ? path : writtenPath;
    int error = openForReader(reader, path, readPoint, what, named);
    if (error == ENOENT || error == ENOTDIR) return false;
    if (error != 0)
        failRun(openPoint, openErrorCode(path, error), std::string("open ") + what, named, error);
    return true;
}

void openText(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
              FailurePoint readPoint, const char* what, const std::string& writtenPath) {
    const std::string& named = writtenPath.empty() ? path : writtenPath;
    int error = openForReader(reader, path, readPoint, what, named);
    if (error != 0)
        failRun(openPoint, openErrorCode(path, error), std::string("open ") + what, named, error);
}

bool atEnd(TextLineReader& reader) { return reader.pos == reader.end && !refill(reader); }

std::string_view bytesAhead(TextLineReader& reader) {
    atEnd(reader);
    return {textOf(reader.block) + reader.pos, reader.end - reader.pos};
}

std::string_view readLineView(TextLineReader& reader) {
    while (reader.end - reader.pos < kLookahead && refill(reader)) {
    }
    const char* line = textOf(reader.block) + reader.pos;
    std::size_t available = reader.end - reader.pos;
    std::size_t limit = std::min(available, kShortTextMax);
    const char* stop = findLineEnd(line, line + limit);
    std::size_t length = static_cast<std::size_t>(stop - line);

    if (length < limit) {  // the line end lies within the first 255 characters
        reader.pos += length + 1;
        if (*stop == kCarriageReturn && reader.pos < reader.end &&
            textOf(reader.block)[reader.pos] == kLineFeed) {
            ++reader.pos;
        }
        return {line, length};
    }
    if (length < kShortTextMax) {  // the last line, without a line end
        reader.pos = reader.end;
        return {line, length};
    }
    // 255 characters and no line end yet: keep them, lose the rest of the line.
    std::memcpy(reader.longLine, line, kShortTextMax);
    reader.pos += kShortTextMax;
    skipRestOfLine(reader);
    return {reader.longLine, kShortTextMax};
}

namespace {

// One call's worth of line heads from the block in the buffer, reading the
// next block first when this one is used up.
std::size_t readLineHeadsInBlock(TextLineReader& reader, std::string_view* heads,
                                 std::size_t capacity, std::size_t width) {
    std::size_t count = 0;
    if (reader.pos == reader.end) {
        if (!refill(reader)) {
            if (reader.lineOpen) heads[count++] = {reader.longLine, reader.headLength};
            reader.lineOpen = false;
            return count;
        }
        // The line feed of a pair split by the read.
        if (reader.pairOpen && textOf(reader.block)[0] == kLineFeed) reader.pos = 1;
        reader.pairOpen = false;
    }
    // A line split by the last read ends in this block: it is handed over
    // first, from the kept head, which stays valid until the next call.
    const char* data = textOf(reader.block);
    std::size_t pos = reader.pos, end = reader.end;
    bool headInUse = false;
    if (reader.lineOpen && pos < end) {
        const char* stop = findLineEnd(data + pos, data + end);
        if (stop == data + end) {
            keepHead(reader, data + pos, end - pos, width);
            reader.pos = end;
            return 0;
        }
        keepHead(reader, data + pos, static_cast<std::size_t>(stop - data) - pos, width);
        heads[count++] = {reader.longLine, reader.headLength};
        reader.lineOpen = false;
        headInUse = true;
        pos = static_cast<std::size_t>(stop - data) + 1;
        if (*stop == kCarriageReturn) {
            if (pos == end)
                reader.pairOpen = true;
            else if (data[pos] == kLineFeed)
                ++pos;
        }
    }

    // Lines wholly inside the block are handed over in place.
    bool blockDone = false;
    count = linesInPlace(data, pos, end, heads, count, capacity, width, reader.pairOpen, blockDone);
    if (blockDone && pos < end && !headInUse) {  // the block ends inside a line
        keepHead(reader, data + pos, end - pos, width);
        pos = end;
    }
    reader.pos = pos;
    return count;
}

}  // namespace

bool noLineFollows(TextLineReader& reader) {
    if (reader.lineOpen || reader.pos < reader.end) return false;
    if (reader.noMoreInput) return true;
    // Reading to the front would write over the lines handed out.
    if (reader.end == reader.block.size) return false;
    std::size_t fresh = reader.end;
    if (!readAfterEnd(reader)) return true;
    // The line feed of a pair split by the read, as readLineHeads takes it.
    if (reader.pairOpen && textOf(reader.block)[fresh] == kLineFeed) reader.pos = fresh + 1;
    reader.pairOpen = false;
    return false;
}

std::size_t readLineHeads(TextLineReader& reader, std::string_view* heads, std::size_t capacity,
                          std::size_t width) {
    width = std::min(width, kShortTextMax);
    std::size_t count = 0;
    // A block that only continues a split line gives no line: read on.
    while (count == 0) {
        count = readLineHeadsInBlock(reader, heads, capacity, width);
        if (count == 0 && reader.pos == reader.end && reader.noMoreInput && !reader.lineOpen) break;
    }
    return count;
}

ShortText readLine(TextLineReader& reader) { return ShortText(readLineView(reader)); }

void closeText(TextLineReader& reader, FailurePoint closePoint) {
    int error = closeRead(reader.file);
    if (error != 0)
        failRun(closePoint, runErrorCode(error), std::string("close ") + reader.what, reader.path,
                error);
}

void giveUpText(TextLineReader& reader) { closeQuietly(reader.file); }

bool readsRegularFile(const TextLineReader& reader) {
    struct stat info;
    return openFileStatus(reader.file, info) == 0 && S_ISREG(info.st_mode);
}

bool readsFolder(const TextLineReader& reader) {
    struct stat info;
    return openFileStatus(reader.file, info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace zel
