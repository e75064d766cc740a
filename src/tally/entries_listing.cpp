// The entries reader: only a line that reads as a file entry (a name, a size
// and a date, by their columns or by their shape) is a file.
#include <iterator>

#include "tally/line_batches.h"
#include "tally/listing_survey.h"

namespace zel {

namespace {

DirectoryTally countEntriesListing(ListingScanner& scanner, ListingPlace&) {
    DirectoryTally tally;
    tally.style = ListingStyle::entries;
    std::string_view heads[kBatchLines];
    // Whole lines: an entry read by its shape may have its date anywhere.
    while (std::size_t count = readLineHeads(scanner.text, heads, std::size(heads), kShortTextMax)) {
        tallyEntryHeads(tally, heads, count);
    }
    return tally;
}

}  // namespace

const ListingReader kEntriesReader = {PathWanted::text, countEntriesListing, surveyText};

}  // namespace zel
