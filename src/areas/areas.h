// A board's own list of file areas: the file in which Synchronet, WWIV,
// Mystic, Renegade, Talisman or Maximus keep every area's name, file base
// (Maximus: FILES.BBS listing) and folder.
// Read in place, read-only, it gives the directory entries a configuration
// would otherwise have to copy by hand.
//
// Each kind is one reader file in areas/ that defines its row (an
// AreaListKindRow: its names, how it is known from the file's name and
// bytes, and how its areas are read), and that row's place in
// kAreaListKinds below. Every reader gives the areas in the board's own
// order, each with:
// - its description in code page 437, the board's colour codes turned into
//   the report's "@X" codes (or dropped where they set no colour: see
//   textio/colour_codes.h), text kept in UTF-8 turned into code page 437
//   (the nearest character where it has none), cut as a configuration's
//   description is;
// - the path of its file base and of its folder, whole, relative ones
//   resolved as the board resolves them, in the form the file services take;
// - what stood in the way: a record cut short, a base that is not there, a
//   name that is not text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tally/totals.h"
#include "textio/code_page.h"
#include "textio/colour_codes.h"
#include "textio/line_reader.h"
#include "textio/paths.h"
#include "textio/samples.h"
#include "textio/short_text.h"

namespace zel {

// The configuration file: five header lines, then one entry line per
// directory, the listing path in columns 1 to 31 and the description from
// column 33.
// Five lines; a file with fewer gives empty texts for the missing ones.
HeaderLines readHeaderLines(TextLineReader& config);

// Cuts one entry line by column; nothing in the line marks where the path ends.
DirectoryEntry cutEntry(std::string_view line);
// The next entry line, cut into `entry`, whose texts keep their memory.
void readEntry(TextLineReader& config, DirectoryEntry& entry);

// What an entry line's columns lose or hold that a sysop may not have meant.
struct EntryLineFaults {
    bool tabInPath = false;      // a tab in columns 1 to 31: it is part of the path
    bool pathCut = false;        // the path runs past column 31
    bool column32Lost = false;   // text in column 32, which is neither path nor description
    bool blank = false;          // nothing but blanks: a directory of no listing
};
EntryLineFaults entryLineFaults(std::string_view line);

constexpr std::size_t kPathColumns = 31;
constexpr std::size_t kHeaderLineCount = 5;

enum class AreaProblem {
    cutShort,     // the list ends inside an area's record
    missingBase,  // no file base where the board keeps it (an area never uploaded to, unless
                  // BoardArea::baseUnknown)
    nameNotText,  // control bytes, or a length byte past its field
    syntaxError,  // the INI, JSON or TOML does not parse; the line is in the detail
    unreadable,   // a part of the list (a conference's own file) cannot be read
    notAnArea,    // an entry the board itself passes over: no library, no base or folder
    wrongType,    // a value of another type than the board reads there, or a name it does not define
};

struct AreaFinding {
    AreaProblem problem;
    std::string detail;  // "record 3: 200 of 640 bytes", "line 12: '=' character not found"
};

// One of the folders of an area that keeps its files in several, or in a
// folder and all its subfolders: ENiGMA's storage tags.
struct AreaFolder {
    std::string path;             // whole, in the form the file services take
    bool withSubfolders = false;  // its subfolders hold the area's files too
    std::string storage;          // the storage tag, as the base names each file's folder
};

struct BoardArea {
    ShortText description;   // code page 437 with "@X" codes; at most kAreaDescriptionMax bytes
    std::string basePath;    // the area's file base: as found, else where the board would keep it
    std::string folderPath;  // the folder of its files; empty where the list names none
    bool baseThere = false;  // false: the area counts no files (its findings say why)
    // With baseThere false: no folder of its places is there, or one could
    // not be looked in, so that it is not known to have no base. The base is
    // then opened all the same, and that open's run error says why.
    bool baseUnknown = false;
    // Not looked for yet (BaseLookup::whenScanned): basePath is the first
    // place the board would keep the base, laterBasePaths the others in the
    // board's order (Synchronet 3.18's index after 3.19's base).
    bool baseToLookFor = false;
    std::vector<std::string> laterBasePaths;
    std::vector<AreaFinding> findings;
    // Every folder of an area kept in several or with its subfolders (the
    // first is folderPath too); empty where folderPath is the area's one.
    std::vector<AreaFolder> folders;
};

// The folders a list's bases are looked for in, each read once.
struct BaseFolders;

struct AreaListKindRow;

struct AreaList {
    const AreaListKindRow* kind = nullptr;  // null until a kind is known
    std::string path;  // the list as named
    std::vector<BoardArea> areas;
    std::vector<AreaFinding> findings;  // of the list as a whole: a syntax error, a part unread
    std::shared_ptr<BaseFolders> baseFolders;  // made by the first look for a base
    std::string summary;  // what the check tells of the list read, where its kind tells one
};

// A configuration line holds 255 characters and its description starts in
// column 33: no description is longer.
constexpr std::size_t kAreaDescriptionMax = kShortTextMax - 32;

// The list file read whole, as the kinds' readers see it.
struct AreaListFile {
    std::string path;    // as named, a system path
    std::string folder;  // the folder holding it
    std::string name;    // its last name
    std::string bytes;
};

struct AreaListKindRow {
    const char* name;      // as messages and the JSON report give it
    const char* board;     // "Synchronet", for the run's list of the kinds
    const char* fileName;  // "file.ini", the same
    // Known by its content whatever the file is called (the text kinds);
    // else only by its name, and its bytes then tell it from the others
    // of that name (the record kinds).
    bool knownByContent;
    bool (*fits)(const AreaListFile& file);
    void (*read)(const AreaListFile& file, AreaList& list);
    // How its areas are read where not by their folders: each its file base,
    // or (Maximus) each a FILES.BBS listing, the area's basePath.
    ListingStyle areaStyle = ListingStyle::base;
};

// Each kind's row, defined in its reader file.
extern const AreaListKindRow kSynchronetList, kWwivJsonList, kWwivDatList, kMysticList,
    kRenegadeList, kTalismanList;
extern const AreaListKindRow kEnigmaList;
extern const AreaListKindRow kMaximusList, kMaximusNgList;
extern const AreaListKindRow kSynchronetCnfList;

// The kinds in the order the run names them. A file is tried against the
// kinds known by their content first, then against the others, each group
// in this order.
inline constexpr const AreaListKindRow* kAreaListKinds[] = {
    &kSynchronetList,
    &kSynchronetCnfList,
    &kWwivJsonList, &kWwivDatList, &kMysticList, &kRenegadeList, &kTalismanList,
    &kEnigmaList,
    &kMaximusList, &kMaximusNgList,
};

// The kinds as the run names them: "Synchronet's file.ini, WWIV's dirs.json
// or dirs.dat, ...": a board's files together, and a file's boards.
std::string areaListKindsNamed();

// When the areas' bases are looked for: as the list is read (each base's
// folder read once for its names, which the check wants), or only where a
// base is not at its first place as written (the run, which opens each base
// there anyway, so that a board of thousands of areas costs no look of its
// own at each).
enum class BaseLookup { now, whenScanned };

// Reads the list at `path` (a system path): as written, else found the DOS
// way (a tree made under DOS: "data/fbases.dat" finds "DATA/FBASES.DAT").
// False, with `list` empty, when the file is none of the kinds. A list that
// cannot be opened or read is a run error at the configuration-read
// location, and so is one the board itself could not load (a syntax error,
// a record cut short where the board refuses it: areas/list_parts.h's
// failListNotLoaded). What the board passes over is a finding, and the areas
// it still gives are kept. A path on a drive of `drives`, the list's own and
// those it names, is taken under the drive's folder.
bool readAreaList(const std::string& path, AreaList& list, BaseLookup lookup = BaseLookup::now,
                  const DosDrives& drives = {});

// Looks for the base of an area read with BaseLookup::whenScanned, at each of
// its places as written or found the DOS way (names without regard to case):
// sets basePath to the first that is there and baseThere; where none is, the
// area keeps its first place and gets a missingBase finding: an area never
// uploaded to where a folder of its places is there without it, else one of
// baseUnknown.
void lookForBase(AreaList& list, std::size_t index);

// One file as an area's base lists it, for the comparison with the disk.
struct ListedFile {
    std::string name;         // as the folder would hold it
    std::int64_t size = -1;   // as the base records it; -1 where the base holds no sizes
    std::int64_t record = 0;  // its number in the base, from 1
    std::string folder;       // ENiGMA: its storage tag and relative path ("st_tree/sub1")
};

struct SizeDifference {
    std::int64_t record;
    std::string name;
    std::int64_t inBase;
    std::int64_t onDisk;
};

struct DiskComparison {
    bool folderRead = false;
    int folderError = 0;                       // errno, where the folder could not be read
    Samples<ListedFile> notInFolder;           // listed, not on the disk: offline or lost
    Samples<std::string> notListed;            // on the disk, not listed: uploaded, never added
    Samples<SizeDifference> sizeDiffers;       // listed with one size, on the disk with another
    std::int64_t bytesOfListedOnDisk = 0;      // the listed files' sizes on the disk
};

// The area's folder read and compared with the files its base lists. Only
// regular files count, and not those whose name starts with ".", as for a
// folder area; a name matches its file exactly, else without regard to case.
DiskComparison compareDiskWithBase(const std::vector<ListedFile>& files, const std::string& folder);

// Where an area's folder is, as written or the DOS way.
enum class FolderPlace {
    there,
    neverMade,   // missing from a folder that is there: an area never uploaded to
    notReached,  // the folder above is missing too, a file stands for it, or it may not be
                 // looked at: opened all the same, it fails as a folder area does
};
FolderPlace areaFolderPlace(const std::string& path);
// Whether it is there, as written or the DOS way.
bool areaFolderThere(const std::string& path);

// An area's folders as the disk holds them (BoardArea::folders): each one
// and, where it is read with its subfolders, every folder under it, each
// with the name the base gives it ("st_tree", "st_tree/sub1").
struct AreaDiskFolder {
    std::string path;
    std::string storage;
};
std::vector<AreaDiskFolder> areaDiskFolders(const BoardArea& area);

// One of an area's folders compared with the files its base lists there:
// each listed file is looked for in the folder its storage names, and a file
// stored under none of the area's storage tags in the area's first folder.
// Every folder read is compared, and a folder not read only where files are
// listed in it.
struct FolderComparison {
    std::string folder;
    std::size_t listed = 0;  // the files the base lists there
    DiskComparison disk;
};
std::vector<FolderComparison> compareAreaFolders(const std::vector<ListedFile>& files,
                                                 const BoardArea& area);

// The files an area's base lists, read from it again (`written` the base's
// path as the directory entry holds it, for a failure's message).
std::vector<ListedFile> filesListedInBase(const std::string& basePath, const std::string& written);

// The scanner that reads the areas as directories (tally/tally.h).
struct ListingScanner;

// The style the list's areas are read in, where the run reads a board's
// areas in `style` (base, or folder): its kind's areaStyle in place of base.
ListingStyle areaListStyle(const AreaList& list, ListingStyle style);

// What keeps an area from being read in the style: no base (or a record cut
// short), or no folder, in the words of its findings. Empty where nothing
// does, and where the area's base or folder is opened all the same for the
// run error that says why. `neverUploaded` is set where what keeps it is
// only that the area was never uploaded to: its base, or read by its
// folder its folder, missing from a folder that is there. Such an area is an
// empty one, and no fault.
std::string areaNotRead(const BoardArea& area, ListingStyle style, bool& neverUploaded);
std::string areaNotRead(const BoardArea& area, ListingStyle style);

// The area as a directory entry of that style (ListingStyle::folder: its
// folder, else its base), its path opened as the system names it; no path
// (no files) where the area has none to read.
DirectoryEntry boardAreaEntry(const BoardArea& area, ListingStyle style);
// The same made in `entry`, whose texts keep their memory from one area to the next.
void setBoardAreaEntry(DirectoryEntry& entry, const BoardArea& area, ListingStyle style);

// Scans the area as a directory's listing, into `entry` and the tally. A
// base not looked for yet is read at its first place as written; only where
// it is not there is it looked for at the board's other places and the DOS
// way. An area never uploaded to counts nothing; one whose base or folder is
// not known to be missing is the run error of its open.
DirectoryTally scanArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                        ListingStyle style, DirectoryEntry& entry);

// The files the area's base lists, read from it again, for the comparison
// with its folder. None where it has no base to read.
std::vector<ListedFile> listedFilesOf(const BoardArea& area);

// For a base that keeps no sizes (Synchronet 3.18), in an area whose folder
// is known: the sizes of its files in the folder, as Synchronet itself shows
// them, become the tally's bytes, and `notInFolder` the listed files not
// there (counted as 0 bytes). False, the tally as it is, where the entry
// reads no base, the base keeps sizes, or the folder is not known.
bool takeFolderSizes(const BoardArea& area, const DirectoryEntry& entry, DirectoryTally& tally,
                     std::int64_t& notInFolder);

// How a name's bytes are encoded.
enum class TextEncoding {
    codePage437,
    utf8,
    either,  // UTF-8 where the bytes are valid UTF-8 with a character past ASCII
};

// A board's name as the report's description: code page 437, its colour
// codes as "@X" codes set only where text follows in a new colour, other
// control bytes dropped, cut to kAreaDescriptionMax bytes without cutting a
// code. `notText` is set where a control byte or a byte not valid in UTF-8
// had to be dropped.
ShortText areaDescription(std::string_view name, TextEncoding encoding, unsigned codes,
                          bool& notText);

}  // namespace zel
