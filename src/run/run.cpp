// The order of a run, step by step.
#include "run/run.h"

#include "console/console.h"
#include "report/report.h"
#include "run/totals.h"
#include "tally/tally.h"
#include "textio/textio.h"

namespace zel {

int runCount(const std::vector<std::string>& arguments, ConsoleScreen& console) {
    installInterruptHandlers();
    startConsole(console);
    if (arguments.size() < 2) {
        showUsage(console);
        return kExitUsage;
    }
    const std::string& configPath = arguments[0];
    const std::string& reportPath = arguments[1];

    RunTotals totals;
    showProgressHeading(console, configPath);
    // The report is created first, so a missing report folder is found
    // before the configuration is looked at.
    TextLineWriter report;
    createReport(report, reportPath, configPath);
    TextLineReader config(64 * 1024);
    openText(config, configPath, FailurePoint::openConfig, FailurePoint::readConfig,
             "configuration");
    HeaderLines headers = readHeaderLines(config);
    writeOpening(report, headers);
    beginDirectoryLines(console);

    TextLineReader listing;
    while (!atEnd(config)) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        DirectoryEntry entry = readEntry(config);
        DirectoryTally tally = scanListing(listing, entry);
        writeDirectory(report, totals.directoryCount, tally, entry.description);
        showDirectory(console, totals.directoryCount, tally, entry.description);
        totals.fileTotal += tally.fileCount;
        totals.byteTotal += tally.byteTotal;
    }
    totals.megabytesRounded = roundMegabytes(totals.byteTotal);

    writeClosing(report, totals);
    showSummary(console, totals);
    closeText(config, FailurePoint::closeConfig);
    commitReport(report);
    return kExitComplete;
}

}  // namespace zel
