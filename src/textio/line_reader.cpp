// The buffered line reader. Files are read in large blocks; a Ctrl-Z found in a
// block ends the data there and no more is read, so the rest of the reader only
// ever looks for carriage returns and line feeds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "textio/textio.h"

namespace zel {

namespace {

constexpr std::size_t kReadBlock = 256 * 1024;
constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';
constexpr char kEndOfFileMark = 26;  // Ctrl-Z

// A line's first 255 characters and a CR LF after them: enough to cut the line
// in place without another read.
constexpr std::size_t kLookahead = kShortTextMax + 2;

// Reads the next block after the bytes not yet taken, which move to the front.
// False when nothing more came: the physical end, or a Ctrl-Z.
bool refill(TextLineReader& reader) {
    if (reader.noMoreInput) return false;
    char* data = reader.buffer.data();
    std::size_t kept = reader.end - reader.pos;
    if (reader.pos > 0) {
        std::memmove(data, data + reader.pos, kept);
        reader.pos = 0;
        reader.end = kept;
    }
    ssize_t got;
    do {
        stopIfInterrupted();
        got = ::read(reader.fd, data + reader.end, reader.buffer.size() - reader.end);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        failRun(reader.readPoint, runErrorCode(errno), "read " + reader.what, reader.path, errno);
    }
    if (got == 0) {
        reader.noMoreInput = true;
        return false;
    }
    char* fresh = data + reader.end;
    if (const void* mark = std::memchr(fresh, kEndOfFileMark, static_cast<std::size_t>(got))) {
        got = static_cast<const char*>(mark) - fresh;
        reader.noMoreInput = true;
    }
    reader.end += static_cast<std::size_t>(got);
    return got > 0;
}

// Passes over the rest of an overlong line, up to and including its line end,
// without keeping any of it: a line may be a gigabyte long.
void skipRestOfLine(TextLineReader& reader) {
    for (;;) {
        if (reader.pos == reader.end && !refill(reader)) return;
        const char* data = reader.buffer.data();
        const char* stop = findLineEnd(data + reader.pos, data + reader.end);
        if (stop == data + reader.end) {
            reader.pos = reader.end;
            continue;
        }
        reader.pos = static_cast<std::size_t>(stop - data) + 1;
        if (*stop == kCarriageReturn) {
            if (reader.pos == reader.end) refill(reader);
            if (reader.pos < reader.end && reader.buffer[reader.pos] == kLineFeed) ++reader.pos;
        }
        return;
    }
}

}  // namespace

const char* findLineEnd(const char* from, const char* to) {
#if defined(__SSE2__)
    const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
    const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
    while (to - from >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, carriageReturns),
                                                  _mm_cmpeq_epi8(block, lineFeeds)));
        if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
        from += 16;
    }
#endif
    for (; from < to; ++from) {
        if (*from == kCarriageReturn || *from == kLineFeed) return from;
    }
    return to;
}

TextLineReader::TextLineReader() : buffer(kReadBlock) {}

TextLineReader::~TextLineReader() {
    if (fd >= 0) ::close(fd);
}

void openText(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
              FailurePoint readPoint, const std::string& what) {
    int fd;
    do {
        stopIfInterrupted();
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) failRun(openPoint, openErrorCode(path, errno), "open " + what, path, errno);
    reader.fd = fd;
    reader.path = path;
    reader.readPoint = readPoint;
    reader.what = what;
    reader.pos = 0;
    reader.end = 0;
    reader.noMoreInput = false;
}

bool atEnd(TextLineReader& reader) {
    return reader.pos == reader.end && !refill(reader);
}

std::string_view readLineView(TextLineReader& reader) {
    while (reader.end - reader.pos < kLookahead && refill(reader)) {
    }
    const char* line = reader.buffer.data() + reader.pos;
    std::size_t available = reader.end - reader.pos;
    std::size_t limit = std::min(available, kShortTextMax);
    const char* stop = findLineEnd(line, line + limit);
    std::size_t length = static_cast<std::size_t>(stop - line);

    if (length < limit) {  // the line end lies within the first 255 characters
        reader.pos += length + 1;
        if (*stop == kCarriageReturn && reader.pos < reader.end &&
            reader.buffer[reader.pos] == kLineFeed) {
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

ShortText readLine(TextLineReader& reader) {
    return ShortText(readLineView(reader));
}

void closeText(TextLineReader& reader, FailurePoint closePoint) {
    int fd = reader.fd;
    reader.fd = -1;
    if (::close(fd) != 0 && errno != EINTR) {
        failRun(closePoint, runErrorCode(errno), "close " + reader.what, reader.path, errno);
    }
}

}  // namespace zel
