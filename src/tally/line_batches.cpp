// The batch scans, line by line, or four lines at a time where this build
// and this processor have the step.
#include "tally/line_batches.h"

#include <iterator>

#include "tally/listing_avx2.h"
#include "tally/listing_reader.h"

namespace zel {

void tallyPcboardHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    DirectoryTally batch;
    // Both branches must give the same tally, since the processor decides which one runs. With 10
    // lines, the four-line step is tried on the first eight, and the last two go through
    // countPcboardLine.
    if (fourLinesAtOnce()) {
        tallyPcboardFourAtATime(batch, lines, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) countPcboardLine(batch, lines[i]);
    }
    // countPcboardLine adds sizes with a plain +=, so the check for a saturated total is made
    // here.
    addBatch(tally, batch);
}

void tallyEntryHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    DirectoryTally batch;
    if (fourLinesAtOnce()) {
        tallyEntriesFourAtATime(batch, lines, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) countEntryLine(batch, lines[i]);
    }
    addBatch(tally, batch);
}

void tallyEntryAndPcboardHeads(EntryAndPcboardTally& tally, const std::string_view* lines,
                               std::size_t count) {
    EntryAndPcboardTally batch;
    if (fourLinesAtOnce()) {
        tallyEntriesAndPcboardFourAtATime(batch, lines, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            // Each line goes through both rules: one from column 1 without size or date adds to
            // pcboard and pcboardUnsized, but not to entries.
            countEntryHalf(batch, lines[i]);
            countPcboardHalf(batch, lines[i]);
        }
    }
    addBatch(tally.entries, batch.entries);
    addBatch(tally.pcboard, batch.pcboard);
    // addBatch does not carry the unsized counts, so they are added here.
    tally.entriesUnsized += batch.entriesUnsized;
    tally.pcboardUnsized += batch.pcboardUnsized;
}

DirectoryTally tallyEveryBatch(TextLineReader& listing, ListingStyle style, std::size_t width,
                               HeadsTally tallyHeads) {
    DirectoryTally tally;
    // Set once: addBatch leaves the style alone.
    tally.style = style;
    LineHeads heads;
    // A count of 0 ends the loop; heads.at is refilled each round, so a batch is tallied before
    // the next read.
    while (std::size_t count = readLineHeads(listing, heads.at, kBatchLines, width)) {
        tallyHeads(tally, heads.at, count);
    }
    return tally;
}

}  // namespace zel
