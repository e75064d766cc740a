// The batch scans where the build has no wide instruction set for them: no
// four-lines-at-once step, every line by its rule.
#include "tally/listing_avx2.h"

namespace zel {

bool fourLinesAtOnce() { return false; }
void tallyPcboardFourAtATime(DirectoryTally&, const std::string_view*, std::size_t) {}
void tallyEntriesFourAtATime(DirectoryTally&, const std::string_view*, std::size_t) {}
void tallyEntriesAndPcboardFourAtATime(EntryAndPcboardTally&, const std::string_view*,
                                       std::size_t) {}

}  // namespace zel
