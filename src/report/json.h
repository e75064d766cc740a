// The report as JSON, for web pages and scripts: the same content as the
// display file, in UTF-8, without colours.
#pragma once

#include "report/report.h"

namespace zel {

void writeJsonOpening(Report& report, const HeaderLines& headers);
void writeJsonDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                        const DirectoryTally& tally);
void writeJsonClosing(Report& report, const RunTotals& totals);

}  // namespace zel
