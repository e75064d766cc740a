// The directory tally: the configuration file that names each directory's
// listing file, and the scan that counts the files a listing catalogues and
// adds up their sizes.
//
// A configuration file holds five header lines, then one entry line per
// directory: the listing path in columns 1 to 31 and the description from
// column 33. In a listing, a blank in column 1 marks a continuation line; any
// other line that is not empty lists one file, its size in columns 14 to 21.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/textio.h"

namespace zel {

using HeaderLines = std::array<ShortText, 5>;

struct DirectoryEntry {
    ShortText listingPath;  // columns 1 to 31, trailing blanks dropped
    ShortText description;  // column 33 to the end, taken unchanged
};

struct DirectoryTally {
    std::int64_t fileCount = 0;
    std::int64_t byteTotal = 0;
};

// Five lines; a file with fewer gives empty texts for the missing ones.
HeaderLines readHeaderLines(TextLineReader& config);

// Cuts one entry line by column; nothing in the line marks where the path ends.
DirectoryEntry cutEntry(std::string_view line);
DirectoryEntry readEntry(TextLineReader& config);

// The size field of a file line: blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits, running to the end of the field. Anything
// else gives 0; it never fails.
std::int32_t parseSize(std::string_view field);

// Counts one listing line into the tally.
void tallyLine(DirectoryTally& tally, std::string_view line);

// Where a listing path written under DOS ("C:\PCB\DIR1", "FILES\Util.Lst")
// is on this host: backslashes taken as folder separators, a drive letter
// dropped, each name matched without regard to case (an exact match first;
// of several, the first in sorted order). Empty when there is none, with
// `code` 2 when the last name is missing and 3 when a folder on the way is.
std::string findDosPath(const std::string& written, int& code);

// Scans the entry's listing file with the given reader, whose buffer is reused
// from one listing to the next. The path is opened as written first, and
// looked for as a DOS-made path when there is no such file. An empty listing
// path names no file: the directory has no files and nothing is opened.
DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry);

}  // namespace zel
