// The console: what a sysop watching the run sees. The run calls it at fixed
// points: start-up, the usage text, the progress heading, the start of the
// directory lines, one line per directory, and the summary.
//
// With no terminal (cron, a service) the console is absent and these calls
// show nothing, except the usage text, which then goes plainly to standard
// error so that a script that called the tool wrongly sees why.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "run/totals.h"
#include "tally/tally.h"

namespace zel {

struct ConsoleScreen {
    bool present = false;
};

void startConsole(ConsoleScreen& console);
void showUsage(ConsoleScreen& console);
void showProgressHeading(ConsoleScreen& console, std::string_view configPath);
void beginDirectoryLines(ConsoleScreen& console);
void showDirectory(ConsoleScreen& console, std::int64_t directoryNumber,
                   const DirectoryTally& tally, std::string_view description);
void showSummary(ConsoleScreen& console, const RunTotals& totals);

}  // namespace zel
