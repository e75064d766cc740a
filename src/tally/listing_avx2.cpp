// The four-lines-at-once step in AVX2. A line that the step cannot take (a
// short line, a size field of other characters) goes to the per-line rule.
#include "tally/listing_avx2.h"

#include <algorithm>
#include <cstring>

#include <immintrin.h>

#include "tally/line_batches.h"
#include "tally/size_fields.h"
#include "textio/cpu.h"

namespace zel {

namespace {

// The size fields of four lines, a 64-bit lane each, in 256-bit registers:
// which bytes are digits and which blanks, and each field read as a number,
// leading blanks counting as zeros (of meaning only where the field is
// blanks and then digits).
struct FourSizeFields {
    __m256i isDigit, isBlank, values;
};

// The eight bytes of four lines from offset `at`, a 64-bit lane each.
__attribute__((target("avx2"), always_inline)) inline __m256i fourWords(
    const std::string_view* lines, std::size_t at) {
    std::int64_t word[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&word[i], lines[i].data() + at, 8);
    // Put together in registers: a 32-byte load of four 8-byte stores would stall.
    return _mm256_set_epi64x(word[3], word[2], word[1], word[0]);
}

// All ones in the bytes that are decimal digits.
__attribute__((target("avx2"), always_inline)) inline __m256i digitBytes(__m256i bytes) {
    __m256i digits = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    return _mm256_cmpeq_epi8(_mm256_min_epu8(digits, _mm256_set1_epi8(9)), digits);
}

// All ones in the bytes that are blanks: spaces or tabs.
__attribute__((target("avx2"), always_inline)) inline __m256i blankBytes(__m256i bytes) {
    return _mm256_or_si256(_mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' ')),
                           _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8('\t')));
}

// Each lane all ones where the bits of `mask` are all set in it.
__attribute__((target("avx2"), always_inline)) inline __m256i hasAll(__m256i lanes,
                                                                     std::int64_t mask) {
    __m256i wanted = _mm256_set1_epi64x(mask);
    return _mm256_cmpeq_epi64(_mm256_and_si256(lanes, wanted), wanted);
}

__attribute__((target("avx2"), always_inline)) inline FourSizeFields readFourSizeFields(
    const std::string_view* lines) {
    __m256i bytes = fourWords(lines, kSizeColumn - 1);
    __m256i digits = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    __m256i isDigit = digitBytes(bytes);
    __m256i isBlank = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '));
    // Digit pairs, then fours, then all eight: the first character is the highest digit.
    __m256i values = _mm256_and_si256(digits, isDigit);
    values = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
    values = _mm256_madd_epi16(values, _mm256_set1_epi32(0x00010064));
    values = _mm256_add_epi64(_mm256_mul_epu32(values, _mm256_set1_epi64x(10000)),
                              _mm256_srli_epi64(values, 32));
    return {isDigit, isBlank, values};
}

// The sum of a register's four 64-bit lanes.
__attribute__((target("avx2"), always_inline)) inline std::int64_t laneSum(__m256i lanes) {
    std::int64_t sums[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), lanes);
    return sums[0] + sums[1] + sums[2] + sums[3];
}

// Each lane all ones where its line starts with a blank.
__attribute__((target("avx2"), always_inline)) inline __m256i indentedLines(
    const std::string_view* lines) {
    return _mm256_cmpeq_epi64(_mm256_set_epi64x(lines[3][0], lines[2][0], lines[1][0], lines[0][0]),
                              _mm256_set1_epi64x(' '));
}

// How many of the lanes in `counted` hold the value 0.
__attribute__((target("avx2"), always_inline)) inline int zeroLanes(__m256i counted,
                                                                    __m256i values) {
    __m256i zero = _mm256_and_si256(counted, _mm256_cmpeq_epi64(values, _mm256_setzero_si256()));
    return __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(zero))));
}

// Four lines at once, where the processor has AVX2: the size fields of four
// lines of 21 characters or more are tested and turned into numbers
// together, and added up in a register; `unsized` counts the files of size
// 0. False, with nothing counted, when a field is not blanks and then
// decimal digits.
__attribute__((target("avx2"), always_inline)) inline bool tallyFourLines(
    __m256i& byteSums, std::int64_t& fileCount, std::int64_t& unsized,
    const std::string_view* lines) {
    FourSizeFields sizes = readFourSizeFields(lines);
    // Every byte a digit or a blank, and no digit directly before a blank.
    __m256i digitThenBlank = _mm256_and_si256(sizes.isDigit, _mm256_srli_epi64(sizes.isBlank, 8));
    if (!_mm256_testc_si256(_mm256_or_si256(sizes.isDigit, sizes.isBlank), _mm256_set1_epi8(-1)) ||
        !_mm256_testz_si256(digitThenBlank, digitThenBlank)) {
        return false;
    }
    // A blank first marks a continuation line: it counts nothing.
    __m256i continuation = indentedLines(lines);
    byteSums = _mm256_add_epi64(byteSums, _mm256_andnot_si256(continuation, sizes.values));
    fileCount += 4 - __builtin_popcount(static_cast<unsigned>(
                         _mm256_movemask_pd(_mm256_castsi256_pd(continuation))));
    unsized += zeroLanes(_mm256_xor_si256(continuation, _mm256_set1_epi8(-1)), sizes.values);
    return true;
}

// A whole batch of line heads: four at a time by `tallyFour` where all four
// are at least `width` long and it takes them, else one by one by `tallyOne`. One
// call for the batch, so that the four-line step is inlined and the sums
// stay in registers.
template <bool (*tallyFour)(__m256i&, std::int64_t&, std::int64_t&, const std::string_view*),
          void (*tallyOne)(DirectoryTally&, std::string_view), std::size_t width>
__attribute__((target("avx2"))) void tallyFourAtATime(DirectoryTally& tally,
                                                      const std::string_view* lines,
                                                      std::size_t count) {
    DirectoryTally counts = tally;  // a local, so that the sums stay in registers
    __m256i byteSums = _mm256_setzero_si256();
    std::int64_t unsized = 0;  // not wanted here: the compiler drops its sums
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        bool whole = lines[i].size() >= width && lines[i + 1].size() >= width &&
                     lines[i + 2].size() >= width && lines[i + 3].size() >= width;
        if (!whole || !tallyFour(byteSums, counts.fileCount, unsized, lines + i)) {
            for (std::size_t j = i; j < i + 4; ++j) tallyOne(counts, lines[j]);
        }
    }
    for (; i < count; ++i) tallyOne(counts, lines[i]);
    counts.bytesSaturated |= addBytes(counts.byteTotal, laneSum(byteSums));
    tally = counts;
}

// Each lane all ones where, of eight bytes, no byte that follows a blank is
// other than a blank (blanksOnlyAfterFirst).
__attribute__((target("avx2"), always_inline)) inline __m256i blanksOnlyAfterFirstLanes(
    __m256i blank) {
    __m256i zero = _mm256_setzero_si256();
    __m256i firstBlank = _mm256_and_si256(blank, _mm256_sub_epi64(zero, blank));
    // All the bits from the first blank's up; none where there is no blank.
    __m256i fromFirstBlank = _mm256_andnot_si256(
        _mm256_sub_epi64(firstBlank, _mm256_set1_epi64x(1)), _mm256_set1_epi8(-1));
    return _mm256_cmpeq_epi64(_mm256_andnot_si256(blank, fromFirstBlank), zero);
}

// Each lane all ones where its line, of 31 characters or more, has the form
// of hasDateEarlyShape, told for four lines together: `sizes` their size
// fields, `dates` their columns 24 to 31.
__attribute__((target("avx2"), always_inline)) inline __m256i dateEarlyLanes(
    const std::string_view* lines, const FourSizeFields& sizes, __m256i sized, __m256i dates) {
    // A name, then blanks up to the size's first digit: no second word in
    // columns 1 to 8 nor in 6 to 13, a first character that is no blank, and
    // a blank in column 13 or 14.
    __m256i nameHead = blankBytes(fourWords(lines, 0));
    __m256i nameTail = blankBytes(fourWords(lines, kSizeColumn - 9));
    __m256i named =
        _mm256_and_si256(blanksOnlyAfterFirstLanes(nameHead), blanksOnlyAfterFirstLanes(nameTail));
    named = _mm256_andnot_si256(hasAll(nameHead, 0xFF), named);
    __m256i apart = _mm256_or_si256(_mm256_srli_epi64(nameTail, 56),
                                    _mm256_and_si256(sizes.isBlank, _mm256_set1_epi64x(0xFF)));
    named = _mm256_andnot_si256(_mm256_cmpeq_epi64(apart, _mm256_setzero_si256()), named);
    // Columns 22 to 29: a blank, then the date's first seven characters,
    // digits but for the same separator, "-" or "/", in the third and sixth.
    __m256i early = fourWords(lines, kSizeColumn + kSizeWidth - 1);
    __m256i isSeparator =
        _mm256_cmpeq_epi8(_mm256_or_si256(early, _mm256_set1_epi8(2)), _mm256_set1_epi8('/'));
    __m256i shape = _mm256_or_si256(
        _mm256_or_si256(
            _mm256_and_si256(blankBytes(early), _mm256_set1_epi64x(0xFF)),
            _mm256_and_si256(digitBytes(early), _mm256_set1_epi64x(0xFF00FFFF00FFFF00ll))),
        _mm256_and_si256(isSeparator, _mm256_set1_epi64x(0x00FF0000FF000000ll)));
    __m256i sameSeparator = _mm256_cmpeq_epi8(early, _mm256_srli_epi64(early, 24));
    __m256i dated = _mm256_and_si256(_mm256_cmpeq_epi64(shape, _mm256_set1_epi8(-1)),
                                     hasAll(sameSeparator, 0xFF000000ll));
    // Columns 30 and 31: the date's last digit, and a blank.
    __m256i end = _mm256_or_si256(
        _mm256_and_si256(digitBytes(dates), _mm256_set1_epi64x(0x00FF000000000000ll)),
        _mm256_and_si256(blankBytes(dates),
                         _mm256_set1_epi64x(static_cast<std::int64_t>(0xFF00000000000000ull))));
    dated = _mm256_and_si256(dated, hasAll(end, static_cast<std::int64_t>(0xFFFF000000000000ull)));
    return _mm256_and_si256(_mm256_and_si256(sized, named), dated);
}

// Four lines at once, where the processor has AVX2, as tallyFourLines does
// for the pcboard rule: the size fields of four lines of 31 characters or
// more in one 256-bit register and their dates in another, a 64-bit lane
// each: `entry` all ones in the lanes of entries, `values` their sizes.
// False when a size field holds anything but blanks and decimal digits, or
// when a line starting in column 1 is no entry by its columns nor in the form
// of hasDateEarlyShape with its size in its columns.
__attribute__((target("avx2"), always_inline)) inline bool fourEntryLanes(
    const std::string_view* lines, __m256i& entry, __m256i& values) {
    FourSizeFields sizes = readFourSizeFields(lines);
    if (!_mm256_testc_si256(_mm256_or_si256(sizes.isDigit, sizes.isBlank), _mm256_set1_epi8(-1))) {
        return false;
    }
    // Right-aligned: no digit directly before a blank, and a digit in column 21.
    __m256i zero = _mm256_setzero_si256();
    __m256i digitThenBlank = _mm256_and_si256(sizes.isDigit, _mm256_srli_epi64(sizes.isBlank, 8));
    __m256i sized = _mm256_and_si256(_mm256_cmpeq_epi64(digitThenBlank, zero),
                                     _mm256_cmpgt_epi64(zero, sizes.isDigit));
    // The date: digits in all places but the third and sixth, which hold the
    // same separator, "-" or "/" (the only characters that are "/" with bit 1 set).
    __m256i dates = fourWords(lines, kDateColumn - 1);
    __m256i dateIsDigit = digitBytes(dates);
    __m256i isSeparator =
        _mm256_cmpeq_epi8(_mm256_or_si256(dates, _mm256_set1_epi8(2)), _mm256_set1_epi8('/'));
    __m256i separatorPlaces = _mm256_set1_epi64x(0x0000FF0000FF0000ll);
    __m256i dateShape = _mm256_or_si256(_mm256_andnot_si256(separatorPlaces, dateIsDigit),
                                        _mm256_and_si256(separatorPlaces, isSeparator));
    __m256i sameSeparator = _mm256_cmpeq_epi8(dates, _mm256_srli_epi64(dates, 24));
    __m256i thirdPlace = _mm256_set1_epi64x(0x0000000000FF0000ll);
    __m256i dated = _mm256_and_si256(
        _mm256_cmpeq_epi64(dateShape, _mm256_set1_epi8(-1)),
        _mm256_cmpeq_epi64(_mm256_and_si256(sameSeparator, thirdPlace), thirdPlace));
    // A blank first marks no entry. A line that starts in column 1 and is no
    // entry by its columns may be one by its shape: in the form most listings
    // write it, with a size in its columns, it is told here; in any other,
    // the four go line by line.
    __m256i indented = indentedLines(lines);
    entry = _mm256_andnot_si256(indented, _mm256_and_si256(sized, dated));
    __m256i covered = _mm256_or_si256(entry, indented);
    if (!_mm256_testc_si256(covered, _mm256_set1_epi8(-1))) {
        __m256i early = dateEarlyLanes(lines, sizes, sized, dates);
        if (!_mm256_testc_si256(_mm256_or_si256(covered, early), _mm256_set1_epi8(-1))) {
            return false;
        }
        entry = _mm256_or_si256(entry, early);
    }
    values = sizes.values;
    return true;
}

// The entries of four lines added up as fourEntryLanes finds them; `unsized`
// counts those of size 0. False, with nothing counted, where it is false.
__attribute__((target("avx2"), always_inline)) inline bool tallyFourEntries(
    __m256i& byteSums, std::int64_t& fileCount, std::int64_t& unsized,
    const std::string_view* lines) {
    __m256i entry, values;
    if (!fourEntryLanes(lines, entry, values)) return false;
    byteSums = _mm256_add_epi64(byteSums, _mm256_and_si256(entry, values));
    fileCount +=
        __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(entry))));
    unsized += zeroLanes(entry, values);
    return true;
}

// Both rules over a batch. Where four lines are entries by their columns (or
// continuation lines), every file line of the usual rule among them is one
// of those entries, its size read from the same field: the one step counts
// them for both rules. Other groups of four are read by each rule apart, the
// usual rule still four at a time where it can.
__attribute__((target("avx2"))) void tallyBothFourAtATime(EntryAndPcboardTally& tally,
                                                          const std::string_view* lines,
                                                          std::size_t count) {
    EntryAndPcboardTally counts = tally;  // a local, so that the sums stay in registers
    // The lines counted for both rules: their sizes, and per lane how many
    // and how many of size 0 (a lane all ones taken away adds one).
    __m256i bothSums = _mm256_setzero_si256(), bothFiles = _mm256_setzero_si256();
    __m256i bothUnsized = _mm256_setzero_si256(), pcboardSums = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const std::string_view* four = lines + i;
        std::size_t shortest = std::min(std::min(four[0].size(), four[1].size()),
                                        std::min(four[2].size(), four[3].size()));
        __m256i entry, values;
        if (shortest >= kEntryWidth && fourEntryLanes(four, entry, values)) {
            bothSums = _mm256_add_epi64(bothSums, _mm256_and_si256(entry, values));
            bothFiles = _mm256_sub_epi64(bothFiles, entry);
            __m256i zero = _mm256_cmpeq_epi64(values, _mm256_setzero_si256());
            bothUnsized = _mm256_sub_epi64(bothUnsized, _mm256_and_si256(entry, zero));
            continue;
        }
        for (int j = 0; j < 4; ++j) countEntryHalf(counts, four[j]);
        if (shortest < kHeadWidth ||
            !tallyFourLines(pcboardSums, counts.pcboard.fileCount, counts.pcboardUnsized, four)) {
            for (int j = 0; j < 4; ++j) countPcboardHalf(counts, four[j]);
        }
    }
    for (; i < count; ++i) {
        countEntryHalf(counts, lines[i]);
        countPcboardHalf(counts, lines[i]);
    }
    std::int64_t bothBytes = laneSum(bothSums), files = laneSum(bothFiles);
    std::int64_t unsized = laneSum(bothUnsized);
    counts.entries.fileCount += files;
    counts.entries.bytesSaturated |= addBytes(counts.entries.byteTotal, bothBytes);
    counts.entriesUnsized += unsized;
    counts.pcboard.fileCount += files;
    counts.pcboard.byteTotal += bothBytes + laneSum(pcboardSums);  // a batch of small sizes
    counts.pcboardUnsized += unsized;
    tally = counts;
}

}  // namespace

// The processor's AVX2 is what hasWideVectors asks for on x86-64.
bool fourLinesAtOnce() { return hasWideVectors(); }

void tallyPcboardFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                             std::size_t count) {
    tallyFourAtATime<tallyFourLines, countPcboardLine, kHeadWidth>(tally, lines, count);
}

void tallyEntriesFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                             std::size_t count) {
    tallyFourAtATime<tallyFourEntries, countEntryLine, kEntryWidth>(tally, lines, count);
}

void tallyEntriesAndPcboardFourAtATime(EntryAndPcboardTally& tally, const std::string_view* lines,
                                       std::size_t count) {
    tallyBothFourAtATime(tally, lines, count);
}

}  // namespace zel
