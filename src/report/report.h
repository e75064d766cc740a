// The report display file the bulletin board shows its callers: "@CLS@", the
// five header lines, one coloured line per directory, and the run's totals.
// "@X" and two hexadecimal digits, background then foreground, set the colour
// of the text that follows.
#pragma once

#include <cstdint>
#include <string_view>

#include "run/totals.h"
#include "tally/tally.h"
#include "textio/textio.h"

namespace zel {

void writeOpening(TextLineWriter& report, const HeaderLines& headers);
void writeDirectory(TextLineWriter& report, std::int64_t directoryNumber,
                    const DirectoryTally& tally, std::string_view description);
void writeClosing(TextLineWriter& report, const RunTotals& totals);

}  // namespace zel
