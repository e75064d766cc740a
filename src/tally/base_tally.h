// What a file base gives the run and the check: its figures, its findings,
// and each file it offers callers (file_base.h reads it).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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
};
constexpr std::size_t kBaseFindingKinds = 10;
constexpr std::size_t kBaseFindingsKept = 20;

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

}  // namespace zel
