// Finding line ends fast: 64 bytes at a time as a mask with one bit per byte,
// with AVX2 where the processor has it, else SSE2; with NEON on ARM where
// the processor has it; else byte by byte. Which one a processor gets is
// decided once, by hasWideVectors (cpu.h, where the files of each
// instruction set are told).
#pragma once

#include <cstddef>
#include <string_view>

#include "textio/cpu.h"

namespace zel {

// The search reads whole chunks: a buffer searched must be a whole number of
// them long, though the bytes past the data in the last one mean nothing.
constexpr std::size_t kLineEndChunk = 64;

// Hands over, in place, the lines that end inside data[pos, end): their
// first `width` characters into heads[count...], up to `capacity` lines in
// all, and returns the new count. `pos` moves past each line and its line
// end; `blockDone` is set where the block ends inside a line, and
// `pairOpen` where it ends just after a carriage return.
std::size_t linesInPlace(const char* data, std::size_t& pos, std::size_t end,
                         std::string_view* heads, std::size_t count, std::size_t capacity,
                         std::size_t width, bool& pairOpen, bool& blockDone);

}  // namespace zel
