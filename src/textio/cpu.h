// What the processor's vector registers give the line-end search. A build
// takes two files of it, picked by CMake from the target processor: a narrow
// one, which every processor of that kind runs (line_ends_sse2.cpp on
// x86-64, line_ends_portable.cpp elsewhere), and a wide one, which some
// processors lack (line_ends_avx2.cpp on x86-64, line_ends_neon.cpp on ARM,
// line_ends_none.cpp where there is none or ZEL_NO_WIDE_VECTORS is set).
// line_ends.cpp asks the processor once, at start-up, and then takes the
// wide file's functions only where it has the registers for them.
#pragma once

#include <cstddef>
#include <string_view>

namespace zel {

// True where this build and this processor have the wide vector registers
// (AVX2 on x86-64, NEON on ARM), which the line-end search and the listing
// scan's four-lines-at-once step use. Asked once, at start-up.
bool hasWideVectors();

// The wide file's own answer: whether the processor has its registers.
bool wideVectorsPresent();

// linesInPlace (line_ends.h) in the narrow and in the wide instructions.
std::size_t linesInPlaceNarrow(const char* data, std::size_t& pos, std::size_t end,
                               std::string_view* heads, std::size_t count, std::size_t capacity,
                               std::size_t width, bool& pairOpen, bool& blockDone);
std::size_t linesInPlaceWide(const char* data, std::size_t& pos, std::size_t end,
                             std::string_view* heads, std::size_t count, std::size_t capacity,
                             std::size_t width, bool& pairOpen, bool& blockDone);

// Passes over the bytes from `from` on that hold no line end, as far as the
// instructions go: to the first line end, or to where too few bytes are left
// for them. findLineEnd looks at what is left byte by byte.
const char* passLineFreeNarrow(const char* from, const char* to);
const char* passLineFreeWide(const char* from, const char* to);

}  // namespace zel
