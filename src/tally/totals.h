// The run totals, gathered over all directories of one run: the tally of
// the whole file base.
#pragma once

#include <cstdint>
#include <limits>

namespace zel {

struct RunTotals {
    std::int64_t directoryCount = 0;
    std::int64_t fileTotal = 0;
    std::int64_t byteTotal = 0;  // exact sum of every directory's bytes, up to the largest value
    std::int64_t megabytesRounded = 0;
};

constexpr std::int64_t kMostBytes = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kLeastBytes = std::numeric_limits<std::int64_t>::min();

// Adds bytes to a byte total that never wraps: a sum that would pass the
// largest 64-bit value stays at it (and one below the smallest at that).
// True where it had to stop there.
inline bool addBytes(std::int64_t& total, std::int64_t bytes) {
    std::int64_t sum;
    if (__builtin_add_overflow(total, bytes, &sum)) {
        total = bytes < 0 ? kLeastBytes : kMostBytes;
        return true;
    }
    total = sum;
    return false;
}

constexpr std::int64_t kMegabyte = 1048576;

// Bytes in whole megabytes, halfway cases to the even one (2.5 gives 2, 3.5
// gives 4), for negative totals too.
inline std::int64_t roundMegabytes(std::int64_t bytes) {
    std::int64_t whole = bytes / kMegabyte;
    std::int64_t rest = bytes % kMegabyte;
    if (rest < 0) {  // floor division, so that the rest is never negative
        whole -= 1;
        rest += kMegabyte;
    }
    if (rest > kMegabyte / 2 || (rest == kMegabyte / 2 && whole % 2 != 0)) whole += 1;
    return whole;
}

}  // namespace zel
