// The line-end search: the processor asked once which instructions it has
// (cpu.h), and each search handed to the narrow or the wide ones.
#include "textio/line_ends.h"

#include "textio/cpu.h"
#include "textio/line_reader.h"

namespace zel {

namespace {

// Asked while globals are set up.
const bool kWideVectors = wideVectorsPresent();

}  // namespace

bool hasWideVectors() { return kWideVectors; }

std::size_t linesInPlace(const char* data, std::size_t& pos, std::size_t end,
                         std::string_view* heads, std::size_t count, std::size_t capacity,
                         std::size_t width, bool& pairOpen, bool& blockDone) {
    return kWideVectors ? linesInPlaceWide(data, pos, end, heads, count, capacity, width, pairOpen,
                                           blockDone)
                        : linesInPlaceNarrow(data, pos, end, heads, count, capacity, width,
                                             pairOpen, blockDone);
}

const char* findLineEnd(const char* from, const char* to) {
    from = kWideVectors ? passLineFreeWide(from, to) : passLineFreeNarrow(from, to);
    for (; from < to; ++from) {
        if (*from == '\r' || *from == '\n') return from;
    }
    return to;
}

}  // namespace zel
