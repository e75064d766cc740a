// The console with no terminal attached: only the usage text is shown.
#include "console/console.h"

#include <unistd.h>

namespace zel {

namespace {

constexpr const char* kUsagePlain =
    "Syntax:      ZEL_CNT <cfgfile> <outfile>\n"
    "\n"
    "   where <cfgfile>  location & name of config file\n"
    "         <outfile>  output file name\n"
    "\n";

}  // namespace

void startConsole(ConsoleScreen& console) {
    console.present = false;
}

void showUsage(ConsoleScreen&) {
    std::string_view text(kUsagePlain);
    while (!text.empty()) {
        ssize_t wrote = ::write(STDERR_FILENO, text.data(), text.size());
        if (wrote <= 0) return;  // nowhere to say it; the exit status still tells
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
}

void showProgressHeading(ConsoleScreen&, std::string_view) {}
void beginDirectoryLines(ConsoleScreen&) {}
void showDirectory(ConsoleScreen&, std::int64_t, const DirectoryTally&, std::string_view) {}
void showSummary(ConsoleScreen&, const RunTotals&) {}

}  // namespace zel
