// The directory tally: the configuration file that names each directory's
// listing file, and the scan that counts the files a listing catalogues and
// adds up their sizes.
//
// A configuration file holds five header lines, then one entry line per
// directory: the listing path in columns 1 to 31 and the description from
// column 33. How a listing is read is its style, one for the whole run: in
// the usual (PCBoard) style a blank in column 1 marks a continuation line and
// any other line that is not empty lists one file, its size in columns 14 to 21.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "textio/short_text.h"
#include "textio/line_reader.h"

namespace zel {

using HeaderLines = std::array<ShortText, 5>;

struct DirectoryEntry {
    ShortText listingPath;  // columns 1 to 31, trailing blanks dropped
    ShortText description;  // column 33 to the end, taken unchanged
};

enum class ListingStyle;

struct DirectoryTally {
    std::int64_t fileCount = 0;
    std::int64_t byteTotal = 0;
    std::int64_t filesNotFound = 0;  // files-bbs: listed files with no regular file of the name
    ListingStyle style{};            // the style the listing was read by
    bool sizesMissing = false;       // auto: no style found the listing's sizes
};

// How a listing's lines are read:
// - pcboard: every line not empty and not starting with a blank is a file,
//   its size in columns 14 to 21 (blanks, an optional sign, decimal digits or
//   "$" and hexadecimal digits; anything else counts 0 bytes);
// - entries: only a line that reads as a file entry is a file: a name from
//   column 1, a size and a date, by their columns or by their shape (see
//   readEntryLine); titles, rules and headings count nothing;
// - filesBbs: every line not empty and not starting with a blank (a space or
//   a tab) or "-" is a file, named by its first word; its size is that of the
//   file of that name, matched the DOS way, in the listing's own folder;
// - folder: the path names the area's folder, and its files are the regular
//   files directly in it (see folder_area.h);
// - automatic: each listing by the one of the first three that explains it
//   (see chooseListingStyle), and a path that names a folder as folder.
enum class ListingStyle { pcboard, entries, filesBbs, automatic, folder };

struct ListingStyleRow {
    ListingStyle style;
    const char* name;  // as a sysop writes it after --listing=
    const char* help;
};

// One row a style; the first is the default.
inline constexpr ListingStyleRow kListingStyles[] = {
    {ListingStyle::pcboard, "pcboard", "every line not starting with a blank is a file (the default)"},
    {ListingStyle::entries, "entries", "only lines shaped like file entries: name, size, date"},
    {ListingStyle::filesBbs, "files-bbs", "names alone; sizes from the files in the listing's folder"},
    {ListingStyle::folder, "folder", "the path names the area's folder; the files in it count"},
    {ListingStyle::automatic, "auto", "each listing or folder by the style that explains it"},
};

// False, with `style` untouched, when no style has that name.
bool listingStyleNamed(std::string_view name, ListingStyle& style);
// The name a sysop writes for the style.
const char* listingStyleName(ListingStyle style);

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
// `code` 2 when the last name is missing and 3 when a folder on the way is,
// and errno the system's reason (ENOTDIR where a file stands for a folder).
std::string findDosPath(const std::string& written, int& code);

// The names in one folder, ready to be matched the DOS way by findDosName.
struct DosFolder {
    std::string path;
    std::vector<std::string> names;        // sorted where two of them fold alike
    // The names folded to lower case, open-addressed: 0 for an empty slot, else the fold's hash in
    // the high 32 bits (so that most slots of other folds are passed over
    // without a look at their names) and 1 + the index of the first name (in
    // sorted order) that folds so in the low 32.
    std::vector<std::uint64_t> slots;
    bool foldsAlike = false;  // two names differ only in case
    // Where the folder was read with its sizes: each name's regular file
    // size (a link's followed), -1 for anything else.
    std::vector<std::int64_t> sizes;
    bool sized = false;
};

// Lists the folder through the file services; false, with errno set, when
// it cannot be read.
bool readDosFolder(const std::string& path, DosFolder& folder);
// The same, each entry looked at once as the folder is read, for its size.
bool readSizedDosFolder(const std::string& path, DosFolder& folder);

// The path of the folder's entry named `wanted`: the exact name if there is
// one, else the first in sorted order of those equal to it without regard to
// case (ASCII letters). Empty when none is.
std::string findDosName(const DosFolder& folder, std::string_view wanted);

// Scans the entry's listing file with the given reader, whose buffer is reused
// from one listing to the next, reading its lines in the given style. The
// path is opened as written first, and looked for as a DOS-made path when
// there is no such file. An empty listing path names no file: the directory
// has no files and nothing is opened.
DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry,
                           ListingStyle style = ListingStyle::pcboard);
// The same, the folders of files-bbs and auto read through the run's cache.
struct ScanCache;
DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry, ListingStyle style,
                           ScanCache& cache);

// The line for standard error after a files-bbs scan that missed files:
// "zel_cnt: 'AREAS\UTIL\FILES.BBS': 3 listed files not found" and a line
// feed, with "; the listing gives no sizes" when auto found none. Empty when
// every listed file was found.
std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally);

}  // namespace zel
