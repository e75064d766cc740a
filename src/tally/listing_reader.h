// The one interface every listing kind is read through, and what the scanner
// keeps for the readers from one listing to the next.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "textio/dos_path.h"
#include "bases/bases.h"
#include "tally/tally.h"
#include "textio/file_services.h"

namespace zel {

// What a listing path names, decided once for every style (placeListing):
// none, a file, a folder, or a path only named, for its reader to find.
enum class PathKind { none, file, folder, named };

// How a style wants its listing path: opened as text in the scanner's
// reader, opened as a folder, whichever it is (auto), or only named: the
// reader finds and opens it itself (a file base, which may be a database
// and a tag in it).
enum class PathWanted { text, folder, textOrFolder, named };

// A listing path as found: for a file, open in the scanner's reader; for a
// folder, open in `folder`.
struct ListingPlace {
    PathKind kind = PathKind::none;
    std::string path;     // the system's path found: as written, or found the DOS way
    std::string written;  // as the configuration writes it, for messages
    FolderStream* folder = nullptr;
    std::string sizesFolder;  // the entry's: files-bbs' folder of the listed files, if not its own
};

// The folder whose files a FILES.BBS reading of the place lists: the
// entry's sizesFolder, else the listing's own folder.
std::string listedFilesFolder(const ListingPlace& place);

// A listing kind's reader. `count` reads the place for the run; `survey`
// reads it for the check into `survey` (its style already set to the one
// asked for). Neither opens nor closes the place: the scanner does.
struct ListingReader {
    PathWanted wants;
    DirectoryTally (*count)(ListingScanner& scanner, ListingPlace& place);
    void (*survey)(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey);
};

// A name a FILES.BBS reading of a listing lists: its line and where it is
// in ScanCache::names.
struct ListedName {
    std::int64_t lineNumber;
    std::size_t at, size;
};

// What the scans of one run keep from one listing to the next: the folders
// read, each once however many listings it holds, and the memory for the
// names of a listing (a large file base would otherwise map and fault in
// fresh pages for every listing), and the database of file bases last read.
struct ScanCache {
    std::unordered_map<std::string, DosFolder> folders;
    std::string names;
    std::vector<ListedName> listed;
    BaseCache bases;  // the file base's database last opened, kept open for the next area
};

// The folder's names, read through the cache; a folder missing holds none,
// and one there that cannot be read is the run error of
// failListingFolderRead, for `listing` as written.
const DosFolder& cachedFolder(ScanCache& cache, const std::string& path,
                              const std::string& listing);

// Finds the entry's listing and opens it as `wanted`: none for an empty path;
// a file as written, else as a DOS-made path; a folder the same way. Under
// textOrFolder, a path that names a folder is opened as one. Not found, or
// not opened, is the run error.
ListingPlace placeListing(ListingScanner& scanner, const DirectoryEntry& entry, PathWanted wanted);

// Reopens the file of the place from its start (auto's second reading).
void reopenListing(ListingScanner& scanner, const ListingPlace& place);

// Whether the listing open in the scanner's reader is a file base, or some
// other binary file, for auto to read as base: its first block holds a NUL
// byte (no text listing does), or a Ctrl-Z ends it before anything; or it is
// empty and the file a base keeps beside it is there (an empty .sid and its
// .shd).
bool readsAsFileBase(ListingScanner& scanner, const ListingPlace& place);

// The base reader for a listing auto found to be a base: a file no kind
// reads counts nothing and the run goes on (--listing=base stops it), and a
// binary listing that is no regular file (a FIFO, a device) is no base, not
// opened again: its first block is all that is read of it.
extern const ListingReader kFoundBaseReader;

// The lines of a file place, batch by batch: the heads of at most
// kBatchLines lines at a time.
constexpr std::size_t kBatchLines = 256;

// Room for a batch's line heads, left unset: each is written before it is
// read, and setting all 256 cost a small listing more than its scan.
union LineHeads {
    LineHeads() {}
    std::string_view at[kBatchLines];
};

}  // namespace zel
