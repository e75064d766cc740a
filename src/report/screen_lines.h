// The lines both the bulletin and the console show: a directory's line, and
// the totals under the rule. Each is made here once, in the bulletin's
// colours, and written through a small table of functions, so that the
// report puts it in its line of PCBoard codes and the console on its screen,
// in a colour of its own, passing the bulletin's over.
//
// They are the report's, as the bulletin is, and made of tally's records,
// which textio under tally may not see; the console, the report's sibling
// above tally, includes this header, and the report includes nothing of the
// console.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tally/totals.h"

namespace zel {

// Where shown lines go; `to` is handed back to every call.
struct LineSink {
    void* to;
    // The colour of what follows, background * 16 + foreground; returns the
    // bytes it put in the line (none where the colours are passed over).
    std::size_t (*colour)(void* to, int colour);
    void (*text)(void* to, std::string_view text);
    void (*number)(void* to, std::int64_t value, int width);  // right-justified in `width`
    void (*lineEnd)(void* to);
};

// The directory's number, files and bytes in columns, then its description,
// cut as one short text with the blanks and any colour code before it.
void writeDirectoryLine(const LineSink& sink, std::int64_t directoryNumber,
                        const DirectoryTally& tally, std::string_view description);

// The rule, an empty line, the three totals and an empty line.
void writeSummaryLines(const LineSink& sink, const RunTotals& totals);

}  // namespace zel
