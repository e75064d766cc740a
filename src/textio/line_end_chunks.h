// The line-end search's one loop, shared by the files of each instruction
// set (cpu.h): the line ends of 64 bytes at a time come as a mask with one
// bit per byte, the first byte the lowest bit, from `LineEnds::in`.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/line_ends.h"

namespace zel {

constexpr char kChunkCarriageReturn = '\r';
constexpr char kChunkLineFeed = '\n';

constexpr std::size_t kChunkSize = kLineEndChunk;
constexpr std::size_t kChunkMask = kChunkSize - 1;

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
        if (data[at] == kChunkCarriageReturn) {
            if (pos == end) {
                pairOpen = true;
            } else if (data[pos] == kChunkLineFeed) {
                ++pos;
                ends &= ends - 1;  // the pair's line feed, when it is in this chunk
            }
        }
    }
    position = pos;
    return count;
}

}  // namespace zel
