// The report's content and colours, described once as lines in PCBoard's
// codes, and the table that says how each dialect writes them.
#include "report/report.h"

#include <iterator>
#include <string>

#include "report/coded_text.h"
#include "report/html.h"
#include "report/json.h"
#include "report/screen_lines.h"
#include "textio/code_page.h"
#include "textio/colour_codes.h"
#include "textio/short_text.h"

namespace zel {

namespace {

// How one dialect writes the screen: a colour change, a clear screen, a
// line end, plain text, and what ends the file. PCBoard's own dialect
// writes the codes as they are, so that not a byte of the configuration's
// text changes, and needs no colour or clear screen of its own.
struct ScreenDialect {
    bool keepsCodes;
    void (*colour)(Report& report, int colour);
    void (*clearScreen)(Report& report);
    void (*lineEnd)(Report& report);
    void (*text)(Report& report, std::string_view text);
    std::string_view ending;
};

void writeCrLf(Report& report) { endLine(report.file); }
void writeAsIs(Report& report, std::string_view text) { writeText(report.file, text); }
void writeNothing(Report&) {}
void dropColour(Report&, int) {}

// A colour the caller's screen already has is not sent again; after a clear
// screen it is not known, as some boards reset the colour there.
bool colourChanges(Report& report, int colour) {
    if (colour == report.shownColour) return false;
    report.shownColour = colour;
    return true;
}

// SGR 0, then 1 for a bright foreground and 5 for a background of 8 to F
// (the PC's blink bit), then the foreground and the background: the form
// BBS terminals and ANSI art viewers read. The colours are always given, as
// a terminal's own may not be light grey on black.
void ansiColour(Report& report, int colour) {
    if (!colourChanges(report, colour)) return;
    int foreground = colour & 0x0F, background = colour >> 4;
    std::string sgr(kSgrReset);
    auto add = [&sgr](int number) {
        sgr += kCsiSeparator;
        sgr += std::to_string(number);
    };
    if (foreground & 8) add(kSgrBright);
    if (background & 8) add(kSgrBlink);
    add(kSgrForeground + kAnsiColour[foreground & 7]);
    add(kSgrBackground + kAnsiColour[background & 7]);
    sgr += kSelectRenditionFinal;
    writeText(report.file, sgr);
}
void ansiClearScreen(Report& report) {
    std::string clear(kEraseDisplay);
    clear += kCursorHome;
    writeText(report.file, clear);
    report.shownColour = -1;
}

// |00 to |15 the foreground, |16 to |23 the background, both in the PC's
// order; pipe codes have no blink, so a background of 8 to F is written as
// the one of 0 to 7 it blinks on.
void pipeColour(Report& report, int colour) {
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
void ctrlAColour(Report& report, int colour) {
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

const ScreenDialect& screenOf(const Report& report);

// PCBoard-coded text in a dialect's own codes.
void writeTranslated(Report& report, const ScreenDialect& screen, std::string_view coded) {
    while (!coded.empty()) {
        CodedPiece piece = firstPiece(coded);
        switch (piece.kind) {
            case CodedPiece::text:
                screen.text(report, piece.bytes);
                break;
            case CodedPiece::colourCode:
                screen.colour(report, piece.colour);
                break;
            case CodedPiece::clearScreen:
                screen.clearScreen(report);
                break;
        }
        coded.remove_prefix(piece.bytes.size());
    }
}

// One line of the report in PCBoard's codes, written in the report's
// dialect.
void writeLine(Report& report, std::string_view coded) {
    const ScreenDialect& screen = screenOf(report);
    if (screen.keepsCodes) {
        screen.text(report, coded);
    } else {
        writeTranslated(report, screen, coded);
    }
    screen.lineEnd(report);
}

// The shown lines (screen_lines.h) go into the report's line in PCBoard's
// codes, its memory kept from one line to the next, and each line is written
// in the report's dialect.
std::size_t addColourCode(void* to, int colour) {
    ColourCode code = colourCodeOf(colour);
    appendBytes(static_cast<Report*>(to)->line, {code.bytes, sizeof code.bytes});
    return sizeof code.bytes;
}
void addText(void* to, std::string_view text) { appendBytes(static_cast<Report*>(to)->line, text); }
void addNumber(void* to, std::int64_t value, int width) {
    appendNumberField(static_cast<Report*>(to)->line, value, width);
}
void writeCodedLine(void* to) {
    Report& report = *static_cast<Report*>(to);
    writeLine(report, bufferedText(report.line));
    clearBuffer(report.line);
}

LineSink codedLines(Report& report) {
    clearBuffer(report.line);
    return {&report, addColourCode, addText, addNumber, writeCodedLine};
}

void writeScreenOpening(Report& report, const HeaderLines& headers) {
    writeLine(report, "@CLS@");
    for (const ShortText& header : headers) {
        // A header longer than 251 characters loses part of the colour code.
        writeLine(report, joinShort(header, "@X07"));
    }
    writeLine(report, "");
}

void writeScreenDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                          const DirectoryTally& tally) {
    std::string_view description = entry.description;
    if (entry.fitToScreen && cutsToFitScreens(report.dialect)) {
        description = descriptionThatFits(description);
    }
    writeDirectoryLine(codedLines(report), directoryNumber, tally, description);
}

void writeScreenClosing(Report& report, const RunTotals& totals) {
    writeLine(report, "");
    writeSummaryLines(codedLines(report), totals);
    writeText(report.file, screenOf(report).ending);
}

// The web page draws the screen as the other dialects write it, and writes
// it out whole at the end.
void writeHtmlOpening(Report& report, const HeaderLines& headers) {
    startHtmlPage(report, headers);
    writeScreenOpening(report, headers);
}

void writeHtmlClosing(Report& report, const RunTotals& totals) {
    writeScreenClosing(report, totals);
    writeHtmlPage(report);
}

// How a dialect writes the report's three parts, and for those that write
// the screen, how it writes the screen.
struct DialectWriter {
    void (*opening)(Report& report, const HeaderLines& headers);
    void (*directory)(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                      const DirectoryTally& tally);
    void (*closing)(Report& report, const RunTotals& totals);
    ScreenDialect screen;
};

// In the order of ReportDialect.
// clang-format off
const DialectWriter kDialectWriters[] = {
    {writeScreenOpening, writeScreenDirectory, writeScreenClosing,
     {true, dropColour, writeNothing, writeCrLf, writeAsIs, ""}},
    {writeScreenOpening, writeScreenDirectory, writeScreenClosing,
     {false, ansiColour, ansiClearScreen, writeCrLf, writeAsIs, kResetColours}},
    {writeScreenOpening, writeScreenDirectory, writeScreenClosing,
     {false, pipeColour, pipeClearScreen, writeCrLf, writeAsIs, ""}},
    {writeScreenOpening, writeScreenDirectory, writeScreenClosing,
     {false, ctrlAColour, ctrlAClearScreen, writeCrLf, writeAsIs, ""}},
    {writeScreenOpening, writeScreenDirectory, writeScreenClosing,
     {false, dropColour, writeNothing, writeCrLf, writeAsIs, ""}},
    // The figures as data: no screen.
    {writeJsonOpening, writeJsonDirectory, writeJsonClosing,
     {true, dropColour, writeNothing, writeNothing, writeAsIs, ""}},
    {writeHtmlOpening, writeScreenDirectory, writeHtmlClosing,
     {false, htmlColour, htmlClearScreen, htmlLineEnd, htmlText, ""}},
};
// clang-format on
static_assert(std::size(kDialectWriters) == std::size(kReportDialects));

constexpr bool dialectRowsInOrder() {
    for (std::size_t i = 0; i < std::size(kReportDialects); ++i) {
        if (static_cast<std::size_t>(kReportDialects[i].dialect) != i) return false;
    }
    return true;
}
static_assert(dialectRowsInOrder(), "the writers are found by the dialect's number");

const DialectWriter& writerOf(const Report& report) {
    return kDialectWriters[static_cast<std::size_t>(report.dialect)];
}

const ScreenDialect& screenOf(const Report& report) { return writerOf(report).screen; }

}  // namespace

void writeOpening(Report& report, const HeaderLines& headers) {
    writerOf(report).opening(report, headers);
}

void writeDirectory(Report& report, std::int64_t directoryNumber, const DirectoryEntry& entry,
                    const DirectoryTally& tally) {
    writerOf(report).directory(report, directoryNumber, entry, tally);
}

void writeClosing(Report& report, const RunTotals& totals) {
    writerOf(report).closing(report, totals);
}

}  // namespace zel
