// The batch scans of the pcboard and the entries rules: the heads of a batch
// of lines tallied together, four at a time where the processor can (see
// listing_avx2.h), else line by line by the rules of listing_lines.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tally/listing_lines.h"
#include "tally/tally.h"

namespace zel {

// A batch's tally added to a listing's: the batch counts from nothing, so
// that its sums stay in registers, and joins the listing's sum once.
inline void addBatch(DirectoryTally& tally, const DirectoryTally& batch) {
    tally.fileCount += batch.fileCount;
    tally.bytesSaturated |= addBytes(tally.byteTotal, batch.byteTotal) | batch.bytesSaturated;
}

// The lines counted into the tally as the scan counts them.
void tallyPcboardHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count);
void tallyEntryHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count);

// A batch read by the entries rule and the usual rule at once, as auto and
// the check read it: both tallies, and of the lines each counts, how many
// have a size of 0 (or, for the usual rule, none it can read).
struct EntryAndPcboardTally {
    DirectoryTally entries, pcboard;
    std::int64_t entriesUnsized = 0, pcboardUnsized = 0;
};

inline void countEntryHalf(EntryAndPcboardTally& tally, std::string_view line) {
    std::int64_t size = 0;
    std::int64_t isEntry = readEntryLine(line, size);  // size stays 0 for no entry
    tally.entries.fileCount += isEntry;
    tally.entries.bytesSaturated |= addBytes(tally.entries.byteTotal, size);
    tally.entriesUnsized += isEntry & (size == 0);
}

inline void countPcboardHalf(EntryAndPcboardTally& tally, std::string_view line) {
    std::int64_t isFile = isPcboardFileLine(line);
    std::int64_t size = pcboardSize(line) & -isFile;
    tally.pcboard.fileCount += isFile;
    tally.pcboard.byteTotal += size;
    tally.pcboardUnsized += isFile & (size == 0);
}

// A whole listing read batch by batch, the heads of its lines `width` long
// (at most 255), each batch tallied by `tallyHeads`; the tally is of `style`.
using HeadsTally = void (*)(DirectoryTally& tally, const std::string_view* lines,
                            std::size_t count);
DirectoryTally tallyEveryBatch(TextLineReader& listing, ListingStyle style, std::size_t width,
                               HeadsTally tallyHeads);

void tallyEntryAndPcboardHeads(EntryAndPcboardTally& tally, const std::string_view* lines,
                               std::size_t count);

}  // namespace zel
