// What a run shows: the report's header lines, each directory with its
// description and figures, and the run totals, gathered over all
// directories of one run: the tally of the whole file base. The report and
// the console see these, and nothing of where a directory came from.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "textio/byte_sums.h"
#include "textio/short_text.h"

namespace zel {

using HeaderLines = std::array<ShortText, 5>;

// A directory: its listing path as written, for messages and the report
// (a configuration's columns 1 to 31, trailing blanks dropped, in code page
// 437), its description (column 33 to the end, taken unchanged), and the
// path the scanner opens, as the system names it.
struct DirectoryEntry {
    ShortText listingPath;
    ShortText description;
    std::string systemPath;  // empty where listingPath is: no listing
    // The description is a board's area name, which the screen dialects cut
    // so that its line fits callers' screens (JSON and the web page keep it
    // whole); a configuration's description is the sysop's and stays as
    // written. Set where the areas make their entries.
    bool fitToScreen = false;
    // files-bbs: the folder the listed files are in, where a board keeps the
    // listing apart from them (Maximus' FileList); empty: the listing's own.
    // Initialised, as every field past the first three, so that an entry
    // built of those three needs no more.
    std::string sizesFolder = {};
    // The kind of board's list the entry is an area of ("synchronet",
    // "maximus"), empty for a configuration's entry: the JSON report names it.
    const char* areaList = "";
};

// How a listing's lines are read:
// - pcboard: every line not empty and not starting with a blank is a file,
//   its size in columns 14 to 21 (blanks, an optional sign, decimal digits or
//   "$" and hexadecimal digits; anything else counts 0 bytes);
// - entries: only a line that reads as a file entry is a file: a name from
//   column 1, a size and a date, by their columns or by their shape;
//   titles, rules and headings count nothing;
// - filesBbs: every line not empty and not starting with a blank (a space or
//   a tab) or "-" is a file, named by its first word; its size is that of the
//   file of that name, matched the DOS way, in the listing's own folder (or
//   the entry's sizesFolder);
// - folder: the path names the area's folder, and its files are the regular
//   files directly in it;
// - base: the path names an area's own file base (Synchronet, Mystic, WWIV,
//   Renegade, ENiGMA's database and a tag, Talisman), read by its kind, as
//   its content shows it (see file_base.h);
// - automatic: a file base as base, recognised by its content; else each
//   listing by the one of the first three that explains it, and a path that
//   names a folder as folder.
enum class ListingStyle { pcboard, entries, filesBbs, automatic, folder, base };

struct DirectoryTally {
    std::int64_t fileCount = 0;
    std::int64_t byteTotal = 0;      // stays at the largest value where it would pass it
    std::int64_t filesNotFound = 0;  // files-bbs: listed files with no regular file of the name
    ListingStyle style{};            // the style the listing was read by
    bool sizesMissing = false;       // auto: no style found the listing's sizes
    bool bytesSaturated = false;     // the byte total would have passed the largest value
    const char* base = "";           // base: the kind read ("mystic-1.12"), "" for none known
    bool baseKeepsNoSizes = false;   // base: the kind keeps no sizes (Synchronet 3.18)
};

// False, with `style` untouched, when no style has that name.
bool listingStyleNamed(std::string_view name, ListingStyle& style);
// The name a sysop writes for the style.
const char* listingStyleName(ListingStyle style);

struct RunTotals {
    std::int64_t directoryCount = 0;
    std::int64_t fileTotal = 0;
    std::int64_t byteTotal = 0;  // exact sum of every directory's bytes, up to the largest value
    std::int64_t megabytesRounded = 0;
};

// A directory's files and bytes added to the run's; true where the run's
// byte total stopped at its largest value there.
inline bool addDirectory(RunTotals& totals, const DirectoryTally& tally) {
    totals.fileTotal += tally.fileCount;
    return addBytes(totals.byteTotal, tally.byteTotal);
}

constexpr std::int64_t kMegabyte = 1048576;

// Bytes in whole megabytes, halfway cases to the even one (2.5 gives 2, 3.5
// gives 4), for negative totals too.
inline std::int64_t roundMegabytes(std::int64_t bytes) {
    std::int64_t whole = bytes / kMegabyte;
    std::int64_t rest = bytes % kMegabyte;
    if (rest < 0) {  // floor division, so that the rest is never negative
        whole -= 1;
        rest += kMegabyte;
    }
    if (rest > kMegabyte / 2 || (rest == kMegabyte / 2 && whole % 2 != 0)) whole += 1;
    return whole;
}

}  // namespace zel
