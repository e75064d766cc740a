// The listing scan. This is the hot path of a run over a large file base: each
// line is looked at in the reader's buffer, where only its first character and
// its size field are read (and, for a listing read by entries, its date).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "tally/listing_lines.h"
#include "tally/listing_survey.h"
#include "tally/tally.h"
#include "textio/file_services.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace zel {

namespace {

constexpr std::size_t kSizeColumn = 14;
constexpr std::size_t kSizeWidth = 8;
constexpr std::size_t kHeadWidth = kSizeColumn + kSizeWidth - 1;  // all a line's count depends on
constexpr std::size_t kDateColumn = 24;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kEntryWidth = kDateColumn + kDateWidth - 1;  // all an entry depends on

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// The usual size field, eight bytes of blanks and then decimal digits, or of
// blanks alone, read in one go: the bytes are tested and turned into digits
// together in one 64-bit word. False for any other field.
bool readPlainSize(const char* field, std::int64_t& size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    std::uint64_t bytes;
    std::memcpy(&bytes, field, sizeof bytes);      // the first character is the lowest byte
    std::uint64_t digits = bytes ^ (kOnes * '0');  // a digit byte becomes 0 to 9
    std::uint64_t notDigit = (((digits & kLowBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
    std::uint64_t blanks = bytes ^ (kOnes * ' ');  // a blank byte becomes 0
    std::uint64_t blank = ~(((blanks & kLowBits) + kLowBits) | blanks) & kHighBits;
    std::uint64_t digit = ~notDigit & kHighBits;
    if ((digit | blank) != kHighBits) return false;  // a sign, "$", a tab, a letter...
    std::uint64_t firstDigit = digit & (~digit + 1);
    if (digit != 0 && blank > firstDigit) return false;  // a blank after a digit
    digits &= ~((blank >> 7) * 0xFF);                    // leading blanks count as zeros
    // Pairs, then fours, then all eight digits: 8 = 2 x 2 x 2.
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
              ((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
             32;
    size = static_cast<std::int64_t>(digits);
    return true;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(ZEL_NARROW_LINE_ENDS)
// The size fields of four lines, a 64-bit lane each, in 256-bit registers:
// which bytes are digits and which blanks, and each field read as a number,
// leading blanks counting as zeros (of meaning only where the field is
// blanks and then digits).
struct FourSizeFields {
    __m256i isDigit, isBlank, values;
};

__attribute__((target("avx2"), always_inline)) inline FourSizeFields readFourSizeFields(
    const std::string_view* lines) {
    std::int64_t field[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&field[i], lines[i].data() + kSizeColumn - 1, 8);
    // Put together in registers: a 32-byte load of four 8-byte stores would stall.
    __m256i bytes = _mm256_set_epi64x(field[3], field[2], field[1], field[0]);
    __m256i digits = _mm256_sub_epi8(bytes, _mm256_set1_epi8('0'));
    __m256i isDigit = _mm256_cmpeq_epi8(_mm256_min_epu8(digits, _mm256_set1_epi8(9)), digits);
    __m256i isBlank = _mm256_cmpeq_epi8(bytes, _mm256_set1_epi8(' '));
    // Digit pairs, then fours, then all eight: the first character is the highest digit.
    __m256i values = _mm256_and_si256(digits, isDigit);
    values = _mm256_maddubs_epi16(values, _mm256_set1_epi16(0x010A));
    values = _mm256_madd_epi16(values, _mm256_set1_epi32(0x00010064));
    values = _mm256_add_epi64(_mm256_mul_epu32(values, _mm256_set1_epi64x(10000)),
                              _mm256_srli_epi64(values, 32));
    return {isDigit, isBlank, values};
}

// Each lane all ones where its line starts with a blank.
__attribute__((target("avx2"), always_inline)) inline __m256i indentedLines(
    const std::string_view* lines) {
    return _mm256_cmpeq_epi64(_mm256_set_epi64x(lines[3][0], lines[2][0], lines[1][0], lines[0][0]),
                              _mm256_set1_epi64x(' '));
}

// Four lines at once, where the processor has AVX2: the size fields of four
// lines of 21 characters or more are tested and turned into numbers
// together, and added up in a register. False, with nothing counted, when a
// field is not blanks and then decimal digits.
__attribute__((target("avx2"), always_inline)) inline bool tallyFourLines(
    __m256i& byteSums, std::int64_t& fileCount, const std::string_view* lines) {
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
    return true;
}

// A whole batch of line heads: four at a time by `tallyFour` where all four
// are at least `width` long and it takes them, else one by one by `tallyOne`. One
// call for the batch, so that the four-line step is inlined and the sums
// stay in registers.
template <bool (*tallyFour)(__m256i&, std::int64_t&, const std::string_view*),
          void (*tallyOne)(DirectoryTally&, std::string_view), std::size_t width>
__attribute__((target("avx2"))) void tallyFourAtATime(DirectoryTally& tally,
                                                      const std::string_view* lines,
                                                      std::size_t count) {
    DirectoryTally counts = tally;  // a local, so that the sums stay in registers
    __m256i byteSums = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        bool whole = lines[i].size() >= width && lines[i + 1].size() >= width &&
                     lines[i + 2].size() >= width && lines[i + 3].size() >= width;
        if (!whole || !tallyFour(byteSums, counts.fileCount, lines + i)) {
            for (std::size_t j = i; j < i + 4; ++j) tallyOne(counts, lines[j]);
        }
    }
    for (; i < count; ++i) tallyOne(counts, lines[i]);
    std::int64_t sums[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(sums), byteSums);
    counts.byteTotal += sums[0] + sums[1] + sums[2] + sums[3];
    tally = counts;
}

void tallyLinesFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                           std::size_t count) {
    tallyFourAtATime<tallyFourLines, tallyLine, kHeadWidth>(tally, lines, count);
}

// Asked while globals are set up, hence the explicit init of the processor check.
const bool fourLinesAtOnce = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#else
void tallyLinesFourAtATime(DirectoryTally&, const std::string_view*, std::size_t) {}
const bool fourLinesAtOnce = false;
#endif

}  // namespace

std::int32_t parseSize(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ') ++at;
    // Nearly every size is blanks and decimal digits: read those straight off.
    if (at < field.size() && static_cast<unsigned char>(field[at] - '0') < 10) {
        std::uint32_t value = 0;
        for (; at < field.size(); ++at) {
            unsigned digit = static_cast<unsigned char>(field[at] - '0');
            if (digit > 9) return 0;
            value = value * 10 + digit;
        }
        return static_cast<std::int32_t>(value);
    }
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
    int base = 10;
    if (at < field.size() && field[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == field.size()) return 0;  // empty, blanks, a lone sign or a lone "$"
    // Eight characters hold at most 2^28 - 1; unsigned arithmetic keeps a
    // longer field from overflowing.
    std::uint32_t value = 0;
    for (; at < field.size(); ++at) {
        int digit = digitValue(field[at], base);
        if (digit < 0) return 0;  // a blank or any other character after the number
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void tallyLine(DirectoryTally& tally, std::string_view line) {
    // Continuation lines follow file lines in no pattern a processor could
    // predict, so both kinds take the same path and the file test only masks.
    std::int64_t isFile = !line.empty() && line[0] != ' ';
    std::int64_t size = 0;
    if (line.size() < kHeadWidth || !readPlainSize(line.data() + kSizeColumn - 1, size)) {
        size = parseSize(columns(line, kSizeColumn, kSizeWidth));
    }
    tally.fileCount += isFile;
    tally.byteTotal += size & -isFile;
}

bool listingStyleNamed(std::string_view name, ListingStyle& style) {
    for (std::size_t i = 0; i < kListingStyleNames.size(); ++i) {
        if (kListingStyleNames[i] == name) {
            style = static_cast<ListingStyle>(i);
            return true;
        }
    }
    return false;
}

std::string openListing(TextLineReader& listing, const std::string& written) {
    // The configuration's bytes are code page 437; the system may name files otherwise.
    std::string path = systemPathFromCodePage437(written);
    if (openTextIfThere(listing, path, FailurePoint::openListing, FailurePoint::readListing,
                        "listing")) {
        return path;
    }
    int code;
    std::string found = findDosPath(path, code);
    if (found.empty()) failRun(FailurePoint::openListing, code, "open listing", written, ENOENT);
    openText(listing, found, FailurePoint::openListing, FailurePoint::readListing, "listing");
    return found;
}

namespace {

void tallyPcboardLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kHeadWidth)) {
        tallyPcboardHeads(tally, heads, count);
    }
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// "MM-DD-YY" or "MM/DD/YY", its eight bytes tested together in one 64-bit
// word: six digits and the same separator twice. The values are not looked
// at: listings hold months 00 and years such as 102.
bool isEntryDate(const char* date) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    constexpr std::uint64_t kDigitPlaces = 0x8080008080008080ull;  // all but the third and sixth
    std::uint64_t bytes;
    std::memcpy(&bytes, date, sizeof bytes);  // the first character is the lowest byte
    std::uint64_t digits = bytes ^ (kOnes * '0');
    std::uint64_t notDigit = (((digits & kLowBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
    unsigned first = (bytes >> 16) & 0xFF, second = (bytes >> 40) & 0xFF;
    return ((notDigit & kDigitPlaces) == 0) & (first == second) & ((first | 2) == '/');
}

// The pcboard forms: an optional sign, then decimal digits or "$" and
// hexadecimal digits, to the end of the text.
bool isSignedSize(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == text.size()) return false;
    for (; at < text.size(); ++at) {
        if (digitValue(text[at], base) < 0) return false;
    }
    return true;
}

// Thousands grouped by commas: one to three digits, then groups of a comma
// and exactly three digits, to the end of the text ("11,392").
bool readGroupedSize(std::string_view text, std::int64_t& size) {
    std::size_t lead = 0;
    while (lead < text.size() && isDigit(text[lead])) ++lead;
    if (lead == 0 || lead > 3 || lead == text.size()) return false;
    std::int64_t value = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool comma = at >= lead && (at - lead) % 4 == 0;
        if (comma ? text[at] != ',' : !isDigit(text[at])) return false;
        if (!comma) value = value * 10 + (text[at] - '0');
    }
    if ((text.size() - lead) % 4 != 0) return false;  // a last group of fewer than three digits
    size = value;
    return true;
}

// A size field right-aligned in its eight columns in a form other than
// blanks and decimal digits: an optional sign and "$", or commas.
bool readOtherEntrySize(const char* field, std::int64_t& size) {
    std::string_view text(field, kSizeWidth);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (isSignedSize(text)) {
        size = parseSize(std::string_view(field, kSizeWidth));
        return true;
    }
    return readGroupedSize(text, size);
}

// An entry by its columns: a name from column 1, a size in columns 14 to 21
// and a date in columns 24 to 31. As in tallyLine, continuation and file
// lines take the same path: the usual size field, blanks and then decimal
// digits, is read as one 64-bit word, and only a field of other characters
// goes further.
bool readColumnEntry(std::string_view line, std::int64_t& entrySize) {
    if (line.size() < kEntryWidth) return false;
    const char* field = line.data() + kSizeColumn - 1;
    std::int64_t size = 0;
    // Right-aligned: blanks alone are no size.
    bool sized =
        readPlainSize(field, size) ? field[kSizeWidth - 1] != ' ' : readOtherEntrySize(field, size);
    bool isEntry = line[0] != ' ';
    isEntry &= sized;
    isEntry &= isEntryDate(line.data() + kDateColumn - 1);  // no branch: one path for all lines
    entrySize = size & -static_cast<std::int64_t>(isEntry);
    return isEntry;
}

void tallyEntryLine(DirectoryTally& tally, std::string_view line) {
    std::int64_t size = 0;
    if (readEntryLine(line, size)) {
        tally.fileCount += 1;
        tally.byteTotal += size;
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && \
    !defined(ZEL_NARROW_LINE_ENDS)
// Four lines at once, where the processor has AVX2, as tallyFourLines does
// for the pcboard rule: the size fields of four lines of 31 characters or
// more in one 256-bit register and their dates in another, a 64-bit lane
// each. False, with nothing counted, when a size field holds anything but
// blanks and decimal digits, or when a line starting in column 1 is no entry
// by its columns.
__attribute__((target("avx2"), always_inline)) inline bool tallyFourEntries(
    __m256i& byteSums, std::int64_t& fileCount, const std::string_view* lines) {
    FourSizeFields sizes = readFourSizeFields(lines);
    if (!_mm256_testc_si256(_mm256_or_si256(sizes.isDigit, sizes.isBlank), _mm256_set1_epi8(-1))) {
        return false;
    }
    // Right-aligned: no digit directly before a blank, and a digit in column 21.
    __m256i zero = _mm256_setzero_si256();
    __m256i digitThenBlank = _mm256_and_si256(sizes.isDigit, _mm256_srli_epi64(sizes.isBlank, 8));
    __m256i sized = _mm256_and_si256(_mm256_cmpeq_epi64(digitThenBlank, zero),
                                     _mm256_cmpgt_epi64(zero, sizes.isDigit));
    std::int64_t date[4];
    for (int i = 0; i < 4; ++i) std::memcpy(&date[i], lines[i].data() + kDateColumn - 1, 8);
    // The date: digits in all places but the third and sixth, which hold the
    // same separator, "-" or "/" (the only characters that are "/" with bit 1 set).
    __m256i dates = _mm256_set_epi64x(date[3], date[2], date[1], date[0]);
    __m256i dateDigits = _mm256_sub_epi8(dates, _mm256_set1_epi8('0'));
    __m256i dateIsDigit =
        _mm256_cmpeq_epi8(_mm256_min_epu8(dateDigits, _mm256_set1_epi8(9)), dateDigits);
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
    // entry by its columns may be one by its shape: the four go line by line.
    __m256i indented = indentedLines(lines);
    __m256i entry = _mm256_andnot_si256(indented, _mm256_and_si256(sized, dated));
    if (!_mm256_testc_si256(_mm256_or_si256(entry, indented), _mm256_set1_epi8(-1))) return false;
    byteSums = _mm256_add_epi64(byteSums, _mm256_and_si256(entry, sizes.values));
    fileCount +=
        __builtin_popcount(static_cast<unsigned>(_mm256_movemask_pd(_mm256_castsi256_pd(entry))));
    return true;
}

void tallyEntriesFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                             std::size_t count) {
    tallyFourAtATime<tallyFourEntries, tallyEntryLine, kEntryWidth>(tally, lines, count);
}
#else
void tallyEntriesFourAtATime(DirectoryTally&, const std::string_view*, std::size_t) {}
#endif

void tallyEntryLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    // Whole lines: an entry read by its shape may have its date anywhere.
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        tallyEntryHeads(tally, heads, count);
    }
}

// A FILES.BBS listing: a line that starts with neither a blank (a
// continuation) nor "-" (a comment) is a file, named by its first word. The
// listing's folder is read at the first file line, once in a run; a folder
// that cannot be read holds no files.
void tallyFilesBbsLines(TextLineReader& listing, const std::string& folderPath, ScanCache& cache,
                        DirectoryTally& tally) {
    const DosFolder* folder = nullptr;
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view name = filesBbsName(heads[i]);
            if (name.empty()) continue;
            if (!folder) folder = &cachedFolder(cache, folderPath);
            std::int64_t size = regularFileSize(*folder, name);
            tally.fileCount += 1;
            if (size < 0) {
                tally.filesNotFound += 1;
            } else {
                tally.byteTotal += size;
            }
        }
    }
}

}  // namespace

void tallyPcboardHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    if (fourLinesAtOnce) {
        tallyLinesFourAtATime(tally, lines, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) tallyLine(tally, lines[i]);
    }
}

void tallyEntryHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    if (fourLinesAtOnce) {
        tallyEntriesFourAtATime(tally, lines, count);
    } else {
        DirectoryTally counts = tally;  // a local, so that the sums stay in registers
        for (std::size_t i = 0; i < count; ++i) tallyEntryLine(counts, lines[i]);
        tally = counts;
    }
}

bool readEntryLine(std::string_view line, std::int64_t& size) {
    return readColumnEntry(line, size) || readShapedEntry(line, size);
}

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry,
                           ListingStyle style) {
    ScanCache cache;
    return scanListing(listing, entry, style, cache);
}

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry, ListingStyle style,
                           ScanCache& cache) {
    DirectoryTally tally;
    tally.style = style;
    if (entry.listingPath.empty()) {
        if (style == ListingStyle::automatic) tally.style = ListingStyle::pcboard;
        return tally;
    }
    std::string opened = openListing(listing, entry.listingPath);
    switch (style) {
        case ListingStyle::pcboard:
            tallyPcboardLines(listing, tally);
            break;
        case ListingStyle::entries:
            tallyEntryLines(listing, tally);
            break;
        case ListingStyle::filesBbs:
            tallyFilesBbsLines(listing, parentFolder(opened), cache, tally);
            break;
        case ListingStyle::automatic:
            tally = tallyByChosenStyle(listing, opened, cache);
            break;
    }
    closeText(listing, FailurePoint::closeListing);
    return tally;
}

std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally) {
    if (tally.filesNotFound == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(tally.filesNotFound) +
           (tally.filesNotFound == 1 ? " listed file not found" : " listed files not found") +
           (tally.sizesMissing ? "; the listing gives no sizes\n" : "\n");
}

}  // namespace zel
