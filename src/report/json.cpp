// The JSON report. It is written as the run goes, one directory to a line,
// so that no more of it is held than of the display file:
//
//   {"headers": ["…", "…", "", "…", "…"],
//    "directories": [
//     {"number": 1, "listing": "…", "description": "…", "files": 6, "bytes": 920192,
//      "style": "pcboard"},
//     {"number": 2, "listing": "…", …, "style": "files-bbs", "areas": "maximus"},
//     …
//    ],
//    "totals": {"directories": 3, "files": 11, "bytes": 4932392, "megabytes": 5}}
//
// Texts lose their colour codes and are mapped from code page 437 to Unicode
// as the PC screen shows them, control codes included.
#include "report/json.h"

#include <string>

#include "report/coded_text.h"
#include "textio/code_page.h"

namespace zel {

namespace {

// A JSON string of the text of 8-bit code page 437 bytes.
std::string jsonString(std::string_view bytes) {
    std::string quoted = "\"";
    for (char byte : bytes) {
        unsigned char code = static_cast<unsigned char>(byte);
        if (code == '"' || code == '\\') {
            quoted += '\\';
            quoted += byte;
        } else {
            // Every glyph of the table is a printable character, so nothing
            // else needs an escape.
            appendGlyphUtf8(quoted, code);
        }
    }
    return quoted + "\"";
}

std::string jsonNumber(std::int64_t value) { return formatNumber(value, 0); }

}  // namespace

void writeJsonOpening(Report& report, const HeaderLines& headers) {
    std::string line = "{\"headers\": [";
    for (std::size_t i = 0; i < headers.size(); ++i) {
        if (i > 0) line += ", ";
        line += jsonString(plainText(headers[i]));
    }
    writeText(report.file, line + "],\n \"directories\": [");
}

void writeJsonDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                        const DirectoryTally& tally) {
    std::string line = report.directoriesWritten++ > 0 ? ",\n" : "\n";
    line += "  {\"number\": " + jsonNumber(directoryNumber);
    line += ", \"listing\": " + jsonString(entry.listingPath);
    line += ", \"description\": " + jsonString(plainText(entry.description));
    line += ", \"files\": " + jsonNumber(tally.fileCount);
    line += ", \"bytes\": " + jsonNumber(tally.byteTotal);
    line += ", \"style\": \"" + std::string(listingStyleName(tally.style)) + "\"";
    // An entry with no listing path opened no base: it has no kind to give.
    if (tally.style == ListingStyle::base && !entry.listingPath.empty()) {
        line += ", \"base\": " + jsonString(tally.base);
    }
    // A board's area: the kind of list it is of.
    if (*entry.areaList != '\0') line += ", \"areas\": " + jsonString(entry.areaList);
    line += "}";
    writeText(report.file, line);
}

void writeJsonClosing(Report& report, const RunTotals& totals) {
    std::string line = "\n ],\n \"totals\": {\"directories\": " + jsonNumber(totals.directoryCount);
    line += ", \"files\": " + jsonNumber(totals.fileTotal);
    line += ", \"bytes\": " + jsonNumber(totals.byteTotal);
    line += ", \"megabytes\": " + jsonNumber(totals.megabytesRounded) + "}}\n";
    writeText(report.file, line);
}

}  // namespace zel
