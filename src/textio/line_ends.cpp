// The line-end searches: SSE2 (or byte by byte), AVX2 and NEON, and the one
// check of what the processor has.
#include "textio/line_ends.h"

#include <algorithm>
#include <cstdint>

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
    defined(__GNUC__) && !defined(__ARM_BIG_ENDIAN) && !defined(ZEL_NO_WIDE_VECTORS)
#define ZEL_NEON_LINE_ENDS 1
#include <arm_neon.h>
#if defined(__ARM_NEON) || defined(__aarch64__)
#define ZEL_NEON
#else
#include <sys/auxv.h>
#define ZEL_NEON __attribute__((target("fpu=neon")))
#endif
#endif

#include "textio/line_reader.h"

namespace zel {

namespace {

constexpr char kCarriageReturn = '\r';
constexpr char kLineFeed = '\n';

constexpr std::size_t kChunkSize = kLineEndChunk;
constexpr std::size_t kChunkMask = kChunkSize - 1;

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
inline __attribute__((always_inline)) std::size_t linesInPlaceWith(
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
    !defined(ZEL_NO_WIDE_VECTORS)
struct Avx2LineEnds {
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
    return linesInPlaceWith<Avx2LineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                          blockDone);
}

// Asked while globals are set up, hence the explicit init of the processor check.
const bool kWideVectors = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#elif defined(ZEL_NEON_LINE_ENDS)
struct NeonLineEnds {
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
    return linesInPlaceWith<NeonLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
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
const bool kWideVectors = true;
#else
const bool kWideVectors = (::getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#endif
#else
std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                             std::string_view* heads, std::size_t count, std::size_t capacity,
                             std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlaceWith<NarrowLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                            blockDone);
}
const bool kWideVectors = false;
#endif

}  // namespace

bool hasWideVectors() { return kWideVectors; }

std::size_t linesInPlace(const char* data, std::size_t& pos, std::size_t end,
                         std::string_view* heads, std::size_t count, std::size_t capacity,
                         std::size_t width, bool& pairOpen, bool& blockDone) {
    return kWideVectors ? linesInPlaceWide(data, pos, end, heads, count, capacity, width, pairOpen,
                                           blockDone)
                        : linesInPlaceWith<NarrowLineEnds>(data, pos, end, heads, count, capacity,
                                                           width, pairOpen, blockDone);
}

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
    if (kWideVectors) from = findLineEndWide(from, to);  // the end found, or the last few bytes
#endif
    for (; from < to; ++from) {
        if (*from == kCarriageReturn || *from == kLineFeed) return from;
    }
    return to;
}

}  // namespace zel
