// File bases: the boards that keep each area's files in a base of their own
// (binary records, or SQLite) rather than in a text listing. The base is read
// in place, read-only, in blocks: what is kept is a few figures, never the
// records, so memory stays flat however many files the base holds.
//
// Each kind of base has one row in kBaseKinds: how its content is recognised
// and how its records are read. The readers share the record stream
// (base_records.h); what they give is in base_tally.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/base_tally.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

// The block record files are read into: page-aligned, as the text reader's
// is, since the kernel copies into an aligned block fastest (the 16 bytes
// by which malloc's miss a page cost its copy some 13 %).
struct RecordBlock {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    RecordBlock() = default;
    RecordBlock(const RecordBlock&) = delete;
    RecordBlock& operator=(const RecordBlock&) = delete;
    ~RecordBlock();
};

// What the reading of bases keeps from one to the next: the block record
// files are read into, and the SQLite database last opened, since every
// ENiGMA area is a tag of one database. Closed when it goes.
struct BaseCache {
    RecordBlock block;
    std::string path;          // the database open, as the system names it
    sqlite3* handle = nullptr;
    int tables = -1;           // which of the boards' tables it holds; -1: not looked at yet
    std::string immutableWhy;  // SQLite's reason, where it could only be opened immutable
    sqlite3_stmt* areaFigures = nullptr;  // ENiGMA: the run's query of one area, kept prepared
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

// A row of the kinds: a recogniser that looks at the file's first block
// (and at files beside it), and the reader, which reads on from there (the
// file open at its start, its first block read) or opens it as it must.
struct BaseKindRow {
    const char* name;  // the kind and version, as JSON gives it
    BaseFit (*recognise)(const BaseSource& source, std::string_view head, std::int64_t size);
    void (*read)(const BaseSource& source, RecordStream& file, BaseTally& tally,
                 const BaseFileVisit& visit);
};
extern const BaseKindRow* const kBaseKinds[];
extern const std::size_t kBaseKindCount;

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

// Reads the base: recognised by content, then read by its kind's row. Bases
// that cannot be opened or read fail the run (RunError) at the listing-open
// or listing-read point, with the path as written.
BaseTally readFileBase(const BaseSource& source, const BaseFileVisit& visit = {});

// The row of a kind by name ("mystic-1.12"); nullptr when none.
const BaseKindRow* baseKindNamed(std::string_view name);

}  // namespace zel
