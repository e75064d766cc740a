// The narrow line-end search on x86-64, whose every processor has SSE2:
// 16 bytes at a time.
#include <emmintrin.h>

#include "textio/cpu.h"
#include "textio/line_end_chunks.h"

namespace zel {

namespace {

// The line ends of 16 bytes, one bit per byte.
inline unsigned lineEndsOf16(const char* at) {
    const __m128i carriageReturns = _mm_set1_epi8(kChunkCarriageReturn);
    const __m128i lineFeeds = _mm_set1_epi8(kChunkLineFeed);
    // The unaligned load is needed because passLineFreeNarrow starts at whatever byte its caller
    // has reached.
    __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return static_cast<std::uint16_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, carriageReturns), _mm_cmpeq_epi8(bytes, lineFeeds))));
}

struct Sse2LineEnds {
    static std::uint64_t in(const char* chunk) {
        std::uint64_t ends = 0;
        for (int part = 0; part < 4; ++part) {
            // Widened to 64 bits before the shift, since the last two parts move up by 32 and 48.
            // A line feed at byte 37 is bit 5 of part 2 and lands on bit 37.
            ends |= static_cast<std::uint64_t>(lineEndsOf16(chunk + 16 * part)) << (16 * part);
        }
        return ends;
    }
};

}  // namespace

std::size_t linesInPlaceNarrow(const char* data, std::size_t& pos, std::size_t end,
                               std::string_view* heads, std::size_t count, std::size_t capacity,
                               std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlaceWith<Sse2LineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                          blockDone);
}

const char* passLineFreeNarrow(const char* from, const char* to) {
    // Only full 16 bytes are loaded, so nothing at or past `to` is read; up to 15 bytes are left
    // over for findLineEnd's own loop.
    while (to - from >= 16) {
        unsigned hits = lineEndsOf16(from);
        // The lowest set bit is the earliest line end: hits of 0b101000 gives from + 3. Zero is
        // ruled out first, as __builtin_ctz is undefined for it.
        if (hits != 0) return from + __builtin_ctz(hits);
        from += 16;
    }
    return from;
}

}  // namespace zel
