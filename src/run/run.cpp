// The order of a run, step by step.
#include "run/run.h"

#include <unistd.h>

#include "console/console.h"
#include "report/report.h"
#include "run/check.h"
#include "run/options.h"
#include "tally/listing_lines.h"
#include "tally/totals.h"
#include "tally/tally.h"
#include "textio/run_error.h"
#include "textio/interrupt.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"

namespace zel {

namespace {

// The help or the version on standard output; one that cannot be written
// (a full disk, a closed pipe) is a failure, thrown there, not a success.
int answer(const std::string& text) {
    writeStandardOutput(text);
    return kExitComplete;
}

const char kTryHelp[] = "Try 'zel_cnt --help' for more information.\n";

}  // namespace

int runCount(const std::vector<std::string>& arguments, ConsoleScreen& console) {
    // Help, the version and a wrong option are answered before the console
    // is drawn.
    CommandLine command = readCommandLine(arguments);
    switch (command.action) {
        case CommandAction::showHelp:
            return answer(helpText());
        case CommandAction::showVersion:
            return answer(versionText());
        case CommandAction::wrongCall:
            // The GNU way: the complaint and where to look, not the whole help.
            writeMessage(STDERR_FILENO, "zel_cnt: " + command.complaint + "\n" + kTryHelp);
            return kExitUsage;
        case CommandAction::run:
            break;
    }
    installInterruptHandlers();
    if (command.options.check) return runCheck(command.options);
    startConsole(console);
    const std::vector<std::string>& plain = command.options.plainArguments;
    if (plain.size() < 2) {
        showUsage(console);
        return kExitUsage;
    }
    const std::string& configPath = plain[0];
    const std::string& reportPath = plain[1];

    RunTotals totals;
    showProgressHeading(console, configPath);
    // The report is created first, so a missing report folder is found
    // before the configuration is looked at.
    Report report;
    report.dialect = command.options.dialect;
    createReport(report.file, reportPath, configPath);
    TextLineReader config(64 * 1024);
    openText(config, configPath, FailurePoint::openConfig, FailurePoint::readConfig,
             "configuration");
    HeaderLines headers = readHeaderLines(config);
    writeOpening(report, headers);
    beginDirectoryLines(console);

    TextLineReader listing;
    ScanCache scanCache;
    while (!atEnd(config)) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        DirectoryEntry entry = readEntry(config);
        DirectoryTally tally = scanListing(listing, entry, command.options.listingStyle, scanCache);
        showNote(console, filesNotFoundMessage(entry, tally));
        writeDirectory(report, totals.directoryCount, entry, tally);
        showDirectory(console, totals.directoryCount, tally, entry.description);
        totals.fileTotal += tally.fileCount;
        totals.byteTotal += tally.byteTotal;
    }
    totals.megabytesRounded = roundMegabytes(totals.byteTotal);

    writeClosing(report, totals);
    showSummary(console, totals);
    closeText(config, FailurePoint::closeConfig);
    commitReport(report.file);
    return kExitComplete;
}

}  // namespace zel
