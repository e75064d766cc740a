// Byte totals that never wrap: a listing may claim sizes whose sum passes
// what 64 bits hold, and a total that wrapped would be a plainly wrong figure.
#pragma once

#include <cstdint>
#include <limits>

namespace zel {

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

}  // namespace zel
