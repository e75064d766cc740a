// The per-line rules of the listing styles that read a line's columns:
// inline, for the line-by-line loop and for the four-lines-at-once step's
// lines that it leaves to them.
#pragma once

#include <cstdint>
#include <string_view>

#include "tally/size_fields.h"
#include "tally/tally.h"

namespace zel {

// The usual rule: every line not empty and not starting with a blank is a file.
inline void countPcboardLine(DirectoryTally& tally, std::string_view line) {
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


// Counts the line only when it is shaped like a file entry: a name from
// column 1, a size in columns 14 to 21 and a date in columns 24 to 31. As in
// countPcboardLine, continuation and file lines take the same path: the usual size
// field, blanks and then decimal digits, is read as one 64-bit word, and only
// a field of other characters goes further.
inline void countEntryLine(DirectoryTally& tally, std::string_view line) {
    if (line.size() < kEntryWidth) return;
    const char* field = line.data() + kSizeColumn - 1;
    std::int64_t size = 0;
    // Right-aligned: blanks alone are no size.
    bool sized =
        readPlainSize(field, size) ? field[kSizeWidth - 1] != ' ' : readOtherEntrySize(field, size);
    std::int64_t isEntry = line[0] != ' ';
    isEntry &= sized;
    isEntry &= isEntryDate(line.data() + kDateColumn - 1);  // no branch: one path for all lines
    tally.fileCount += isEntry;
    tally.byteTotal += size & -isEntry;
}

}  // namespace zel
