// How one listing line reads in each listing style, line by line: the pieces
// the scan, the choice of a style for a listing and the check all use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// The usual rule: every line not empty and not starting with a blank is a
// file. Continuation lines follow file lines in no pattern a processor could
// predict, so both kinds take the same path and the file test only masks.
inline void countPcboardLine(DirectoryTally& tally, std::string_view line) {
    std::int64_t isFile = !line.empty() && line[0] != ' ';
    std::int64_t size = 0;
    if (line.size() < kHeadWidth || !readPlainSize(line.data() + kSizeColumn - 1, size)) {
        size = parseSize(columns(line, kSizeColumn, kSizeWidth));
    }
    tally.fileCount += isFile;
    tally.byteTotal += size & -isFile;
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

inline void countEntryLine(DirectoryTally& tally, std::string_view line) {
    std::int64_t size = 0;
    if (readEntryLine(line, size)) {
        tally.fileCount += 1;
        tally.byteTotal += size;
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

// Opens the listing as written, or else as a DOS-made path; gives the path
// opened. Not found either way is a run error.
std::string openListing(TextLineReader& listing, const std::string& written);

// The batch scans of the pcboard and the entries style: the lines counted
// into the tally as scanListing counts them, four at a time where it can.
void tallyPcboardHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count);
void tallyEntryHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count);

// A batch read by the entries rule and the usual rule at once, as auto and
// the check read it: both tallies, and of the lines each counts, how many
// have a size of 0 (or, for the usual rule, none it can read).
struct EntryAndPcboardTally {
    DirectoryTally entries, pcboard;
    std::int64_t entriesUnsized = 0, pcboardUnsized = 0;
};

inline void countEntryHalf(EntryAndPcboardTally& tally, std::string_view line) {
    std::int64_t size = 0;
    std::int64_t isEntry = readEntryLine(line, size);  // size stays 0 for no entry
    tally.entries.fileCount += isEntry;
    tally.entries.byteTotal += size;
    tally.entriesUnsized += isEntry & (size == 0);
}

inline void countPcboardHalf(EntryAndPcboardTally& tally, std::string_view line) {
    std::int64_t files = tally.pcboard.fileCount, bytes = tally.pcboard.byteTotal;
    countPcboardLine(tally.pcboard, line);
    tally.pcboardUnsized += (tally.pcboard.fileCount != files) & (tally.pcboard.byteTotal == bytes);
}

void tallyEntryAndPcboardHeads(EntryAndPcboardTally& tally, const std::string_view* lines,
                               std::size_t count);

// The size of the regular file of that name in the folder, matched the DOS
// way, or -1 when there is none: no such name, a folder, or a file that
// cannot be looked at.
std::int64_t regularFileSize(const DosFolder& folder, std::string_view name);
// The same for several names at once: the sizes of names[0 .. count).
void regularFileSizes(const DosFolder& folder, const std::string_view* names, std::size_t count,
                      std::int64_t* sizes);

// A name a FILES.BBS reading of a listing lists: its line and where it is
// in ScanCache::names.
struct ListedName {
    std::int64_t lineNumber;
    std::size_t at, size;
};

// What the scans of one run keep from one listing to the next: the folders
// read, each once however many listings it holds, and the memory for the
// names of a listing (a large file base would otherwise map and fault in
// fresh pages for every listing).
struct ScanCache {
    std::unordered_map<std::string, DosFolder> folders;
    std::string names;
    std::vector<ListedName> listed;
};

// The folder's names, read through the cache; a folder that cannot be read
// holds no names.
const DosFolder& cachedFolder(ScanCache& cache, const std::string& path);

}  // namespace zel
