// No wide line-end search: a processor kind without wide vector registers,
// or a build made without them (ZEL_NO_WIDE_VECTORS), so that the tests
// cover the narrow search on any machine. The wide functions are never
// taken; they are the narrow ones.
#include "textio/cpu.h"

namespace zel {

bool wideVectorsPresent() { return false; }

std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                             std::string_view* heads, std::size_t count, std::size_t capacity,
                             std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlaceNarrow(data, pos, end, heads, count, capacity, width, pairOpen, blockDone);
}

const char* passLineFreeWide(const char* from, const char* to) {
    return passLineFreeNarrow(from, to);
}

}  // namespace zel
