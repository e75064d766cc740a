// The batch scans' four-lines-at-once step, where the processor has AVX2:
// the size fields (and for entries the dates) of four lines are tested,
// turned into numbers and added up together in 256-bit registers. CMake
// builds listing_avx2.cpp for x86-64 (cpu.h tells whether the processor has
// AVX2), and listing_none.cpp, which never has the step, for any other
// processor or where ZEL_NO_WIDE_VECTORS is set.
#pragma once

#include <cstddef>
#include <string_view>

#include "tally/line_batches.h"

namespace zel {

// True where this build and this processor have the step; the functions
// below may be called only then.
bool fourLinesAtOnce();

// A batch of line heads tallied by the usual rule, or by entries, into a
// tally that starts from nothing (see addBatch).
void tallyPcboardFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                             std::size_t count);
void tallyEntriesFourAtATime(DirectoryTally& tally, const std::string_view* lines,
                             std::size_t count);
// Both at once, as auto and the check read a listing.
void tallyEntriesAndPcboardFourAtATime(EntryAndPcboardTally& tally, const std::string_view* lines,
                                       std::size_t count);

}  // namespace zel
