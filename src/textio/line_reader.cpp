// The buffered line reader. Files are read in large blocks; a Ctrl-Z found in a
// block ends the data there and no more is read, so the rest of the reader only
// ever looks for carriage returns and line feeds.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

// NEON: always there on 64-bit ARM; on 32-bit ARM only some processors have
// it, so there the NEON code is built for it alone and chosen at run time.
// The masks take the first byte as the lowest bit: little-endian only.
#if (defined(__aarch64__) ||                                                \
     (defined(__arm__) && (defined(__ARM_NEON) || !defined(__clang__)))) && \
    defined(__GNUC__) && !defined(__ARM_BIG_ENDIAN) && !defined(ZEL_NARROW_LINE_ENDS)
#define ZEL_NEON_LINE_ENDS 1
#include <arm_neon.h>
#if defined(__ARM_NEON) || defined(__aarch64__)
#define ZEL_NEON
#else
#include <sys/auxv.h>
#define ZEL_NEON __attribute__((target("fpu=neon")))
#endif
#endif

#include "textio/file_services.h"
#include "textio/textio.h"

namespace zel {

namespace {

constexpr std::size_t kPageSize = 4096;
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
    char* data = reader.buffer;
    std::size_t kept = reader.end - reader.pos;
    if (reader.pos > 0) {
        std::memmove(data, data + reader.pos, kept);
        reader.pos = 0;
        reader.end = kept;
    }
    ssize_t got;
    do {
        stopIfInterrupted();
        got = fileServices.read(reader.fd, data + reader.end, reader.capacity - reader.end);
        if (got < 0 && errno == EINTR && whileWaitingForFile) whileWaitingForFile();
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        int error = errno;
        failRun(reader.readPoint, runErrorCode(error), "read " + reader.what, reader.path, error);
    }
    if (reader.firstRead) {
        // A file that filled the whole first block is worth a hint that it
        // will be read straight through; a small one is not worth the call.
        reader.firstRead = false;
        if (static_cast<std::size_t>(got) == reader.capacity - reader.end)
            fileServices.adviseSequential(reader.fd);  // a hint only: its failure changes nothing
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
        const char* data = reader.buffer;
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

// Line ends are found 64 bytes at a time, as a mask with one bit per byte:
// with AVX2 where the processor has it, else with SSE2; with NEON on ARM;
// else byte by byte.
constexpr std::size_t kChunkSize = 64;
constexpr std::size_t kChunkMask = kChunkSize - 1;
static_assert(kPageSize % kChunkSize == 0, "a block of whole pages holds whole chunks");

struct NarrowLineEnds {
    static std::uint64_t in(const char* chunk) {
        std::uint64_t ends = 0;
#if defined(__SSE2__)
        const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
        const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
        for (int part = 0; part < 4; ++part) {
            __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chunk + 16 * part));
            __m128i hits = _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturns),
                                        _mm_cmpeq_epi8(bytes, lineFeeds));
            ends |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(hits)))
                    << (16 * part);
        }
#else
        for (std::size_t i = 0; i < kChunkSize; ++i) {
            ends |= static_cast<std::uint64_t>(chunk[i] == kCarriageReturn || chunk[i] == kLineFeed)
                    << i;
        }
#endif
        return ends;
    }
};

// Hands over, in place, the lines that end inside the block from `pos` on;
// stops at `capacity` lines, or with `blockDone` where the block ends.
template <typename LineEnds>
inline __attribute__((always_inline)) std::size_t linesInPlace(
    const char* data, std::size_t& position, std::size_t end, std::string_view* heads,
    std::size_t count, std::size_t capacity, std::size_t width, bool& pairOpen, bool& blockDone) {
    // The last chunk runs past the block's end into bytes of no meaning: they
    // are masked off before anything looks at them.
    auto dataBits = [end](std::size_t chunk) {
        return end - chunk >= kChunkSize ? ~0ull : (1ull << (end - chunk)) - 1;
    };
    std::size_t pos = position;  // a local, so that it stays in a register
    std::size_t chunk = pos & ~kChunkMask;
    std::uint64_t ends = LineEnds::in(data + chunk) & dataBits(chunk) & (~0ull << (pos - chunk));
    while (count < capacity) {
        while (ends == 0 && (chunk += kChunkSize) < end) {
            // The line feed of a pair may open the chunk: it is passed over already.
            ends = LineEnds::in(data + chunk) & dataBits(chunk) &
                   (~0ull << (pos > chunk ? pos - chunk : 0));
        }
        std::size_t at = ends != 0 ? chunk + static_cast<std::size_t>(__builtin_ctzll(ends)) : end;
        if (at >= end) {
            blockDone = true;
            break;
        }
        ends &= ends - 1;
        heads[count++] = {data + pos, std::min(at - pos, width)};
        pos = at + 1;
        if (data[at] == kCarriageReturn) {
            if (pos == end) {
                pairOpen = true;
            } else if (data[pos] == kLineFeed) {
                ++pos;
                ends &= ends - 1;  // the pair's line feed, when it is in this chunk
            }
        }
    }
    position = pos;
    return count;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(ZEL_NARROW_LINE_ENDS)
struct WideLineEnds {
    __attribute__((target("avx2"))) static std::uint64_t in(const char* chunk) {
        const __m256i carriageReturns = _mm256_set1_epi8(kCarriageReturn);
        const __m256i lineFeeds = _mm256_set1_epi8(kLineFeed);
        __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk));
        __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(chunk + 32));
        auto ends = [&](__m256i bytes) __attribute__((target("avx2"))) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_or_si256(_mm256_cmpeq_epi8(bytes, carriageReturns),
                                                     _mm256_cmpeq_epi8(bytes, lineFeeds)))));
        };
        return ends(low) | ends(high) << 32;
    }
};

__attribute__((target("avx2"))) std::size_t linesInPlaceWide(
    const char* data, std::size_t& pos, std::size_t end, std::string_view* heads, std::size_t count,
    std::size_t capacity, std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlace<WideLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                      blockDone);
}

// Asked while globals are set up, hence the explicit init of the processor check.
const bool wideLineEnds = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#elif defined(ZEL_NEON_LINE_ENDS)
struct WideLineEnds {
    // Loaded four ways interleaved (byte i into register i % 4), the
    // compares are packed by shift-and-insert into four bits per byte and
    // then narrowed to one bit per byte, in the bytes' order.
    ZEL_NEON static std::uint64_t in(const char* chunk) {
        uint8x16x4_t bytes = vld4q_u8(reinterpret_cast<const std::uint8_t*>(chunk));
        auto ends = [](uint8x16_t part) ZEL_NEON {
            return vorrq_u8(vceqq_u8(part, vdupq_n_u8(kCarriageReturn)),
                            vceqq_u8(part, vdupq_n_u8(kLineFeed)));
        };
        uint8x16_t pairLow = vsriq_n_u8(ends(bytes.val[1]), ends(bytes.val[0]), 1);
        uint8x16_t pairHigh = vsriq_n_u8(ends(bytes.val[3]), ends(bytes.val[2]), 1);
        uint8x16_t fours = vsriq_n_u8(pairHigh, pairLow, 2);
        fours = vsriq_n_u8(fours, fours, 4);
        uint8x8_t bits = vshrn_n_u16(vreinterpretq_u16_u8(fours), 4);
        return vget_lane_u64(vreinterpret_u64_u8(bits), 0);
    }
};

ZEL_NEON std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                                      std::string_view* heads, std::size_t count,
                                      std::size_t capacity, std::size_t width, bool& pairOpen,
                                      bool& blockDone) {
    return linesInPlace<WideLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                      blockDone);
}

// The first line end, or where fewer than 16 bytes are left: long stretches
// without one are passed over 64 bytes at a time, the end itself is found
// 16 bytes at a time, four bits a byte in the mask.
ZEL_NEON const char* findLineEndWide(const char* from, const char* to) {
    auto ends = [](const char* at) ZEL_NEON {
        uint8x16_t bytes = vld1q_u8(reinterpret_cast<const std::uint8_t*>(at));
        return vorrq_u8(vceqq_u8(bytes, vdupq_n_u8(kCarriageReturn)),
                        vceqq_u8(bytes, vdupq_n_u8(kLineFeed)));
    };
    for (; to - from >= 64; from += 64) {
        uint8x16_t any = vorrq_u8(vorrq_u8(ends(from), ends(from + 16)),
                                  vorrq_u8(ends(from + 32), ends(from + 48)));
        uint8x8_t folded = vorr_u8(vget_low_u8(any), vget_high_u8(any));
        if (vget_lane_u64(vreinterpret_u64_u8(folded), 0) != 0) break;
    }
    for (; to - from >= 16; from += 16) {
        uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(ends(from)), 4);
        std::uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
        if (mask != 0) return from + __builtin_ctzll(mask) / 4;
    }
    return from;
}

#if defined(__ARM_NEON) || defined(__aarch64__)
const bool wideLineEnds = true;
#else
const bool wideLineEnds = (::getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#endif
#else
std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                             std::string_view* heads, std::size_t count, std::size_t capacity,
                             std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlace<NarrowLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                        blockDone);
}
const bool wideLineEnds = false;
#endif

// Keeps what a line split across reads needs: its first `width` bytes.
void keepHead(TextLineReader& reader, const char* bytes, std::size_t length, std::size_t width) {
    if (!reader.lineOpen) reader.headLength = 0;
    std::size_t taken = std::min(width - std::min(reader.headLength, width), length);
    std::memcpy(reader.longLine + reader.headLength, bytes, taken);
    reader.headLength += taken;
    reader.lineOpen = true;
}

}  // namespace

const char* findLineEnd(const char* from, const char* to) {
#if defined(__SSE2__)
    const __m128i carriageReturns = _mm_set1_epi8(kCarriageReturn);
    const __m128i lineFeeds = _mm_set1_epi8(kLineFeed);
    while (to - from >= 16) {
        __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        int hits = _mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(block, carriageReturns), _mm_cmpeq_epi8(block, lineFeeds)));
        if (hits != 0) return from + __builtin_ctz(static_cast<unsigned>(hits));
        from += 16;
    }
#elif defined(ZEL_NEON_LINE_ENDS)
    if (wideLineEnds) from = findLineEndWide(from, to);  // the end found, or the last few bytes
#endif
    for (; from < to; ++from) {
        if (*from == kCarriageReturn || *from == kLineFeed) return from;
    }
    return to;
}

namespace {

// Whole pages, so that the block is a whole number of chunks too.
std::size_t wholePages(std::size_t size) {
    return std::max<std::size_t>(1, (size + kPageSize - 1) / kPageSize) * kPageSize;
}

}  // namespace

TextLineReader::TextLineReader(std::size_t blockSize)
    : buffer(
          static_cast<char*>(::operator new (wholePages(blockSize), std::align_val_t{kPageSize}))),
      capacity(wholePages(blockSize)) {}

TextLineReader::~TextLineReader() {
    if (fd >= 0) fileServices.close(fd);
    ::operator delete (buffer, std::align_val_t{kPageSize});
}

bool openTextIfThere(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
                     FailurePoint readPoint, const std::string& what,
                     const std::string& writtenPath) {
    const std::string& named = writtenPath.empty() ? path : writtenPath;
    int fd;
    do {
        stopIfInterrupted();
        fd = fileServices.open(path.c_str(), O_RDONLY);
        if (fd < 0 && errno == EINTR && whileWaitingForFile) whileWaitingForFile();
    } while (fd < 0 && errno == EINTR);
    int error = errno;
    if (fd < 0 && (error == ENOENT || error == ENOTDIR)) return false;
    if (fd < 0) failRun(openPoint, openErrorCode(path, error), "open " + what, named, error);
    reader.fd = fd;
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
    return true;
}

void openText(TextLineReader& reader, const std::string& path, FailurePoint openPoint,
              FailurePoint readPoint, const std::string& what, const std::string& writtenPath) {
    if (!openTextIfThere(reader, path, openPoint, readPoint, what, writtenPath)) {
        int error = errno;  // looking at the folder below may change errno
        failRun(openPoint, openErrorCode(path, error), "open " + what,
                writtenPath.empty() ? path : writtenPath, error);
    }
}

bool atEnd(TextLineReader& reader) { return reader.pos == reader.end && !refill(reader); }

std::string_view readLineView(TextLineReader& reader) {
    while (reader.end - reader.pos < kLookahead && refill(reader)) {
    }
    const char* line = reader.buffer + reader.pos;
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
        if (reader.pairOpen && reader.buffer[0] == kLineFeed) reader.pos = 1;
        reader.pairOpen = false;
    }
    // A line split by the last read ends in this block: it is handed over
    // first, from the kept head, which stays valid until the next call.
    const char* data = reader.buffer;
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
    count = wideLineEnds ? linesInPlaceWide(data, pos, end, heads, count, capacity, width,
                                            reader.pairOpen, blockDone)
                         : linesInPlace<NarrowLineEnds>(data, pos, end, heads, count, capacity,
                                                        width, reader.pairOpen, blockDone);
    if (blockDone && pos < end && !headInUse) {  // the block ends inside a line
        keepHead(reader, data + pos, end - pos, width);
        pos = end;
    }
    reader.pos = pos;
    return count;
}

}  // namespace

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
    int fd = reader.fd;
    reader.fd = -1;
    if (fileServices.close(fd) != 0 && errno != EINTR) {
        int error = errno;
        failRun(closePoint, runErrorCode(error), "close " + reader.what, reader.path, error);
    }
}

}  // namespace zel
