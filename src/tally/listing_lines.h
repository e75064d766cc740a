// How one listing line reads in each listing style: the rule of each style,
// written once, that the scans, auto's choice and the check all use.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "tally/size_fields.h"
#include "tally/tally.h"

namespace zel {

// A blank, for the rules that read words: a space or a tab.
inline bool isBlank(char c) { return c == ' ' || c == '\t'; }

// An entry by its shape: from column 1 a name, then a size, then a date, each
// separated from the next by blanks; what follows the date is free. The size
// is an optional sign and decimal digits or "$" and hexadecimal digits, or
// digits grouped by thousands commas; the date MM-DD-YY, MM/DD/YY,
// MM-DD-YYYY, MM/DD/YYYY or YYYY-MM-DD. False, with `size` untouched, for
// any other line.
bool readShapedEntry(std::string_view line, std::int64_t& size);

// True where no byte of the eight at `bytes` that follows a blank (a space
// or a tab) is other than a blank; the first byte is the lowest.
inline bool blanksOnlyAfterFirst(const char* bytes) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    std::uint64_t spaces = word ^ (kOnes * ' '), tabs = word ^ (kOnes * '\t');
    std::uint64_t space = ~(((spaces & kLowBits) + kLowBits) | spaces) & kHighBits;
    std::uint64_t tab = ~(((tabs & kLowBits) + kLowBits) | tabs) & kHighBits;
    std::uint64_t blank = space | tab, other = ~blank & kHighBits;
    std::uint64_t fromFirstBlank = ~((blank & (~blank + 1)) - 1);
    return blank == 0 || (other & fromFirstBlank) == 0;
}

// The form most hand-made and generated listings write their entries in: a
// name and blanks in columns 1 to 13, the size in the usual columns 14 to 21,
// one blank, and the date MM-DD-YY in columns 23 to 30, ended by a blank or
// the end of the line. True where all but the size field has that form; a
// line of it whose size field is right-aligned blanks and decimal digits is
// an entry by its shape, that field its size.
inline bool hasDateEarlyShape(std::string_view line) {
    constexpr std::size_t kNameColumns = kSizeColumn - 1, kDateAt = kSizeColumn + kSizeWidth;
    if (line.size() < kDateAt + kDateWidth || !isBlank(line[kDateAt - 1])) return false;
    if (line.size() > kDateAt + kDateWidth && !isBlank(line[kDateAt + kDateWidth])) return false;
    // A name, then blanks up to the size's first digit: no second word, and
    // a name of 13 characters still apart from its size.
    if (isBlank(line[0]) || !blanksOnlyAfterFirst(line.data()) ||
        !blanksOnlyAfterFirst(line.data() + kNameColumns - 8)) {
        return false;
    }
    if (!isBlank(line[kNameColumns - 1]) && line[kSizeColumn - 1] != ' ') return false;
    return isEntryDate(line.data() + kDateAt);
}

// The usual rule: every line not empty and not starting with a blank is a file.
inline bool isPcboardFileLine(std::string_view line) { return !line.empty() && line[0] != ' '; }

// A line's size by the usual rule, of less than 2^28 either way: a batch's
// sum of them cannot overflow, and is added to the listing's once.
inline std::int64_t pcboardSize(std::string_view line) {
    std::int64_t size = 0;
    if (line.size() < kHeadWidth || !readPlainSize(line.data() + kSizeColumn - 1, size)) {
        size = parseSize(columns(line, kSizeColumn, kSizeWidth));
    }
    return size;
}

// Continuation lines follow file lines in no pattern a processor could
// predict, so both kinds take the same path and the file test only masks.
inline void countPcboardLine(DirectoryTally& tally, std::string_view line) {
    std::int64_t isFile = isPcboardFileLine(line);
    tally.fileCount += isFile;
    tally.byteTotal += pcboardSize(line) & -isFile;
}

// An entry by its columns: a name from column 1, a size in columns 14 to 21
// and a date in columns 24 to 31. As in countPcboardLine, continuation and
// file lines take the same path: the usual size field, blanks and then
// decimal digits, is read as one 64-bit word, and only a field of other
// characters goes further.
inline bool readColumnEntry(std::string_view line, std::int64_t& entrySize) {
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

// The entries rule: a line that is an entry by its columns (a name from column
// 1, a size right-aligned in columns 14 to 21, a date in columns 24 to 31) is
// one, its size read from its columns; any other line is one when it has the
// shape of an entry.
inline bool readEntryLine(std::string_view line, std::int64_t& size) {
    return readColumnEntry(line, size) || readShapedEntry(line, size);
}

// An entry read by its shape may be of 15 digits: its size is added so that
// the sum never wraps.
inline void countEntryLine(DirectoryTally& tally, std::string_view line) {
    std::int64_t size = 0;
    if (readEntryLine(line, size)) {
        tally.fileCount += 1;
        tally.bytesSaturated |= addBytes(tally.byteTotal, size);
    }
}

// The next word from `at`, ended by a blank or the end of the line. Eight
// bytes are looked at together where the first byte is the lowest: in a
// word of the bytes less 1 and without the bytes' own high bits, the lowest
// high bit set is that of the first byte that was 0 (the blank, once the
// blank is taken out of every byte).
inline std::string_view wordFrom(std::string_view line, std::size_t at) {
    std::size_t end = at;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__GNUC__)
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = kOnes * 0x80;
    for (; end + 8 <= line.size(); end += 8) {
        std::uint64_t bytes;
        std::memcpy(&bytes, line.data() + end, sizeof bytes);
        std::uint64_t spaces = bytes ^ (kOnes * ' '), tabs = bytes ^ (kOnes * '\t');
        std::uint64_t blank = (((spaces - kOnes) & ~spaces) | ((tabs - kOnes) & ~tabs)) & kHighBits;
        if (blank != 0) return line.substr(at, end + __builtin_ctzll(blank) / 8 - at);
    }
#endif
    while (end < line.size() && !isBlank(line[end])) ++end;
    return line.substr(at, end - at);
}

// The name a FILES.BBS line lists: its first word, ended by a blank. Empty
// for a line that lists no file: an empty line, a continuation line (a blank
// in column 1) or a comment ("-" in column 1).
inline std::string_view filesBbsName(std::string_view line) {
    if (line.empty() || isBlank(line[0]) || line[0] == '-') return {};
    return wordFrom(line, 0);
}

// What each rule makes of a line that counts nothing by it.
inline LineKind pcboardLineKind(std::string_view line) {
    return line.empty() ? LineKind::empty : isPcboardFileLine(line) ? LineKind::counted
                                                                    : LineKind::continuation;
}
inline LineKind entryLineKind(std::string_view line, bool isEntry) {
    return isEntry           ? LineKind::counted
           : line.empty()    ? LineKind::empty
           : isBlank(line[0]) ? LineKind::continuation
                              : LineKind::notEntry;
}
inline LineKind filesBbsLineKind(std::string_view line) {
    return line.empty()       ? LineKind::empty
           : isBlank(line[0]) ? LineKind::continuation
           : line[0] == '-'   ? LineKind::comment
                              : LineKind::counted;
}

}  // namespace zel
