// File bases: the boards that keep each area's files in a base of their own
// (binary records, or SQLite) rather than in a text listing. The base is read
// in place, read-only, in blocks: what is kept is a few figures, never the
// records, so memory stays flat however many files the base holds.
//
// Each kind of base has one row in the kinds (baseKinds()): how its content is recognised
// and how its records are read; what they give is a BaseTally, and each file
// they offer callers, handed on as a BaseFile. This is the one door into
// bases/: a base knows no listing, no area and no output.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "textio/file_read.h"
#include "textio/samples.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

// What the check tells of a base, each kind kept to the first 20 of it.
enum class BaseFindingKind {
    badName,         // a counted record whose name is empty or holds control characters
    badSize,         // a size beyond what the record can hold (or no size where one belongs)
    headerCount,     // WWIV: the header's count disagrees with the records
    cutShort,        // a record cut short at the end of the file
    emptyTag,        // ENiGMA: a tag with no rows (the tags the database holds follow)
    notThisKind,     // records that do not read as the kind (Mystic 1.12 A49's, say)
    twoKinds,        // records that read as two kinds alike
    unknownBinary,   // binary, but no base the tool knows
    badOffset,       // Synchronet 3.18: a record whose .dat offset lies past the .dat
    readImmutable,   // SQLite: read as a file no one writes (no -shm could be made)
    kindCount,       // no finding: how many kinds there are, the kinds above it
};
constexpr std::size_t kBaseFindingKinds = static_cast<std::size_t>(BaseFindingKind::kindCount);
constexpr std::size_t kBaseFindingsKept = kSamplesKept;  // as the check keeps every kind

struct BaseFinding {
    BaseFindingKind kind;
    std::int64_t record;  // from 1 as the board numbers them (SQLite: the row's id); 0 for the base
    std::string text;
};

// One area's figures in a database of many (ENiGMA named without a tag).
struct BaseTagFigures {
    std::string tag;
    std::int64_t files = 0;
    std::int64_t bytes = 0;
};

struct BaseTally {
    const char* kind = "";        // "synchronet-3.19", "mystic-1.12", ...; "" when none fits
    std::int64_t records = 0;     // records read (SQLite: rows), the WWIV header left out
    std::int64_t counted = 0;     // files callers are offered
    std::int64_t bytes = 0;       // their sizes; stays at the largest value where it would pass it
    bool bytesSaturated = false;  // the byte total stopped at the largest value
    std::int64_t deleted = 0;     // records marked deleted, or numbered 0
    std::int64_t offline = 0;     // counted, but marked offline
    std::int64_t unvalidated = 0; // counted, but not yet validated (Mystic: or failed its test)
    std::int64_t cutShort = 0;    // a last record cut short, left out
    bool sizesKnown = true;       // false: the base keeps no sizes (Synchronet 3.18)
    std::int64_t headerCount = -1;  // WWIV: the count its header record holds
    std::vector<BaseFinding> findings;  // up to kBaseFindingsKept of each kind, in record order
    std::array<std::int64_t, kBaseFindingKinds> findingCounts{};  // every one, kept or not
    std::vector<BaseTagFigures> tags;   // ENiGMA named without a tag: each area's figures
};

// One counted record, as a reader hands it on: the area lists compare the
// disk with the base by these. The views last only for the call.
struct BaseFile {
    std::int64_t record = 0;
    std::string_view name;    // as the board lists it; 8.3 names without their padding ("A.B")
    std::string_view folder;  // where the base keeps one: Talisman's stored folder, ENiGMA's
                              // storage tag and its relative path ("st_tree/sub1"); else empty
    std::int64_t size = -1;   // -1 where the base keeps none
    bool offline = false;
    std::string_view area;    // ENiGMA: the file's area tag; else empty
};
using BaseFileVisit = std::function<void(const BaseFile&)>;

// The check's summary line: "mystic-1.12: 3 records, 2 counted, 1 deleted,
// 0 offline, 0 unvalidated, 0 cut short".
std::string baseSummary(const BaseTally& tally);

// What the reading of bases keeps from one to the next: the block record
// files are read into, and the SQLite database last opened, since every
// ENiGMA area is a tag of one database. Closed when it goes.
struct BaseCache {
    ReadBlock block;  // made the first time a base is read
    std::string path;          // the database open, as the system names it
    sqlite3* handle = nullptr;
    bool tablesRead = false;          // whether `tables` has been read from it yet
    std::vector<std::string> tables;  // the names of the tables it holds
    std::string immutableWhy;  // SQLite's reason, where it could only be opened immutable
    // Statements kept prepared for the run, by their SQL text's address: a
    // query a kind makes of every area of one database.
    std::vector<std::pair<const char*, sqlite3_stmt*>> kept;
    // Mystic: the folder whose mystic.dat was read last, and the version it
    // starts with ("1.12 A49"; empty where there is none).
    std::string mysticFolder;
    std::string mysticVersion;
    bool mysticRead = false;
    BaseCache() = default;
    BaseCache(const BaseCache&) = delete;
    BaseCache& operator=(const BaseCache&) = delete;
    ~BaseCache();
};

// A base being read: the path to open (the system's), the path as the
// configuration writes it (for messages), a tag for a database of several
// areas (empty: the whole database), and the cache of the run, if any
// (readFileBase keeps one for the call where there is none).
struct BaseSource {
    std::string path;
    std::string written;
    std::string tag;
    bool tagGiven = false;
    BaseCache* cache = nullptr;
    // False for the run, which wants the figures only: the records are read
    // for what decides them, and what only the check shows (a name that is
    // not text, an offset past the .dat, a tag with no rows) is not looked for.
    bool forCheck = true;
};

// What the first bytes of a file and its neighbours tell: no; records that
// read as the kind's but do not fill the file (one cut short); a whole
// number of them; or a mark only the kind makes (a header, a file beside it).
enum class BaseFit { no, weak, whole, marked };

struct RecordStream;  // base_records.h

// A row of the kinds, each kind's in its own file: a recogniser that looks at the file's first block
// (and at files beside it), and the reader, which reads on from there (the
// file open at its start, its first block read) or opens it as it must.
struct BaseKindRow {
    const char* name;  // the kind and version, as JSON gives it
    BaseFit (*recognise)(const BaseSource& source, std::string_view head, std::int64_t size);
    void (*read)(const BaseSource& source, RecordStream& file, BaseTally& tally,
                 const BaseFileVisit& visit);
};

// The kinds, in the order they are tried: a view of bases.cpp's table.
struct BaseKindList {
    const BaseKindRow* const* first;
    std::size_t count;
    const BaseKindRow* const* begin() const { return first; }
    const BaseKindRow* const* end() const { return first + count; }
    std::size_t size() const { return count; }
};
BaseKindList baseKinds();

// How many bytes of a file the recognisers see.
constexpr std::size_t kBaseHeadSize = 4096;

// Splits "db/file.sqlite3#retro_pc" into the database and the tag where the
// whole path names no file; `path` is the system's.
BaseSource baseSourceOf(const std::string& path, const std::string& written);

// The kind of base a file is, by its first block and its size: its row, or
// nullptr with a finding in `tally` (binary and no known base, two kinds
// alike).
const BaseKindRow* recogniseFileBase(const BaseSource& source, std::string_view head,
                                     std::int64_t size, BaseTally& tally);

// Whether the file's first block holds a NUL byte: a listing of text never
// does, every base does. A file that cannot be opened or read fails the run
// as a listing that cannot be (`written` names it).
bool looksBinary(const std::string& path, const std::string& written);

// Whether an empty file is a base by the file a base keeps beside it:
// Synchronet's CODE.sid with its CODE.shd, 3.18's CODE.ixb with its
// CODE.dat, Mystic's NAME.dir with its NAME.des (a text listing has none).
bool markedBesideWhenEmpty(const std::string& path);

// Reads the base: recognised by content, then read by its kind's row. Bases
// that cannot be opened or read fail the run (RunError) at the listing-open
// or listing-read point, with the path as written. A file that is not a
// regular one (a FIFO, a device) is not read: no kind, and a finding.
BaseTally readFileBase(const BaseSource& source, const BaseFileVisit& visit = {});

// The row of a kind by name ("mystic-1.12"); nullptr when none.
const BaseKindRow* baseKindNamed(std::string_view name);

}  // namespace zel
