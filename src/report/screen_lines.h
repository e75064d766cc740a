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

// Callers' screens are 80 columns wide, and many of their terminals go to
// the next row as soon as a character fills the 80th: a line that is to stay
// one row keeps to 79 columns.
constexpr std::size_t kCallerLineColumns = 79;

// The columns the report's directory line of `description` takes on
// callers' screens: the figures' and the lead's fixed 32, then the text of
// the description as far as the line writes it, its codes taking none.
std::size_t directoryLineColumns(std::string_view description);

// The description as far as its directory line fits kCallerLineColumns
// (all of it where it fits): its colour codes kept whole, and none after the
// last character kept, so that the line ends on its text as every other
// does. Code page 437 takes a byte a character: a cut between bytes is one
// between characters.
std::string_view descriptionThatFits(std::string_view description);

// The rule, an empty line, the three totals and an empty line.
void writeSummaryLines(const LineSink& sink, const RunTotals& totals);

}  // namespace zel
