// The pcboard reader, the default: every line not empty and not starting
// with a blank is a file, its size in columns 14 to 21. Only a line's head,
// up to its size field, is ever looked at.
#include <iterator>

#include "tally/line_batches.h"
#include "tally/listing_survey.h"

namespace zel {

namespace {

DirectoryTally countPcboardListing(ListingScanner& scanner, ListingPlace&) {
    DirectoryTally tally;
    tally.style = ListingStyle::pcboard;
    std::string_view heads[kBatchLines];
    while (std::size_t count = readLineHeads(scanner.text, heads, std::size(heads), kHeadWidth)) {
        tallyPcboardHeads(tally, heads, count);
    }
    return tally;
}

}  // namespace

const ListingReader kPcboardReader = {PathWanted::text, countPcboardListing, surveyText};

}  // namespace zel
