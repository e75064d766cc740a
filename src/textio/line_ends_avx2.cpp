// The wide line-end search on x86-64: AVX2, 32 bytes at a time, where the
// processor has it (asked through cpuid).
#include <immintrin.h>

#include "textio/cpu.h"
#include "textio/line_end_chunks.h"

namespace zel {

namespace {

struct Avx2LineEnds {
    __attribute__((target("avx2"))) static std::uint64_t in(const char* chunk) {
        const __m256i carriageReturns = _mm256_set1_epi8(kChunkCarriageReturn);
        const __m256i lineFeeds = _mm256_set1_epi8(kChunkLineFeed);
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

}  // namespace

// Asked while globals are set up, hence the explicit init of the processor check.
bool wideVectorsPresent() { return __builtin_cpu_init(), __builtin_cpu_supports("avx2"); }

__attribute__((target("avx2"))) std::size_t linesInPlaceWide(
    const char* data, std::size_t& pos, std::size_t end, std::string_view* heads, std::size_t count,
    std::size_t capacity, std::size_t width, bool& pairOpen, bool& blockDone) {
    return linesInPlaceWith<Avx2LineEnds>(data, pos, end, heads, count, capacity, width, pairOpen,
                                          blockDone);
}

// The stretches findLineEnd is given are short: SSE2 serves them as well.
const char* passLineFreeWide(const char* from, const char* to) {
    return passLineFreeNarrow(from, to);
}

}  // namespace zel
