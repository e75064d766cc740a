// The check, step by step: the configuration's header and entry lines, then
// each listing read as a run reads it, then the totals the report would show.
#include "run/check.h"

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <langinfo.h>
#endif

#include "report/report.h"
#include "run/board_areas.h"
#include "run/findings.h"
#include "tally/tally.h"
#include "textio/interrupt.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// Findings are written in blocks of this size as they come.
constexpr std::size_t kOutputBlock = 64 * 1024;
// The configuration is read in blocks of this size.
constexpr std::size_t kConfigBlock = 64 * 1024;

bool localeIsUtf8() {
#ifdef _WIN32
    return false;
#else
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}

// A check under way: its findings on standard output, written in blocks; a
// standard output that cannot take them stops the check there.
struct CheckRun {
    std::string configPath;
    bool utf8 = false;
    bool screen = false;  // the report's dialect is one of callers' screens, of 79 columns
    std::string pending;
    std::int64_t findings = 0;
};

void flush(CheckRun& check) {
    writeStandardOutput(check.pending);
    check.pending.clear();
}

void emit(CheckRun& check, const std::string& text) {
    check.pending += text;
    if (check.pending.size() >= kOutputBlock) flush(check);
}

void finding(CheckRun& check, const std::string& line) {
    check.findings += 1;
    emit(check, line + "\n");
}

std::string lineAt(const CheckRun& check, std::size_t entryIndex) {
    return check.configPath + ":" + std::to_string(kHeaderLineCount + 1 + entryIndex) + ": ";
}

// Blank entries: each a directory of no listing; a run of them at the end
// is one finding.
void checkBlankEntries(CheckRun& check, const std::vector<bool>& blank) {
    std::size_t trailing = blank.size();
    while (trailing > 0 && blank[trailing - 1]) --trailing;
    for (std::size_t i = 0; i < blank.size(); ++i) {
        if (i == trailing) {
            std::int64_t atEnd = static_cast<std::int64_t>(blank.size() - trailing);
            finding(check, lineAt(check, i) + std::to_string(atEnd) +
                               (atEnd == 1 ? " blank entry" : " blank entries") +
                               " at the end, each counted as a directory");
            return;
        }
        if (blank[i]) finding(check, lineAt(check, i) + "blank entry, counted as a directory");
    }
}

// The configuration's entries, with the findings of its header and entry
// lines; `areasFollow` where the board's own list gives directories after them.
std::vector<DirectoryEntry> checkConfiguration(CheckRun& check, bool areasFollow) {
    TextLineReader config(kConfigBlock);
    openText(config, check.configPath, FailurePoint::openConfig, FailurePoint::readConfig,
             "configuration");
    HeaderLines headers = readHeaderLines(config);
    for (std::size_t i = 0; i < headers.size(); ++i) {
        emit(check, headerLineFindings(check.configPath + ":" + std::to_string(i + 1) + ": ",
                                       headers[i], check.findings));
    }
    std::vector<DirectoryEntry> entries;
    std::vector<bool> blank;
    while (!atEnd(config)) {
        std::string_view line = readLineView(config);
        emit(check, entryLineFindings(lineAt(check, entries.size()), line, check.utf8,
                                      check.findings));
        entries.push_back(cutEntry(line));
        if (check.screen) {
            emit(check, wideLineFinding(lineAt(check, entries.size() - 1),
                                        entries.back().description, check.findings));
        }
        blank.push_back(entryLineFaults(line).blank);
    }
    closeText(config, FailurePoint::closeConfig);
    if (entries.empty() && !areasFollow) {
        finding(check, check.configPath + ": no entries: the report lists no directories");
    }
    checkBlankEntries(check, blank);
    return entries;
}

// A board's area read by its base, where its folder is known: a base that
// keeps no sizes takes them from the folder, as in a run, and the folder is
// compared with the base. A base that cannot be read again is a finding.
void checkBoardFolder(CheckRun& check, const BoardArea& area, const DirectoryEntry& entry,
                      DirectoryTally& tally) {
    if (tally.style != ListingStyle::base || *tally.base == '\0') return;
    try {
        takeSizesFromFolder(area, entry, tally);
        emit(check, diskFindings(area, listedFilesOf(area), check.utf8, check.findings));
    } catch (const RunError& error) {
        if (error.point == FailurePoint::interrupt) throw;
        finding(check, shownText(entry.listingPath + ": " + error.detail, check.utf8));
    }
}

// A tag the board's own list names is an area, not a misspelt tag: that it
// has no rows is no finding.
void forgetEmptyTag(BaseTally& base) {
    auto empty = [](const BaseFinding& finding) { return finding.kind == BaseFindingKind::emptyTag; };
    base.findings.erase(std::remove_if(base.findings.begin(), base.findings.end(), empty),
                        base.findings.end());
    base.findingCounts[static_cast<std::size_t>(BaseFindingKind::emptyTag)] = 0;
}

// One directory: its listing surveyed, its findings shown, its figures added.
// A listing that cannot be read is a finding, and the check goes on.
void checkDirectory(CheckRun& check, ListingScanner& scanner, const DirectoryEntry& entry,
                    ListingStyle style, RunTotals& totals, const BoardArea* area = nullptr) {
    ListingSurvey survey;
    try {
        survey = surveyListing(scanner, entry, style);
    } catch (const RunError& error) {
        if (error.point == FailurePoint::interrupt) throw;
        // The detail names the path too: shown the same way.
        finding(check, shownText(entry.listingPath + ": " + error.detail, check.utf8));
        return;
    }
    if (!survey.named) return;
    if (area) forgetEmptyTag(survey.baseRead);
    std::string shown = shownText(entry.listingPath, check.utf8);
    emit(check, listingFindings(shown, style, survey, check.utf8, check.findings));
    DirectoryTally tally = survey.chosen().tally;
    if (area) checkBoardFolder(check, *area, entry, tally);
    if (tally.bytesSaturated) {
        check.findings += 1;
        emit(check, bytesSaturatedFinding(shown, false, tally.byteTotal));
    }
    if (addDirectory(totals, tally)) {
        check.findings += 1;
        emit(check, bytesSaturatedFinding(shown, true, totals.byteTotal));
    }
}

// An area kept in several folders, or with its subfolders, read by its
// folders: each surveyed as a folder area. False where the area is read
// otherwise, or not at all (no folder of it is made).
bool checkAreaFolders(CheckRun& check, ListingScanner& scanner, const BoardArea& area,
                      ListingStyle style, RunTotals& totals) {
    if (style != ListingStyle::folder || area.folders.empty() || !areaNotRead(area, style).empty())
        return false;
    for (const AreaDiskFolder& folder : areaDiskFolders(area)) {
        // A folder of it never made holds no files, as in a run.
        if (areaFolderPlace(folder.path) == FolderPlace::neverMade) continue;
        DirectoryEntry entry;
        entry.systemPath = folder.path;
        entry.listingPath = writtenPathOf(folder.path);
        checkDirectory(check, scanner, entry, style, totals);
    }
    return true;
}

// The board's own areas after the configuration's: the list's findings,
// then each area surveyed in its style.
void checkBoardAreas(CheckRun& check, ListingScanner& scanner, const AreaList& list,
                     ListingStyle requested, RunTotals& totals) {
    ListingStyle style = boardAreaStyle(requested);
    style = areaListStyle(list, style);
    emit(check, areaListFindings(list, style, check.utf8, check.findings));
    for (std::size_t index = 0; index < list.areas.size(); ++index) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        if (check.screen) emit(check, areaNameCutFinding(list, index, check.utf8, check.findings));
        const BoardArea& area = list.areas[index];
        if (checkAreaFolders(check, scanner, area, style, totals)) continue;
        checkDirectory(check, scanner, boardAreaEntry(area, style), style, totals, &area);
    }
}

}  // namespace

int runCheck(const RunOptions& options) {
    const std::vector<std::string>& plain = options.plainArguments;
    if (plain.empty()) {
        writeMessage(STDERR_FILENO, "zel_cnt: --check needs a configuration file\n");
        return kExitUsage;
    }
    CheckRun check;
    check.configPath = plain[0];
    check.utf8 = localeIsUtf8();
    check.screen = cutsToFitScreens(options.dialect);
    // The board's list is read first: a file that is no list of areas is a
    // wrong call, before any finding is shown.
    AreaList boardAreas;
    if (!options.areasPath.empty() &&
        !readBoardAreas(options.areasPath, boardAreas, BaseLookup::now, options.dosDrives)) {
        return kExitUsage;
    }
    std::vector<DirectoryEntry> entries = checkConfiguration(check, !boardAreas.areas.empty());
    RunTotals totals;
    ListingScanner scanner;
    for (DirectoryEntry& entry : entries) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        takeOntoDosDrive(entry.systemPath, options.dosDrives);
        checkDirectory(check, scanner, entry, options.listingStyle, totals);
    }
    checkBoardAreas(check, scanner, boardAreas, options.listingStyle, totals);
    totals.megabytesRounded = roundMegabytes(totals.byteTotal);
    emit(check, checkSummary(totals, check.findings));
    flush(check);
    return check.findings > 0 ? kExitFindings : kExitComplete;
}

}  // namespace zel
