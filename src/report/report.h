// The report display file the bulletin board shows its callers: a clear
// screen, the five header lines, one coloured line per directory, and the
// run's totals.
//
// The report is described once, in PCBoard's own codes: "@CLS@" clears the
// screen and "@X" with two hexadecimal digits, background then foreground,
// sets the colour of the text that follows. Header lines and descriptions
// from the configuration carry the same codes. Each dialect writes that one
// screen in the codes its boards read; the JSON one writes the same content
// as data instead, and the HTML one draws the screen as a web page.
#pragma once

#include <cstdint>
#include <string>

#include "report/html.h"
#include "tally/totals.h"
#include "textio/report_file.h"

namespace zel {

enum class ReportDialect { pcboard, ansi, pipe, ctrlA, ascii, json, html };

struct ReportDialectRow {
    ReportDialect dialect;
    const char* name;  // as a sysop writes it after --format=
    const char* help;
};

// One row a dialect; the first is the default.
inline constexpr ReportDialectRow kReportDialects[] = {
    {ReportDialect::pcboard, "pcboard", "PCBoard's @X codes (the default)"},
    {ReportDialect::ansi, "ansi", "ANSI colours: every board and terminal"},
    {ReportDialect::pipe, "pipe", "|07 codes: Mystic, Renegade, Telegard, ENiGMA, WWIV, Maximus"},
    {ReportDialect::ctrlA, "ctrl-a", "Ctrl-A codes: Synchronet"},
    {ReportDialect::ascii, "ascii", "the text alone, for a board's no-colour version"},
    {ReportDialect::json, "json", "the figures as JSON in UTF-8, for web pages and scripts"},
    {ReportDialect::html, "html", "the bulletin as a web page in UTF-8, safe to publish"},
};

// Whether callers' screens show the dialect's report as it is written, and
// so it cuts a board's area name to fit them (DirectoryEntry::fitToScreen):
// the five screen dialects; the JSON data and the web page keep it whole.
inline bool cutsToFitScreens(ReportDialect dialect) {
    return dialect != ReportDialect::json && dialect != ReportDialect::html;
}

struct Report {
    ReportFile file;
    ReportDialect dialect = ReportDialect::pcboard;
    int shownColour = -1;  // the colour the caller's screen has now; -1 when not known
    std::int64_t directoriesWritten = 0;
    ByteBuffer line;   // the line being put together, its memory kept from one to the next
    PageScreen page;   // the web page's screen, written out at the closing
};

void writeOpening(Report& report, const HeaderLines& headers);
void writeDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                    const DirectoryTally& tally);
// Ends the report; it still has to be committed.
void writeClosing(Report& report, const RunTotals& totals);

}  // namespace zel
