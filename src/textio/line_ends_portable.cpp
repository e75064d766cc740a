// The narrow line-end search where the processor's kind has no vector
// registers every one of them is sure to have (ARM, among others): byte by
// byte.
#include "textio/cpu.h"
#include "textio/line_end_chunks.h"

namespace zel {

namespace {

struct BytewiseLineEnds {
    static std::uint64_t in(const char* chunk) {
        std::uint64_t ends = 0;
        for (std::size_t i = 0; i < kChunkSize; ++i) {
            ends |= static_cast<std::uint64_t>(chunk[i] == kChunkCarriageReturn ||
                                               chunk[i] == kChunkLineFeed)
                    << i;
        }
        return ends;
    }
};

}  // namespace

std::size_t linesInPlaceNarrow(const char* data, std::size_t& pos, std::size_t end,
                               std::string_view* heads, std::size_t count, std::size_t capacity,
                               std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlaceWith<BytewiseLineEnds>(data, pos, end, heads, count, capacity, width,
                                              pairOpen, blockDone);
}

// Byte by byte is findLineEnd's own way: nothing to pass over here.
const char* passLineFreeNarrow(const char* from, const char*) { return from; }

}  // namespace zel
