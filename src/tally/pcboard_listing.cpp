// The pcboard reader, the default: every line not empty and not starting
// with a blank is a file, its size in columns 14 to 21. Only a line's head,
// up to its size field, is ever looked at.
#include "tally/line_batches.h"
#include "tally/listing_survey.h"

namespace zel {

namespace {

DirectoryTally countPcboardListing(ListingScanner& scanner, ListingPlace&) {
    return tallyEveryBatch(scanner.text, ListingStyle::pcboard, kHeadWidth, tallyPcboardHeads);
}

}  // namespace

const ListingReader kPcboardReader = {PathWanted::text, countPcboardListing, surveyText};

}  // namespace zel
