// The report's content and colours, described once as lines in PCBoard's
// codes, and the table that says how each dialect writes them.
#include "report/report.h"

#include <string>

#include "report/coded_text.h"
#include "report/json.h"

namespace zel {

namespace {

// How one dialect writes the screen: a colour change (the code as the
// configuration wrote it comes along), a clear screen, a line end, plain
// text, and what ends the file.
struct ScreenDialect {
    void (*colour)(Report& report, int colour, std::string_view asWritten);
    void (*clearScreen)(Report& report);
    void (*lineEnd)(Report& report);
    void (*text)(Report& report, std::string_view text);
    const char* ending;
};

// The PC's colour order (blue 1, red 4) is not ANSI's (red 1, blue 4).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void writeCrLf(Report& report) { endLine(report.file); }
void writeAsIs(Report& report, std::string_view text) { writeText(report.file, text); }
void writeNothing(Report&) {}
void dropColour(Report&, int, std::string_view) {}

// A colour the caller's screen already has is not sent again; after a clear
// screen it is not known, as some boards reset the colour there.
bool colourChanges(Report& report, int colour) {
    if (colour == report.shownColour) return false;
    report.shownColour = colour;
    return true;
}

void pcboardColour(Report& report, int, std::string_view asWritten) {
    writeText(report.file, asWritten);
}
void pcboardClearScreen(Report& report) { writeText(report.file, "@CLS@"); }

// SGR 0, then 1 for a bright foreground and 5 for a background of 8 to F
// (the PC's blink bit), then the foreground and the background: the form
// BBS terminals and ANSI art viewers read. The colours are always given, as
// a terminal's own may not be light grey on black.
void ansiColour(Report& report, int colour, std::string_view) {
    if (!colourChanges(report, colour)) return;
    int foreground = colour & 0x0F, background = colour >> 4;
    std::string sgr = "\x1b[0";
    if (foreground & 8) sgr += ";1";
    if (background & 8) sgr += ";5";
    sgr += ";3" + std::to_string(kAnsiColour[foreground & 7]);
    sgr += ";4" + std::to_string(kAnsiColour[background & 7]) + "m";
    writeText(report.file, sgr);
}
void ansiClearScreen(Report& report) {
    writeText(report.file, "\x1b[2J\x1b[1;1H");
    report.shownColour = -1;
}

// |00 to |15 the foreground, |16 to |23 the background, both in the PC's
// order; pipe codes have no blink, so a background of 8 to F is written as
// the one of 0 to 7 it blinks on.
void pipeColour(Report& report, int colour, std::string_view) {
    int foreground = colour & 0x0F, background = (colour >> 4) & 7;
    if (!colourChanges(report, background * 16 + foreground)) return;
    auto twoDigits = [](int value) {
        return std::string{char('0' + value / 10), char('0' + value % 10)};
    };
    writeText(report.file, "|" + twoDigits(foreground) + "|" + twoDigits(16 + background));
}
void pipeClearScreen(Report& report) {
    writeText(report.file, "|CL");
    report.shownColour = -1;
}

// Ctrl-A N (normal), H if bright, I if blinking, the foreground's letter and
// the background's digit unless it is black, both in ANSI's order.
void ctrlAColour(Report& report, int colour, std::string_view) {
    if (!colourChanges(report, colour)) return;
    int foreground = colour & 0x0F, background = colour >> 4;
    std::string codes = "\x01N";
    if (foreground & 8) codes += "\x01H";
    if (background & 8) codes += "\x01I";
    codes += '\x01';
    codes += "KRGYBMCW"[kAnsiColour[foreground & 7]];
    if (background & 7) {
        codes += '\x01';
        codes += static_cast<char>('0' + kAnsiColour[background & 7]);
    }
    writeText(report.file, codes);
}
void ctrlAClearScreen(Report& report) {
    writeText(report.file, "\x01L");
    report.shownColour = -1;
}

// In the order of ReportDialect; JSON is not a screen.
const ScreenDialect kScreenDialects[] = {
    {pcboardColour, pcboardClearScreen, writeCrLf, writeAsIs, ""},
    {ansiColour, ansiClearScreen, writeCrLf, writeAsIs, "\x1b[0m"},
    {pipeColour, pipeClearScreen, writeCrLf, writeAsIs, ""},
    {ctrlAColour, ctrlAClearScreen, writeCrLf, writeAsIs, ""},
    {dropColour, writeNothing, writeCrLf, writeAsIs, ""},
};

const ScreenDialect& screenOf(const Report& report) {
    return kScreenDialects[static_cast<int>(report.dialect)];
}

// One line of the report in PCBoard's codes, written in the report's
// dialect. For pcboard every piece goes out as it was written.
void writeLine(Report& report, std::string_view coded) {
    const ScreenDialect& screen = screenOf(report);
    while (!coded.empty()) {
        CodedPiece piece = firstPiece(coded);
        switch (piece.kind) {
            case CodedPiece::text:
                screen.text(report, piece.bytes);
                break;
            case CodedPiece::colourCode:
                screen.colour(report, piece.colour, piece.bytes);
                break;
            case CodedPiece::clearScreen:
                screen.clearScreen(report);
                break;
        }
        coded.remove_prefix(piece.bytes.size());
    }
    screen.lineEnd(report);
}

// 66 box-drawing characters, code 196 in code page 437.
const std::string kRule(66, '\xC4');

}  // namespace

void writeOpening(Report& report, const HeaderLines& headers) {
    if (report.dialect == ReportDialect::json) return writeJsonOpening(report, headers);
    writeLine(report, "@CLS@");
    for (const ShortText& header : headers) {
        // A header longer than 251 characters loses part of the colour code.
        writeLine(report, joinShort(header, "@X07"));
    }
    writeLine(report, "");
}

void writeDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                    const DirectoryTally& tally) {
    if (report.dialect == ReportDialect::json) {
        return writeJsonDirectory(report, directoryNumber, entry, tally);
    }
    writeLine(report, "@X0F" + formatNumber(directoryNumber, 5) + "@X0A" +
                          formatNumber(tally.fileCount, 10) + "@X0C" +
                          formatNumber(tally.byteTotal, 15) +
                          joinShort("  @X0B", entry.description));
}

void writeClosing(Report& report, const RunTotals& totals) {
    if (report.dialect == ReportDialect::json) return writeJsonClosing(report, totals);
    writeLine(report, "");
    writeLine(report, "@X13" + kRule + "@X07");
    writeLine(report, "");
    writeLine(report, "  @X0BTotal Directories:  @X0D" + formatNumber(totals.directoryCount, 10));
    writeLine(report, "  @X0BTotal Files:        @X0E" + formatNumber(totals.fileTotal, 10));
    writeLine(report, "  @X0BTotal MegaBytes:    @X09" + formatNumber(totals.megabytesRounded, 10));
    writeLine(report, "");
    writeText(report.file, screenOf(report).ending);
}

}  // namespace zel
