// The order of a run, step by step.
#include "run/run.h"

#include <unistd.h>

#include "console/console.h"
#include "run/board_areas.h"
#include "report/report.h"
#include "run/check.h"
#include "run/findings.h"
#include "run/options.h"
#include "run/read_ahead_paths.h"
#include "tally/tally.h"
#include "textio/interrupt.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// The configuration is read in blocks of this size.
constexpr std::size_t kConfigBlock = 64 * 1024;

const char kTryHelp[] = "Try 'zel_cnt --help' for more information.\n";

// Help, the version and a wrong option are answered before the console is
// drawn: the exit status, or -1 for a call to run. A help or a version that
// standard output cannot take is a failure, thrown there, not a success.
int answerCommand(const CommandLine& command) {
    switch (command.action) {
        case CommandAction::showHelp:
            writeStandardOutput(helpText());
            return kExitComplete;
        case CommandAction::showVersion:
            writeStandardOutput(versionText());
            return kExitComplete;
        case CommandAction::wrongCall:
            // The GNU way: the complaint and where to look, not the whole help.
            writeMessage(STDERR_FILENO, "zel_cnt: " + command.complaint + "\n" + kTryHelp);
            return kExitUsage;
        case CommandAction::run:
            break;
    }
    return -1;
}

// One directory's line written and shown, its figures added.
void addDirectoryLine(const DirectoryEntry& entry, const DirectoryTally& tally, Report& report,
                      ConsoleScreen& console, RunTotals& totals) {
    writeDirectory(report, totals.directoryCount, entry, tally);
    showDirectory(console, totals.directoryCount, tally, entry.description);
    addDirectory(totals, tally);
}

// One directory: its listing scanned, shown and written, its figures added.
void countDirectory(ListingScanner& scanner, const DirectoryEntry& entry, ListingStyle style,
                    Report& report, ConsoleScreen& console, RunTotals& totals) {
    DirectoryTally tally = scanListing(scanner, entry, style);
    showNote(console, filesNotFoundMessage(entry, tally));
    showNote(console, baseNoteMessage(entry, tally));
    addDirectoryLine(entry, tally, report, console, totals);
}

// One of the board's areas: what its record met, then its base (or folder)
// scanned as a directory's listing; a base that keeps no sizes takes them
// from the area's folder.
void countBoardArea(ListingScanner& scanner, AreaList& list, std::size_t index, ListingStyle style,
                    DirectoryEntry& entry, Report& report, ConsoleScreen& console,
                    RunTotals& totals) {
    showNote(console, boardAreaNote(list, index, style));
    DirectoryTally tally = scanBoardArea(scanner, list, index, style, entry);
    showNote(console, filesNotFoundMessage(entry, tally));
    showNote(console, takeSizesFromFolder(list.areas[index], entry, tally));
    addDirectoryLine(entry, tally, report, console, totals);
}

// Every entry line of the configuration, each directory in its turn, then
// the board's own areas in theirs.
// An entry's listing on a drive of --dos-drive is taken under its folder.
RunTotals countDirectories(TextLineReader& config, const RunOptions& options, AreaList& boardAreas,
                           Report& report, ConsoleScreen& console, RunAhead& ahead) {
    RunTotals totals;
    ListingScanner scanner;
    ListingStyle style = options.listingStyle;
    DirectoryEntry entry;  // one for every line and area: its texts keep their memory
    while (!atEnd(config)) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        beginDirectoryAhead(ahead, totals.directoryCount);
        readEntry(config, entry);
        takeOntoDosDrive(entry.systemPath, options.dosDrives);
        countDirectory(scanner, entry, style, report, console, totals);
    }
    ListingStyle areaStyle = boardAreaStyle(style);
    areaStyle = areaListStyle(boardAreas, areaStyle);
    showNote(console, boardListNote(boardAreas));
    for (std::size_t index = 0; index < boardAreas.areas.size(); ++index) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        beginDirectoryAhead(ahead, totals.directoryCount);
        countBoardArea(scanner, boardAreas, index, areaStyle, entry, report, console, totals);
    }
    totals.megabytesRounded = roundMegabytes(totals.byteTotal);
    return totals;
}

}  // namespace

int runCount(const std::vector<std::string>& arguments, ConsoleScreen& console) {
    CommandLine command = readCommandLine(arguments);
    if (int status = answerCommand(command); status >= 0) return status;
    installInterruptHandlers();
    const RunOptions& options = command.options;
    if (options.check) return runCheck(options);
    // The board's list is read before anything is shown or written: a file
    // that is no list of areas is a wrong call. Each area's base is looked
    // for as it is scanned.
    AreaList boardAreas;
    if (!options.areasPath.empty() && options.plainArguments.size() >= 2 &&
        !readBoardAreas(options.areasPath, boardAreas, BaseLookup::whenScanned,
                        options.dosDrives)) {
        return kExitUsage;
    }
    startConsole(console);
    if (options.plainArguments.size() < 2) {
        showUsage(console);
        return kExitUsage;
    }
    const std::string& configPath = options.plainArguments[0];
    showProgressHeading(console, configPath);
    // The report is created first, so a missing report folder is found
    // before the configuration is looked at.
    Report report;
    report.dialect = options.dialect;
    createReport(report.file, options.plainArguments[1], configPath);
    TextLineReader config(kConfigBlock);
    openText(config, configPath, FailurePoint::openConfig, FailurePoint::readConfig,
             "configuration");
    writeOpening(report, readHeaderLines(config));
    beginDirectoryLines(console);
    // The files ahead are hinted while each directory is read in its turn.
    RunAhead ahead;
    RunAheadStopper stopsAhead{ahead};
    startRunAhead(ahead, configPath, options, boardAreas);
    RunTotals totals = countDirectories(config, options, boardAreas, report, console, ahead);
    stopRunAhead(ahead);
    writeClosing(report, totals);
    showSummary(console, totals);
    closeText(config, FailurePoint::closeConfig);
    commitReport(report.file);
    return kExitComplete;
}

}  // namespace zel
