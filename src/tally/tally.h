// The directory tally, the one door into tally/: the configuration file that
// names each directory's listing, the styles a listing is read by, and the
// scanner that counts the files a listing catalogues and adds up their sizes.
//
// A configuration file holds five header lines, then one entry line per
// directory: the listing path in columns 1 to 31 and the description from
// column 33. How a listing is read is its style, one for the whole run: in
// the usual (PCBoard) style a blank in column 1 marks a continuation line and
// any other line that is not empty lists one file, its size in columns 14 to 21.
//
// The words of tally/, one act each:
// - to scan is what the run does with a listing: scanListing gives its tally;
// - to survey is what the check does: surveyListing gives the tally and, for
//   each style read, what it made of every line;
// - to tally is to add lines to a DirectoryTally (tallyPcboardHeads, ...);
// - to count is to take one line or one folder entry into the figures
//   (countPcboardLine, countFolder).
//
// A listing kind is one reader: a file of its own in tally/ that defines a
// ListingReader (tally/listing_reader.h), a small table of functions: what
// the reader wants of the listing path (opened as text, or a folder), `count`
// for the run and `survey` for the check. Its row in kListingStyles below
// names it on the command line and leads to the reader. The scanner finds
// the path, once, as none, a file or a folder (as written or the DOS way),
// opens it as the reader wants and closes it after; a reader reads, nothing
// more. A new kind is its enumerator, its reader file and its row.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bases/bases.h"
#include "tally/totals.h"
#include "textio/line_reader.h"
#include "textio/samples.h"
#include "textio/short_text.h"

namespace zel {

// A style's functions: see tally/listing_reader.h.
struct ListingReader;
extern const ListingReader kPcboardReader, kEntriesReader, kFilesBbsReader, kFolderReader,
    kBaseReader, kAutoReader;

struct ListingStyleRow {
    ListingStyle style;
    const char* name;  // as a sysop writes it after --listing=
    const char* help;
    const ListingReader& reader;
};

// One row a style; the first is the default.
inline constexpr ListingStyleRow kListingStyles[] = {
    {ListingStyle::pcboard, "pcboard", "every line not starting with a blank is a file (the default)",
     kPcboardReader},
    {ListingStyle::entries, "entries", "only lines shaped like file entries: name, size, date",
     kEntriesReader},
    {ListingStyle::filesBbs, "files-bbs", "names alone; sizes from the files in the listing's folder",
     kFilesBbsReader},
    {ListingStyle::folder, "folder", "the path names the area's folder; the files in it count",
     kFolderReader},
    {ListingStyle::base, "base", "the path names the area's file base, read in place", kBaseReader},
    {ListingStyle::automatic, "auto", "each listing or folder by the style that explains it",
     kAutoReader},
};

// What a style made of one line; kindCount is no kind, but how many there are.
enum class LineKind { counted, continuation, comment, empty, notEntry, kindCount };
constexpr std::size_t kLineKinds = static_cast<std::size_t>(LineKind::kindCount);

// The lines of one kind of finding: how many, and the first few with their
// line number and text (a file's name, for a file not found).
using LineSamples = Samples<std::pair<std::int64_t, std::string>>;

// One style's reading of a whole listing.
struct StyleReading {
    DirectoryTally tally;
    std::array<std::int64_t, kLineKinds> lineKinds{};  // lines of each kind
    LineSamples notCounted;   // lines that start in column 1 and count nothing
    LineSamples sizeNotRead;  // lines counted whose size is 0 or unreadable
    LineSamples notFound;     // files-bbs: listed files not in the folder
};

// The steps of auto's choice, in the order they are tried (none: not chosen).
enum class AutoStep { none, entries, filesBbsFound, pcboard, filesBbsUnsized };

// The figures auto chooses by, and the step of its choice.
struct StyleChoice {
    AutoStep step = AutoStep::none;
    std::int64_t entries = 0;              // lines read as entries
    std::int64_t namesListed = 0;          // names a FILES.BBS reading finds
    std::int64_t namesFound = -1;          // of them, files in the folder; -1 when not looked up
    std::int64_t filesFromFirstEntry = 0;  // pcboard's files from the first entry on
    std::int64_t pcboardFiles = 0;
    std::int64_t pcboardSized = 0;  // of them, those with a size other than 0
};

// What a folder's count left out, by kind.
struct FolderLeftOut {
    std::int64_t subFolders = 0;
    std::int64_t dotFiles = 0;
    std::int64_t links = 0;   // links to a folder, to nothing, or round in a loop
    std::int64_t others = 0;  // FIFOs, sockets, devices: never opened
};

// What the check shows of a listing: every style read, each by its name.
struct ListingSurvey {
    bool named = false;  // false for an empty listing path: nothing was read
    std::int64_t lines = 0;
    StyleReading pcboard, entries, filesBbs, folder, base;
    BaseTally baseRead;  // a file base's figures and findings
    StyleChoice choice;
    FolderLeftOut leftOut;                       // a folder's
    ListingStyle style = ListingStyle::pcboard;  // the style the listing is read by
    const StyleReading& reading(ListingStyle of) const;
    StyleReading& reading(ListingStyle of);
    const StyleReading& chosen() const { return reading(style); }
};

// What the scans of one run keep from one listing to the next (folders read
// once in a run, the memory for a listing's names): see listing_reader.h.
struct ScanCache;

// One scanner for a run or a check: the reader whose buffer serves every
// listing, and what is kept between listings.
struct ListingScanner {
    TextLineReader text;
    std::unique_ptr<ScanCache> cache;
    // Listings are read in blocks of this size: larger ones measured no
    // faster, and each page of the block is memory a large file base holds.
    static constexpr std::size_t kListingBlock = 128 * 1024;
    explicit ListingScanner(std::size_t blockSize = kListingBlock);
    ~ListingScanner();
    ListingScanner(const ListingScanner&) = delete;
    ListingScanner& operator=(const ListingScanner&) = delete;
};

// An entry whose path is written as a configuration writes its paths, in
// code page 437: the path opened is the system's form of it.
DirectoryEntry writtenEntry(std::string_view path, std::string_view description);
// The same made in `entry`, whose texts keep their memory from one to the next.
void setWrittenEntry(DirectoryEntry& entry, std::string_view path, std::string_view description);

// Reads the entry's listing in the given style for the run. The path is
// opened as written first, and looked for as a DOS-made path when there is
// no such file. An empty listing path names no file: the directory has no
// files and nothing is opened. A failure is a RunError.
DirectoryTally scanListing(ListingScanner& scanner, const DirectoryEntry& entry,
                           ListingStyle style = ListingStyle::pcboard);

// A board area's file base at the path as written, which the board may not
// have made yet (an area never uploaded to): scanned as scanListing scans
// it where a file is there; false, with nothing read, where none is. The
// open tells which, so that it costs no look of its own.
bool scanBaseWhereWritten(ListingScanner& scanner, const DirectoryEntry& entry,
                          DirectoryTally& tally);

// The same listing read for the check, with each style's findings kept. A
// failure is a RunError, with the listing given up.
ListingSurvey surveyListing(ListingScanner& scanner, const DirectoryEntry& entry,
                            ListingStyle style);

}  // namespace zel
