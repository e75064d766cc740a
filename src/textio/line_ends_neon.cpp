// The wide line-end search on ARM: NEON, 16 bytes at a time. Every 64-bit
// ARM processor has it; on 32-bit ARM only some do, so there the functions
// are built for it alone and taken where the system says the processor has
// it. The masks take the first byte as the lowest bit: little-endian only
// (CMake takes this file for no other).
#include <arm_neon.h>

#include "textio/cpu.h"
#include "textio/line_end_chunks.h"

#if defined(__ARM_NEON) || defined(__aarch64__)
#define ZEL_NEON
#else
#include <sys/auxv.h>
#define ZEL_NEON __attribute__((target("fpu=neon")))
#endif

namespace zel {

namespace {

// All ones in the bytes of 16 that end a line.
ZEL_NEON inline uint8x16_t lineEndBytes(uint8x16_t bytes) {
    return vorrq_u8(vceqq_u8(bytes, vdupq_n_u8(kChunkCarriageReturn)),
                    vceqq_u8(bytes, vdupq_n_u8(kChunkLineFeed)));
}

struct NeonLineEnds {
    // Loaded four ways interleaved (byte i into register i % 4), the
    // compares are packed by shift-and-insert into four bits per byte and
    // then narrowed to one bit per byte, in the bytes' order.
    ZEL_NEON static std::uint64_t in(const char* chunk) {
        uint8x16x4_t bytes = vld4q_u8(reinterpret_cast<const std::uint8_t*>(chunk));
        uint8x16_t pairLow = vsriq_n_u8(lineEndBytes(bytes.val[1]), lineEndBytes(bytes.val[0]), 1);
        uint8x16_t pairHigh = vsriq_n_u8(lineEndBytes(bytes.val[3]), lineEndBytes(bytes.val[2]), 1);
        uint8x16_t fours = vsriq_n_u8(pairHigh, pairLow, 2);
        fours = vsriq_n_u8(fours, fours, 4);
        uint8x8_t bits = vshrn_n_u16(vreinterpretq_u16_u8(fours), 4);
        return vget_lane_u64(vreinterpret_u64_u8(bits), 0);
    }
};

ZEL_NEON inline uint8x16_t lineEndsAt(const char* at) {
    return lineEndBytes(vld1q_u8(reinterpret_cast<const std::uint8_t*>(at)));
}

}  // namespace

#if defined(__ARM_NEON) || defined(__aarch64__)
bool wideVectorsPresent() { return true; }
#else
bool wideVectorsPresent() { return (::getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0; }
#endif

ZEL_NEON std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                                      std::string_view* heads, std::size_t count,
                                      std::size_t capacity, std::size_t width, bool& pairOpen,
                                      bool& blockDone) {
    return linesInPlaceWith<NeonLineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                          blockDone);
}

// Long stretches without a line end are passed over 64 bytes at a time, the
// end itself is found 16 bytes at a time, four bits a byte in the mask.
ZEL_NEON const char* passLineFreeWide(const char* from, const char* to) {
    for (; to - from >= 64; from += 64) {
        uint8x16_t any = vorrq_u8(vorrq_u8(lineEndsAt(from), lineEndsAt(from + 16)),
                                  vorrq_u8(lineEndsAt(from + 32), lineEndsAt(from + 48)));
        uint8x8_t folded = vorr_u8(vget_low_u8(any), vget_high_u8(any));
        if (vget_lane_u64(vreinterpret_u64_u8(folded), 0) != 0) break;
    }
    for (; to - from >= 16; from += 16) {
        uint8x8_t nibbles = vshrn_n_u16(vreinterpretq_u16_u8(lineEndsAt(from)), 4);
        std::uint64_t mask = vget_lane_u64(vreinterpret_u64_u8(nibbles), 0);
        if (mask != 0) return from + __builtin_ctzll(mask) / 4;
    }
    return from;
}

}  // namespace zel
