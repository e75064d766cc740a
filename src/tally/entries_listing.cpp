// The entries reader: only a line that reads as a file entry (a name, a size
// and a date, by their columns or by their shape) is a file.
#include "tally/line_batches.h"
#include "tally/listing_survey.h"

namespace zel {

namespace {

// Whole lines: an entry read by its shape may have its date anywhere.
DirectoryTally countEntriesListing(ListingScanner& scanner, ListingPlace&) {
    return tallyEveryBatch(scanner.text, ListingStyle::entries, kShortTextMax, tallyEntryHeads);
}

}  // namespace

const ListingReader kEntriesReader = {PathWanted::text, countEntriesListing, surveyText};

}  // namespace zel
