// The check, step by step: the configuration's entry lines, then each listing
// read as a run reads it, then the totals the report would show.
#include "run/check.h"

#include <unistd.h>

#include <clocale>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <langinfo.h>
#endif

#include "console/console.h"
#include "tally/folder_area.h"
#include "tally/totals.h"
#include "textio/interrupt.h"
#include "textio/run_error.h"

namespace zel {

namespace {

constexpr std::size_t kPathColumns = 31;
constexpr std::size_t kHeaderLineCount = 5;

bool localeIsUtf8() {
#ifdef _WIN32
    return false;
#else
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
#endif
}

std::string number(std::int64_t value) { return formatNumber(value, 0); }

std::string plural(std::int64_t count, const char* one, const char* many) {
    return number(count) + " " + (count == 1 ? one : many);
}

// Findings on standard output, written in blocks as they come; a block
// standard output cannot take ends the check there.
struct CheckOutput {
    std::string pending;
    std::int64_t findings = 0;
};

void flush(CheckOutput& out) {
    writeStandardOutput(out.pending);
    out.pending.clear();
}

void emit(CheckOutput& out, const std::string& line) {
    out.pending += line + "\n";
    if (out.pending.size() >= 64 * 1024) flush(out);
}

void finding(CheckOutput& out, const std::string& line) {
    out.findings += 1;
    emit(out, line);
}

// What an entry line's columns lose or hold that a sysop did not mean.
void checkEntryLine(CheckOutput& out, const std::string& where, std::string_view line, bool utf8) {
    std::string_view path = columns(line, 1, kPathColumns);
    if (path.find('\t') != std::string_view::npos) {
        finding(out, where + "tab in the listing path's columns 1 to 31: it is part of the path");
    }
    if (line.size() >= kPathColumns + 1 && line[kPathColumns] != ' ') {
        if (line[kPathColumns - 1] != ' ') {
            finding(out, where + "listing path runs past column 31 and is cut to '" +
                             shownText(path, utf8) + "'");
        } else {
            finding(out, where + "'" + shownText(line.substr(kPathColumns, 1), utf8) +
                             "' in column 32 is lost: descriptions start in column 33");
        }
    }
}

}  // namespace

std::string shownText(std::string_view bytes, bool utf8) {
    std::string shown;
    for (char byte : bytes) appendPlainGlyph(shown, static_cast<unsigned char>(byte), utf8);
    return shown;
}

int runCheck(const RunOptions& options) {
    const std::vector<std::string>& plain = options.plainArguments;
    if (plain.empty()) {
        writeMessage(STDERR_FILENO, "zel_cnt: --check needs a configuration file\n");
        return kExitUsage;
    }
    const std::string& configPath = plain[0];
    bool utf8 = localeIsUtf8();
    CheckOutput out;

    TextLineReader config(64 * 1024);
    openText(config, configPath, FailurePoint::openConfig, FailurePoint::readConfig,
             "configuration");
    readHeaderLines(config);
    std::vector<DirectoryEntry> entries;
    std::vector<bool> blank;
    for (std::int64_t lineNumber = kHeaderLineCount + 1; !atEnd(config); ++lineNumber) {
        std::string_view line = readLineView(config);
        checkEntryLine(out, configPath + ":" + number(lineNumber) + ": ", line, utf8);
        entries.push_back(cutEntry(line));
        blank.push_back(line.find_first_not_of(' ') == std::string_view::npos);
    }
    closeText(config, FailurePoint::closeConfig);
    if (entries.empty()) finding(out, configPath + ": no entries: the report lists no directories");
    std::size_t trailing = entries.size();
    while (trailing > 0 && blank[trailing - 1]) --trailing;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        std::string where = configPath + ":" + number(kHeaderLineCount + 1 + i) + ": ";
        if (i == trailing) {
            std::int64_t atEnd = static_cast<std::int64_t>(entries.size() - trailing);
            finding(out, where + plural(atEnd, "blank entry", "blank entries") +
                             " at the end, each counted as a directory");
            break;
        }
        if (blank[i]) finding(out, where + "blank entry, counted as a directory");
    }

    RunTotals totals;
    TextLineReader listing;
    ScanCache scanCache;
    for (const DirectoryEntry& entry : entries) {
        stopIfInterrupted();
        totals.directoryCount += 1;
        if (entry.listingPath.empty()) continue;
        ListingSurvey survey;
        FolderCount folder;
        bool isFolder = readsAsFolder(options.listingStyle, entry.listingPath);
        try {
            if (isFolder) {
                folder = countFolderArea(entry.listingPath);
            } else {
                survey = surveyListingFile(listing, entry, options.listingStyle, scanCache);
            }
        } catch (const RunError& error) {
            if (error.point == FailurePoint::interrupt) throw;
            // The detail names the path too: shown the same way.
            finding(out, shownText(entry.listingPath + ": " + error.detail, utf8));
            continue;
        }
        std::string shown = shownText(entry.listingPath, utf8);
        std::string text = isFolder ? folderFindingsLine(shown, folder)
                                    : listingFindings(shown, options.listingStyle, survey, utf8,
                                                      out.findings);
        out.pending += text;
        if (out.pending.size() >= 64 * 1024) flush(out);
        const DirectoryTally& tally = isFolder ? folder.tally : survey.chosen().tally;
        totals.fileTotal += tally.fileCount;
        totals.byteTotal += tally.byteTotal;
    }
    totals.megabytesRounded = roundMegabytes(totals.byteTotal);
    emit(out, "zel_cnt: " + plural(totals.directoryCount, "directory", "directories") + ", " +
                  plural(totals.fileTotal, "file", "files") + ", " +
                  plural(totals.byteTotal, "byte", "bytes") + ", " +
                  plural(totals.megabytesRounded, "megabyte", "megabytes") + "; " +
                  plural(out.findings, "finding", "findings"));
    flush(out);
    return out.findings > 0 ? kExitFindings : kExitComplete;
}

}  // namespace zel
