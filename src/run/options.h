// The command line: GNU-style options, anywhere before a "--", and the plain
// arguments, the configuration file and the report file.
#pragma once

#include <string>
#include <vector>

#include "report/report.h"
#include "tally/tally.h"
#include "textio/paths.h"

namespace zel {

struct RunOptions {
    ReportDialect dialect = ReportDialect::pcboard;
    ListingStyle listingStyle = ListingStyle::pcboard;
    bool check = false;  // --check: findings on standard output, no report
    std::string areasPath;  // --areas: the board's own list of file areas; empty for none
    DosDrives dosDrives;    // --dos-drive, each in its turn: DOS-made paths on these drives
    std::vector<std::string> plainArguments;  // in order; the first two are used
};

enum class CommandAction { run, showHelp, showVersion, wrongCall };

struct CommandLine {
    CommandAction action = CommandAction::run;
    RunOptions options;
    std::string complaint;  // for a wrong call: "invalid argument 'x' for '--format'; ..."
};

// `arguments` are the words after the command name. --help and --version act
// where they come; the first wrong option ends the reading.
CommandLine readCommandLine(const std::vector<std::string>& arguments);

// The usage and the options, as --help shows them.
std::string helpText();
// "zel_cnt 1.1.0" and a line feed.
std::string versionText();

}  // namespace zel
