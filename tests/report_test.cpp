// The report display file, checked byte for byte in every dialect; each
// dialect's file decoded back into the screen a caller sees, which must be
// the pcboard report's; and the JSON report parsed back. The reports drawn by
// an ANSI art viewer are in report_picture_test.cpp.
#include "report/report.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>

#include "report/coded_text.h"
#include "report_support.h"
#include "test_support.h"
#include "textio/code_page.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::listingLine;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// The parentheses matter: with braces the 66 would be taken as a character, and the string would
// hold two characters.
const std::string kRule(66, '\xC4');

// Runs `write` between createReport and commitReport on a file in a fresh folder, and returns the
// bytes found there afterwards. The inner block ends the Report before the file is read, while the
// folder outlives both. With no dialect named, the test sees the pcboard codes themselves.
template <typename Write>
std::string reportBytes(Write write, ReportDialect dialect = ReportDialect::pcboard) {
    TempFolder folder;
    {
        Report report;
        report.dialect = dialect;
        createReport(report.file, folder / "r.bbs");
        write(report);
        commitReport(report.file);
    }
    return readFile(folder / "r.bbs");
}

// A header line and its closing "@X07" are joined and then cut to 255 bytes. 252 letters and the
// four bytes of the code make 256, so the last digit is lost and "@X0" is left; 255 letters leave
// no room for the code at all.
TEST(Report, OpeningBlock) {
    const std::string long252(252, 'h'), long255(255, 'h');
    HeaderLines headers = {"@X0E  Welcome", "", long252, long255, "\xC4\xC4 5"};
    std::string bytes = reportBytes([&](Report& r) { writeOpening(r, headers); });
    EXPECT_EQ(bytes,
              "@CLS@\r\n"
              "@X0E  Welcome@X07\r\n"
              "@X07\r\n" +
                  long252 + "@X0\r\n" + long255 + "\r\n" +
                  "\xC4\xC4 5@X07\r\n"
                  "\r\n");
}

// A translated dialect reads the same joined, cut header line, so a header
// too long for its colour code shows the code's remains as text there too.
TEST(Report, OpeningBlockWithoutCodes) {
    // The whole codes "@X0E" and "@X07" vanish here, but the cut "@X0" is no code and stays as
    // text. The clear screen is dropped too, yet the line end after it stays, so the file begins
    // with an empty line.
    const std::string long252(252, 'h'), long255(255, 'h');
    HeaderLines headers = {"@X0E  Welcome", "", long252, long255, "\xC4\xC4 5"};
    std::string bytes =
        reportBytes([&](Report& r) { writeOpening(r, headers); }, ReportDialect::ascii);
    EXPECT_EQ(bytes,
              "\r\n  Welcome\r\n\r\n" + long252 + "@X0\r\n" + long255 + "\r\n\xC4\xC4 5\r\n\r\n");
}

TEST(Report, DirectoryLines) {
    struct {
        std::int64_t number;
        DirectoryTally tally;
        std::string description;
        std::string line;
    } cases[] = {
        {3, {12, 345}, "Games", "@X0F    3@X0A        12@X0C            345  @X0BGames\r\n"},
        {1, {0, 0}, "", "@X0F    1@X0A         0@X0C              0  @X0B\r\n"},
        {7, {2, -512}, "Odd", "@X0F    7@X0A         2@X0C           -512  @X0BOdd\r\n"},
        {123456,
         {12345678901LL, 1234567890123456LL},
         " x ",
         "@X0F123456@X0A12345678901@X0C1234567890123456  @X0B x \r\n"},
        {2,
         {1, 2},
         std::string(223, 'd'),
         "@X0F    2@X0A         1@X0C              2  @X0B" + std::string(223, 'd') + "\r\n"},
    };
    for (const auto& c : cases) {
        std::string bytes = reportBytes([&](Report& r) {
            writeDirectory(r, c.number, {"x.lst", c.description, ""}, c.tally);
        });
        EXPECT_EQ(bytes, c.line) << c.description;
    }
}

// A board's area name (fitToScreen) is cut so that its line keeps to the 79
// columns of callers' screens, the figures taking 32: 47 characters of text
// fit, the 48th is cut, colour codes take none and are kept whole, and none
// is left after the last character. A configuration's description is never cut.
TEST(Report, ABoardsNameIsCutToFitCallersScreens) {
    const std::string fits(47, 'a'), lead = "@X0F    1@X0A         2@X0C              3  @X0B";
    struct {
        std::string description;
        bool fitToScreen;
        std::string shown;
    } cases[] = {
        {fits, true, fits},                                         // 79 columns: whole
        {fits + "b", true, fits},                                   // 80: the 48th cut
        {fits + "b", false, fits + "b"},                            // the sysop's own: whole
        {"@X0C" + fits + "@X0E", true, "@X0C" + fits + "@X0E"},     // fits, codes and all
        {"@X0C" + fits + "@X0Emore", true, "@X0C" + fits},          // no code left at the end
        {"@X0C" + std::string(46, 'r') + "@X0Es@X0Ft", true, "@X0C" + std::string(46, 'r') + "@X0Es"},
        {"@CLS@" + fits + "b", true, "@CLS@" + fits},               // a clear screen takes none
        {std::string(60, '\xDB'), true, std::string(47, '\xDB')},   // a byte a character
        {fits + "@X1", true, fits},                                 // a broken code is text
    };
    for (const auto& c : cases) {
        std::string bytes = reportBytes([&](Report& r) {
            writeDirectory(r, 1, {"x.lst", c.description, "", c.fitToScreen}, {2, 3});
        });
        EXPECT_EQ(bytes, lead + c.shown + "\r\n") << c.description;
    }
}

// Every screen dialect cuts the name; JSON and the web page keep it whole
// (the page goes on in the next row, as it does for any long line).
TEST(Report, EachScreenDialectCutsTheNameJsonAndTheWebPageKeepIt) {
    const std::string fits(47, 'a');
    struct {
        ReportDialect dialect;
        std::string line;  // the directory line's description as the dialect writes it
    } cases[] = {
        {ReportDialect::pcboard, "  @X0B" + fits + "\r\n"},
        {ReportDialect::ansi, "  \x1b[0;1;36;40m" + fits + "\r\n"},
        {ReportDialect::pipe, "  |11|16" + fits + "\r\n"},
        {ReportDialect::ctrlA, "  \x01N\x01H\x01" "C" + fits + "\r\n"},
        {ReportDialect::ascii, "  " + fits + "\r\n"},
        {ReportDialect::json, "\"description\": \"" + fits + "XYZ\""},
        {ReportDialect::html, ">YZ</span>"},
    };
    for (const auto& c : cases) {
        std::string bytes = reportBytes(
            [&](Report& r) {
                writeOpening(r, {"h1", "h2", "h3", "h4", "h5"});
                writeDirectory(r, 1, {"x.lst", fits + "XYZ", "", true}, {2, 3});
                writeClosing(r, RunTotals{});
            },
            c.dialect);
        EXPECT_NE(bytes.find(c.line), std::string::npos) << kReportDialects[int(c.dialect)].name
                                                         << "\n" << bytes;
        bool cut = cutsToFitScreens(c.dialect);
        EXPECT_EQ(bytes.find("YZ") == std::string::npos, cut) << kReportDialects[int(c.dialect)].name;
    }
}

// The figures are set by hand, so this pins the layout, each number right-aligned in ten columns,
// and says nothing of how the megabytes are worked out from bytes.
TEST(Report, ClosingBlock) {
    RunTotals totals;
    totals.directoryCount = 3;
    totals.fileTotal = 11;
    totals.megabytesRounded = 5;
    std::string bytes = reportBytes([&](Report& r) { writeClosing(r, totals); });
    EXPECT_EQ(bytes,
              "\r\n"
              "@X13" +
                  kRule +
                  "@X07\r\n"
                  "\r\n"
                  "  @X0BTotal Directories:  @X0D         3\r\n"
                  "  @X0BTotal Files:        @X0E        11\r\n"
                  "  @X0BTotal MegaBytes:    @X09         5\r\n"
                  "\r\n");
}

// ---------------------------------------------------------------------------
// PCBoard's codes read from configuration text

TEST(CodedText, CodesAndPlainText) {
    // Hexadecimal digits count in either case, but the "X" and "CLS" must be upper case. In
    // "@X1@X07" the broken code has to end as text just before the good one, and in "@@X07@" the
    // first and last "@" stand alone as text.
    struct {
        std::string coded;
        std::vector<std::string> pieces;  // "X1F" a colour, "CLS" a clear screen, "'t" text
    } cases[] = {
        {"@X0E", {"X0E"}},
        {"@X1fBlue@Xa0", {"X1F", "'Blue", "XA0"}},
        {"@CLS@Text", {"CLS", "'Text"}},
        {"broken @X1", {"'broken @X1"}},
        {"@X1@X07", {"'@X1", "X07"}},
        {"@@X07@", {"'@", "X07", "'@"}},
        {"@x1F lower x, @XG0, @CLS, @cls@", {"'@x1F lower x, @XG0, @CLS, @cls@"}},
        {"a@CLS@@CLS@b", {"'a", "CLS", "CLS", "'b"}},
        {"|07 \x01N \x1b[0m", {"'|07 \x01N \x1b[0m"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> pieces;
        std::string_view rest = c.coded;
        std::string text;
        while (!rest.empty()) {
            // Each piece is a prefix of what is left, and removing it brings the next one to the
            // front. An empty piece would make this loop endless, hence the assertion that
            // follows. As each piece becomes one entry of the list, a run of plain text also has
            // to come back whole and not in parts.
            CodedPiece piece = firstPiece(rest);
            ASSERT_FALSE(piece.bytes.empty());
            char code[8];
            // Formatting with "%02X" brings the digits to upper case, so "@Xa0", whose colour is
            // 160, is listed as "XA0". For text and clear screens this buffer is filled but not
            // used.
            std::snprintf(code, sizeof code, "X%02X", piece.colour);
            if (piece.kind == CodedPiece::text) text += piece.bytes;
            pieces.push_back(piece.kind == CodedPiece::text ? "'" + std::string(piece.bytes)
                             : piece.kind == CodedPiece::clearScreen ? std::string("CLS")
                                                                     : std::string(code));
            rest.remove_prefix(piece.bytes.size());
        }
        EXPECT_EQ(pieces, c.pieces) << c.coded;
        // plainText must give just what the text pieces give when joined: "@X1fBlue@Xa0" becomes
        // "Blue".
        EXPECT_EQ(plainText(c.coded), text) << c.coded;
    }
}

// ---------------------------------------------------------------------------
// The dialects, run on the tool

const char* const kDialects[] = {"pcboard", "ansi", "pipe", "ctrl-a", "ascii", "json"};

// A configuration whose header lines and descriptions carry every
// foreground, several backgrounds (one of them blinking), a clear screen
// that wipes what came before it, lower-case hexadecimal, and "@X1" broken
// at the end of a header line and of a description; with text that only
// looks like a code.
struct ColourfulArea {
    TempFolder folder;
    ColourfulArea() {
        // "$7D0" is hexadecimal for 2000, so this listing adds up to 3000 bytes. With the 99999999
        // of the other one the total is 100002999, which is 95.37 times 1048576 and is reported as
        // 95 megabytes.
        writeFile(folder / "one.lst", dosLines({listingLine("ONE.ZIP", "1000", " 01-01-94  x"),
                                                listingLine("TWO.ZIP", "$7D0", " 01-01-94  y")}));
        writeFile(folder / "two.lst", dosLines({listingLine("BIG.ISO", "99999999")}));
        // The first two literals have no comma between them and form one header line. Five header
        // lines come first, the third of them empty, then the entries; the empty entry between the
        // two listings is still directory 2, with zeros. A code takes just two digits, so "@X0AA"
        // is colour 0A followed by the letter A.
        writeFile(folder / "a.cfg",
                  dosLines({
                      "Gone@CLS@@X0EFg: @X000@X011@X022@X033@X044@X055@X066@X077@X088@X099"
                      "@X0AA@X0BB@X0CC@X0DD@X0EE@X0FF",
                      "@X1FBlue@X2e green@X4f red@X70 grey@X5a magenta@X6b brown@XCF blink",
                      "",
                      "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1",
                      "@X0aLower @X0fhex",
                      entryLine("one.lst", "@X4FRed field@X07 then @X3e cyan"),
                      "",
                      entryLine("two.lst", "Ends broken @X1"),
                  }));
    }
};

// Runs the tool with `folder` as its working directory, so the configuration and the listings it
// names are found by relative names. Both output streams must stay empty, so even a warning on a
// successful run fails the test.
std::string toolReport(const std::string& folder, const std::string& config,
                       const std::string& dialect) {
    ToolRun run = runTool({"--format=" + dialect, config, "report." + dialect}, folder);
    EXPECT_EQ(run.status, 0) << dialect << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << dialect;
    return readFile(folder + "/report." + dialect);
}

// Each dialect's report of the example area; the web page is in "html".
std::map<std::string, std::string> exampleReports() {
    TempFolder out;
    std::map<std::string, std::string> reports;
    for (const char* dialect : kDialects) {
        // The format is given as a separate argument here and joined with "=" in toolReport, so
        // both spellings are exercised. The working directory is the source tree, where the
        // example's relative path leads.
        ToolRun run =
            runTool({"--format", dialect, "examples/zel_cnt.cfg", out / dialect}, ZEL_SOURCE_DIR);
        EXPECT_EQ(run.status, 0) << dialect << run.out << run.err;
        reports[dialect] = readFile(out / dialect);
    }
    // The page is kept out of kDialects because that list also drives the whole-byte comparison,
    // and no whole page is written down there. The reports are read into strings before `out` goes
    // away.
    reports["html"] = exampleHtml(out.path);
    return reports;
}

// The same for the colourful configuration.
std::map<std::string, std::string> colourfulReports() {
    ColourfulArea area;
    std::map<std::string, std::string> reports;
    for (const char* dialect : kDialects) {
        reports[dialect] = toolReport(area.folder.path, "a.cfg", dialect);
    }
    // Added by hand for the same reason as in exampleReports: the page is checked by decoding it,
    // not against a fixed copy.
    reports["html"] = toolReport(area.folder.path, "a.cfg", "html");
    return reports;
}

// Report bytes written so that they read as a terminal shows them: one
// string per line, each followed by CR LF, then `after`; "^[" stands for
// ESC, "^A" for Ctrl-A, "─" for the box-drawing byte 196 and "<rule>" for 66
// of them.
std::string displayFile(const std::vector<std::string>& lines, const std::string& after = "") {
    std::string bytes;
    for (const std::string& line : lines) bytes += line + "\n";
    bytes += after;
    // Replaced in this order, one spelling after another over the whole text. The line feed comes
    // last, so that the lines joined above all end in CR LF. The "─" of this source takes three
    // bytes in UTF-8 and becomes the single byte 196.
    const std::pair<std::string, std::string> spelled[] = {
        {"<rule>", std::string(66, '\xC4')},
        {"─", "\xC4"},
        {"^[", "\x1b"},
        {"^A", "\001"},
        {"\n", "\r\n"},
    };
    for (const auto& [shown, byte] : spelled) {
        for (std::size_t at = 0; (at = bytes.find(shown, at)) != std::string::npos;) {
            bytes.replace(at, shown.size(), byte);
            // Going on behind the inserted bytes is what ends the loop for the line feed: its
            // replacement holds a line feed itself, which would otherwise be found again for ever.
            at += byte.size();
        }
    }
    return bytes;
}

// A JSON report: the lines, each followed by a line feed; "<rule>" stands
// for 66 box-drawing characters.
std::string jsonFile(const std::vector<std::string>& lines) {
    // Unlike displayFile, this keeps plain line feeds and leaves "─" in UTF-8, as the JSON report
    // is written in Unicode and not in code page bytes.
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::string rule;
    for (int i = 0; i < 66; ++i) rule += "─";
    // Searching from the start each time still comes to an end, because the replacement holds no
    // "<rule>".
    for (std::size_t at; (at = text.find("<rule>")) != std::string::npos;)
        text.replace(at, 6, rule);
    return text;
}

void expectWholeBytes(const std::map<std::string, std::string>& reports,
                      const std::map<std::string, std::string>& expected) {
    for (const char* dialect : kDialects) {
        // at() throws when a dialect is missing, so one added to kDialects without an expected
        // file makes the test fail instead of being passed over.
        EXPECT_EQ(reports.at(dialect), expected.at(dialect)) << dialect;
    }
}

// The example area in each dialect, checked by hand once.
TEST(Dialects, ExampleAreaWholeBytes) {
    // clang-format off
    expectWholeBytes(exampleReports(), {
        {"pcboard", displayFile({
            "@CLS@",
            "@X0E             ZEL Online Services ─ File Areas@X07",
            "@X07             Counted nightly; sizes in bytes@X07",
            "@X07",
            "@X0F  Dir     Files          Bytes  Description@X07",
            "@X08<rule>@X07",
            "",
            "@X0F    1@X0A         6@X0C         920192  @X0BUtilities for DOS and OS/2",
            "@X0F    2@X0A         3@X0C        3884648  @X0BGames",
            "@X0F    3@X0A         2@X0C         127552  @X0BDocuments and FAQs",
            "",
            "@X13<rule>@X07",
            "",
            "  @X0BTotal Directories:  @X0D         3",
            "  @X0BTotal Files:        @X0E        11",
            "  @X0BTotal MegaBytes:    @X09         5",
            "",
        })},
        {"ansi", displayFile({
            "^[[2J^[[1;1H",
            "^[[0;1;33;40m             ZEL Online Services ─ File Areas^[[0;37;40m",
            "             Counted nightly; sizes in bytes",
            "",
            "^[[0;1;37;40m  Dir     Files          Bytes  Description^[[0;37;40m",
            "^[[0;1;30;40m<rule>^[[0;37;40m",
            "",
            "^[[0;1;37;40m    1^[[0;1;32;40m         6^[[0;1;31;40m         920192  ^[[0;1;36;40mUtilities for DOS and OS/2",
            "^[[0;1;37;40m    2^[[0;1;32;40m         3^[[0;1;31;40m        3884648  ^[[0;1;36;40mGames",
            "^[[0;1;37;40m    3^[[0;1;32;40m         2^[[0;1;31;40m         127552  ^[[0;1;36;40mDocuments and FAQs",
            "",
            "^[[0;36;44m<rule>^[[0;37;40m",
            "",
            "  ^[[0;1;36;40mTotal Directories:  ^[[0;1;35;40m         3",
            "  ^[[0;1;36;40mTotal Files:        ^[[0;1;33;40m        11",
            "  ^[[0;1;36;40mTotal MegaBytes:    ^[[0;1;34;40m         5",
            "",
        }, "^[[0m")},
        {"pipe", displayFile({
            "|CL",
            "|14|16             ZEL Online Services ─ File Areas|07|16",
            "             Counted nightly; sizes in bytes",
            "",
            "|15|16  Dir     Files          Bytes  Description|07|16",
            "|08|16<rule>|07|16",
            "",
            "|15|16    1|10|16         6|12|16         920192  |11|16Utilities for DOS and OS/2",
            "|15|16    2|10|16         3|12|16        3884648  |11|16Games",
            "|15|16    3|10|16         2|12|16         127552  |11|16Documents and FAQs",
            "",
            "|03|17<rule>|07|16",
            "",
            "  |11|16Total Directories:  |13|16         3",
            "  |11|16Total Files:        |14|16        11",
            "  |11|16Total MegaBytes:    |09|16         5",
            "",
        })},
        {"ctrl-a", displayFile({
            "^AL",
            "^AN^AH^AY             ZEL Online Services ─ File Areas^AN^AW",
            "             Counted nightly; sizes in bytes",
            "",
            "^AN^AH^AW  Dir     Files          Bytes  Description^AN^AW",
            "^AN^AH^AK<rule>^AN^AW",
            "",
            "^AN^AH^AW    1^AN^AH^AG         6^AN^AH^AR         920192  ^AN^AH^ACUtilities for DOS and OS/2",
            "^AN^AH^AW    2^AN^AH^AG         3^AN^AH^AR        3884648  ^AN^AH^ACGames",
            "^AN^AH^AW    3^AN^AH^AG         2^AN^AH^AR         127552  ^AN^AH^ACDocuments and FAQs",
            "",
            "^AN^AC^A4<rule>^AN^AW",
            "",
            "  ^AN^AH^ACTotal Directories:  ^AN^AH^AM         3",
            "  ^AN^AH^ACTotal Files:        ^AN^AH^AY        11",
            "  ^AN^AH^ACTotal MegaBytes:    ^AN^AH^AB         5",
            "",
        })},
        {"ascii", displayFile({
            "",
            "             ZEL Online Services ─ File Areas",
            "             Counted nightly; sizes in bytes",
            "",
            "  Dir     Files          Bytes  Description",
            "<rule>",
            "",
            "    1         6         920192  Utilities for DOS and OS/2",
            "    2         3        3884648  Games",
            "    3         2         127552  Documents and FAQs",
            "",
            "<rule>",
            "",
            "  Total Directories:           3",
            "  Total Files:                11",
            "  Total MegaBytes:             5",
            "",
        })},
        {"json", jsonFile({
            R"({"headers": ["             ZEL Online Services ─ File Areas", )"
            R"("             Counted nightly; sizes in bytes", "", )"
            R"("  Dir     Files          Bytes  Description", "<rule>"],)",
            R"( "directories": [)",
            R"(  {"number": 1, "listing": "examples/areas/utils.lst", )"
            R"("description": "Utilities for DOS and OS/2", "files": 6, "bytes": 920192, "style": "pcboard"},)",
            R"(  {"number": 2, "listing": "examples/areas/games.lst", )"
            R"("description": "Games", "files": 3, "bytes": 3884648, "style": "pcboard"},)",
            R"(  {"number": 3, "listing": "examples/areas/docs.lst", )"
            R"("description": "Documents and FAQs", "files": 2, "bytes": 127552, "style": "pcboard"})",
            R"( ],)",
            R"( "totals": {"directories": 3, "files": 11, "bytes": 4932392, "megabytes": 5}})",
        })},
    });
    // clang-format on
}

// The colourful configuration in each dialect, checked by hand once.
TEST(Dialects, ColourfulConfigurationWholeBytes) {
    // clang-format off
    expectWholeBytes(colourfulReports(), {
        {"pcboard", displayFile({
            "@CLS@",
            "Gone@CLS@@X0EFg: @X000@X011@X022@X033@X044@X055@X066@X077@X088@X099@X0AA@X0BB@X0CC@X0DD@X0EE@X0FF@X07",
            "@X1FBlue@X2e green@X4f red@X70 grey@X5a magenta@X6b brown@XCF blink@X07",
            "@X07",
            "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1@X07",
            "@X0aLower @X0fhex@X07",
            "",
            "@X0F    1@X0A         2@X0C           3000  @X0B@X4FRed field@X07 then @X3e cyan",
            "@X0F    2@X0A         0@X0C              0  @X0B",
            "@X0F    3@X0A         1@X0C       99999999  @X0BEnds broken @X1",
            "",
            "@X13<rule>@X07",
            "",
            "  @X0BTotal Directories:  @X0D         3",
            "  @X0BTotal Files:        @X0E         3",
            "  @X0BTotal MegaBytes:    @X09        95",
            "",
        })},
        {"ansi", displayFile({
            "^[[2J^[[1;1H",
            "Gone^[[2J^[[1;1H^[[0;1;33;40mFg: ^[[0;30;40m0^[[0;34;40m1^[[0;32;40m2^[[0;36;40m3^[[0;31;40m4^[[0;35;40m5^[[0;33;40m6^[[0;37;40m7^[[0;1;30;40m8^[[0;1;34;40m9^[[0;1;32;40mA^[[0;1;36;40mB^[[0;1;31;40mC^[[0;1;35;40mD^[[0;1;33;40mE^[[0;1;37;40mF^[[0;37;40m",
            "^[[0;1;37;44mBlue^[[0;1;33;42m green^[[0;1;37;41m red^[[0;30;47m grey^[[0;1;32;45m magenta^[[0;1;36;43m brown^[[0;1;5;37;41m blink^[[0;37;40m",
            "",
            "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1",
            "^[[0;1;32;40mLower ^[[0;1;37;40mhex^[[0;37;40m",
            "",
            "^[[0;1;37;40m    1^[[0;1;32;40m         2^[[0;1;31;40m           3000  ^[[0;1;36;40m^[[0;1;37;41mRed field^[[0;37;40m then ^[[0;1;33;46m cyan",
            "^[[0;1;37;40m    2^[[0;1;32;40m         0^[[0;1;31;40m              0  ^[[0;1;36;40m",
            "^[[0;1;37;40m    3^[[0;1;32;40m         1^[[0;1;31;40m       99999999  ^[[0;1;36;40mEnds broken @X1",
            "",
            "^[[0;36;44m<rule>^[[0;37;40m",
            "",
            "  ^[[0;1;36;40mTotal Directories:  ^[[0;1;35;40m         3",
            "  ^[[0;1;36;40mTotal Files:        ^[[0;1;33;40m         3",
            "  ^[[0;1;36;40mTotal MegaBytes:    ^[[0;1;34;40m        95",
            "",
        }, "^[[0m")},
        {"pipe", displayFile({
            "|CL",
            "Gone|CL|14|16Fg: |00|160|01|161|02|162|03|163|04|164|05|165|06|166|07|167|08|168|09|169|10|16A|11|16B|12|16C|13|16D|14|16E|15|16F|07|16",
            "|15|17Blue|14|18 green|15|20 red|00|23 grey|10|21 magenta|11|22 brown|15|20 blink|07|16",
            "",
            "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1",
            "|10|16Lower |15|16hex|07|16",
            "",
            "|15|16    1|10|16         2|12|16           3000  |11|16|15|20Red field|07|16 then |14|19 cyan",
            "|15|16    2|10|16         0|12|16              0  |11|16",
            "|15|16    3|10|16         1|12|16       99999999  |11|16Ends broken @X1",
            "",
            "|03|17<rule>|07|16",
            "",
            "  |11|16Total Directories:  |13|16         3",
            "  |11|16Total Files:        |14|16         3",
            "  |11|16Total MegaBytes:    |09|16        95",
            "",
        })},
        {"ctrl-a", displayFile({
            "^AL",
            "Gone^AL^AN^AH^AYFg: ^AN^AK0^AN^AB1^AN^AG2^AN^AC3^AN^AR4^AN^AM5^AN^AY6^AN^AW7^AN^AH^AK8^AN^AH^AB9^AN^AH^AGA^AN^AH^ACB^AN^AH^ARC^AN^AH^AMD^AN^AH^AYE^AN^AH^AWF^AN^AW",
            "^AN^AH^AW^A4Blue^AN^AH^AY^A2 green^AN^AH^AW^A1 red^AN^AK^A7 grey^AN^AH^AG^A5 magenta^AN^AH^AC^A3 brown^AN^AH^AI^AW^A1 blink^AN^AW",
            "",
            "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1",
            "^AN^AH^AGLower ^AN^AH^AWhex^AN^AW",
            "",
            "^AN^AH^AW    1^AN^AH^AG         2^AN^AH^AR           3000  ^AN^AH^AC^AN^AH^AW^A1Red field^AN^AW then ^AN^AH^AY^A6 cyan",
            "^AN^AH^AW    2^AN^AH^AG         0^AN^AH^AR              0  ^AN^AH^AC",
            "^AN^AH^AW    3^AN^AH^AG         1^AN^AH^AR       99999999  ^AN^AH^ACEnds broken @X1",
            "",
            "^AN^AC^A4<rule>^AN^AW",
            "",
            "  ^AN^AH^ACTotal Directories:  ^AN^AH^AM         3",
            "  ^AN^AH^ACTotal Files:        ^AN^AH^AY         3",
            "  ^AN^AH^ACTotal MegaBytes:    ^AN^AH^AB        95",
            "",
        })},
        {"ascii", displayFile({
            "",
            "GoneFg: 0123456789ABCDEF",
            "Blue green red grey magenta brown blink",
            "",
            "Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1",
            "Lower hex",
            "",
            "    1         2           3000  Red field then  cyan",
            "    2         0              0  ",
            "    3         1       99999999  Ends broken @X1",
            "",
            "<rule>",
            "",
            "  Total Directories:           3",
            "  Total Files:                 3",
            "  Total MegaBytes:            95",
            "",
        })},
        {"json", jsonFile({
            R"({"headers": ["GoneFg: 0123456789ABCDEF", "Blue green red grey magenta brown blink", "", )"
            R"("Plain | pipe, @x1F lower x, 50% @ home, @CL, broken @X1", "Lower hex"],)",
            R"( "directories": [)",
            R"(  {"number": 1, "listing": "one.lst", "description": "Red field then  cyan", )"
            R"("files": 2, "bytes": 3000, "style": "pcboard"},)",
            R"(  {"number": 2, "listing": "", "description": "", "files": 0, "bytes": 0, )"
            R"("style": "pcboard"},)",
            R"(  {"number": 3, "listing": "two.lst", "description": "Ends broken @X1", )"
            R"("files": 1, "bytes": 99999999, "style": "pcboard"})",
            R"( ],)",
            R"( "totals": {"directories": 3, "files": 3, "bytes": 100002999, "megabytes": 95}})",
        })},
    });
    // clang-format on
}

// ---------------------------------------------------------------------------
// Each dialect's file decoded into the screen a caller sees: 80 columns of
// cells, each a character and its colours in the PC's numbering.

struct Cell {
    unsigned char character = ' ';
    // Colour 7 on 0 is the PC's light grey on black. A cell that nobody wrote to is therefore
    // equal to a blank written in those colours. A background of 8 to 15 stands for a blinking
    // cell on the background 8 lower.
    int foreground = 7, background = 0;
    bool operator==(const Cell& other) const {
        return character == other.character && foreground == other.foreground &&
               background == other.background;
    }
};

// GoogleTest prints cells with this when a comparison fails: the character, then foreground and
// background as "'F' 14/0".
std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << "'" << cell.character << "' " << cell.foreground << "/" << cell.background;
}

struct Screen {
    std::vector<std::vector<Cell>> rows;  // as far down as anything was written
    // The cursor and the current colours last from one code to the next, so a decoder sets them
    // when it meets a code and just calls put for text. Rows come into being when a character is
    // put, not when the cursor moves; line ends at the bottom of a report therefore add no rows,
    // and a skipped row in between is filled with default cells.
    std::size_t row = 0, column = 0;
    int foreground = 7, background = 0;

    // A character at the cursor; the 80th of a row moves the cursor to the
    // next one, as on the PC's screen.
    void put(unsigned char character) {
        if (character == '\r') {
            // CR and LF are two separate moves, as on a terminal: CR goes to the first column and
            // LF goes down one row without touching the column.
            column = 0;
        } else if (character == '\n') {
            row += 1;
        } else {
            if (rows.size() <= row) rows.resize(row + 1, std::vector<Cell>(80));
            rows[row][column] = {character, foreground, background};
            if (++column == 80) column = 0, row += 1;
        }
    }
    // Clearing drops the cells but leaves the cursor and the colours alone. It is apart from
    // home() because ANSI has a sequence for each; the decoders of the other coded dialects call
    // both for one code.
    void clear() { rows.clear(); }
    void home() { row = column = 0; }
};

// A screen's lines as text, for messages.
std::string shown(const Screen& screen) {
    // The "|" closing each row marks the 80th column, so that blanks at the end can be seen in a
    // failure message.
    std::string text;
    for (const auto& row : screen.rows) {
        for (const Cell& cell : row) text += static_cast<char>(cell.character);
        text += "|\n";
    }
    return text;
}

// The sixteen digits stand twice in the string, upper case and then lower, and the remainder by 16
// makes them the same: "a" is at position 26, which gives 10. A zero byte is ruled out first
// because strchr would find the string's own terminator.
int hexValue(char c) {
    const char* digits = "0123456789ABCDEF0123456789abcdef";
    const char* at = c ? std::strchr(digits, c) : nullptr;
    return at ? static_cast<int>(at - digits) % 16 : -1;
}

// The pcboard report; with `codes` false, as a reader that shows the codes'
// text alone, the way a no-colour version reads.
Screen decodePcboard(const std::string& bytes, bool codes = true) {
    Screen screen;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // The first digit is the background and the second the foreground, so "@X1F" means 15 on
        // 1. Both digits must be there and be hexadecimal; otherwise the "@" falls through to the
        // last branch and the broken code is shown letter by letter.
        if (bytes.compare(i, 2, "@X") == 0 && i + 3 < bytes.size() && hexValue(bytes[i + 2]) >= 0 &&
            hexValue(bytes[i + 3]) >= 0) {
            if (codes) {
                screen.background = hexValue(bytes[i + 2]);
                screen.foreground = hexValue(bytes[i + 3]);
            }
            i += 3;
        } else if (bytes.compare(i, 5, "@CLS@") == 0) {
            // Without codes a clear screen does nothing at all, so "Gone@CLS@@X0EFg:" reads
            // "GoneFg:", just as the ASCII report has it.
            if (codes) screen.clear(), screen.home();
            i += 4;
        } else {
            screen.put(static_cast<unsigned char>(bytes[i]));
        }
    }
    return screen;
}

// ANSI numbers its colours red 1, blue 4, brown 3, cyan 6; the PC blue 1,
// red 4, cyan 3, brown 6.
const int kPcOfAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The colour set by an ANSI-ordered colour, bright and blink, and the
// attributes the Ctrl-A and SGR codes keep.
struct AnsiAttributes {
    // These are in ANSI's order and go through kPcOfAnsi on the way to the screen. "0;1;5;37;41"
    // leaves 7 bright and 1 blinking, which become foreground 15 and background 4 + 8 = 12, the
    // pair that "@XCF" sets.
    int foreground = 7, background = 0;
    bool bright = false, blink = false;
    void showOn(Screen& screen) const {
        screen.foreground = kPcOfAnsi[foreground] + (bright ? 8 : 0);
        screen.background = kPcOfAnsi[background] + (blink ? 8 : 0);
    }
};

Screen decodeAnsi(const std::string& bytes) {
    Screen screen;
    // Kept for the whole file, because a sequence changes just the attributes it names and the
    // rest carry over.
    AnsiAttributes sgr;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            screen.put(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        // A sequence ends at its first "m", "J" or "H"; these are the three kinds this reader
        // takes. What stands before must be "ESC [" and numbers parted by semicolons. Anything
        // else ends the decoding, since the end of an unknown sequence cannot be told.
        std::size_t end = bytes.find_first_of("mJH", i);
        if (bytes.compare(i, 2, "\x1b[") != 0 || end == std::string::npos) {
            ADD_FAILURE() << "not an escape sequence the report sends, at " << i;
            return screen;
        }
        std::vector<int> parameters;
        // Each round reads up to the next ";" or to the final letter, and the loop ends once it
        // has stepped past that letter. "ESC[0;1;33;40m" gives 0, 1, 33 and 40; an empty parameter
        // would read as 0.
        for (std::size_t at = i + 2; at <= end;) {
            std::size_t stop = bytes.find_first_of(";mJH", at);
            parameters.push_back(std::atoi(bytes.substr(at, stop - at).c_str()));
            at = stop + 1;
        }
        switch (bytes[end]) {
            case 'm':
                // The parameters work from left to right, so a leading 0 clears the bright and
                // blink attributes before the others set theirs. A 0 placed last would wipe them
                // out again.
                for (int parameter : parameters) {
                    if (parameter == 0)
                        sgr = AnsiAttributes{};
                    else if (parameter == 1)
                        sgr.bright = true;
                    else if (parameter == 5)
                        sgr.blink = true;
                    else if (parameter >= 30 && parameter <= 37)
                        sgr.foreground = parameter - 30;
                    else if (parameter >= 40 && parameter <= 47)
                        sgr.background = parameter - 40;
                    else
                        ADD_FAILURE() << "SGR " << parameter;
                }
                sgr.showOn(screen);
                break;
            case 'J':
                // Just the full clear "2J" and the move to "1;1H" are expected. The clear does not
                // move the cursor, so a report that left out the second sequence would show its
                // text in the wrong rows.
                EXPECT_EQ(parameters, std::vector<int>{2});
                screen.clear();
                break;
            case 'H':
                EXPECT_EQ(parameters, (std::vector<int>{1, 1}));
                screen.home();
                break;
        }
        // Stops on the final letter; the loop's own step then goes past it.
        i = end;
    }
    return screen;
}

// |00 to |15 the foreground, |16 to |23 the background, |CL a clear screen;
// any other "|" is text.
Screen decodePipe(const std::string& bytes) {
    Screen screen;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // A code is "|" and exactly two digits. In "|00|160" the codes are 00 and 16, and the last
        // 0 is the character to show. A "|" with a blank after it, as in "Plain | pipe", is plain
        // text.
        bool digits = i + 2 < bytes.size() &&
                      std::isdigit(static_cast<unsigned char>(bytes[i + 1])) &&
                      std::isdigit(static_cast<unsigned char>(bytes[i + 2]));
        if (bytes[i] == '|' && digits) {
            // 0 to 15 set the foreground, 16 to 23 the background less 16, so "|03|17" is 3 on 1,
            // the same as "@X13". There are just eight backgrounds, which is why blinking cannot
            // be carried over.
            int code = std::stoi(bytes.substr(i + 1, 2));
            if (code < 16)
                screen.foreground = code;
            else if (code < 24)
                screen.background = code - 16;
            else
                ADD_FAILURE() << "pipe code " << code;
            i += 2;
        } else if (bytes.compare(i, 3, "|CL") == 0) {
            screen.clear(), screen.home();
            i += 2;
        } else {
            screen.put(static_cast<unsigned char>(bytes[i]));
        }
    }
    return screen;
}

// Ctrl-A and N normal, H bright, I blink, a letter the foreground, a digit
// the background, L a clear screen.
Screen decodeCtrlA(const std::string& bytes) {
    Screen screen;
    AnsiAttributes attributes;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\001') {
            screen.put(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        // Takes the byte after Ctrl-A and moves past it. A Ctrl-A that ends the file gives a zero
        // byte, which matches no code and is reported as a failure.
        char code = i + 1 < bytes.size() ? bytes[++i] : '\0';
        // The letters stand in ANSI's order, so a letter's position is its ANSI number: "C" is 6,
        // which kPcOfAnsi turns into the PC's 3. The digits for the background are ANSI numbers as
        // well, so "4" becomes 1, blue.
        const char* letters = "KRGYBMCW";
        if (code == 'N')
            attributes = AnsiAttributes{};
        else if (code == 'H')
            attributes.bright = true;
        else if (code == 'I')
            attributes.blink = true;
        else if (code >= '0' && code <= '7')
            attributes.background = code - '0';
        else if (code && std::strchr(letters, code))
            attributes.foreground = std::strchr(letters, code) - letters;
        else if (code == 'L')
            screen.clear(), screen.home();
        else
            ADD_FAILURE() << "Ctrl-A " << code;
        // Applied after each code, so a character between two codes would already show the first.
        // After "L" the attributes are as they were, since a clear screen changes no colours.
        attributes.showOn(screen);
    }
    return screen;
}

// With no codes to read, each cell keeps 7 on 0, the same colours that decodePcboard leaves when
// told to ignore codes; that makes the two screens comparable.
Screen decodeAscii(const std::string& bytes) {
    Screen screen;
    for (char byte : bytes) screen.put(static_cast<unsigned char>(byte));
    return screen;
}

// The screen with the blink bit of every background dropped.
Screen withoutBlink(Screen screen) {
    for (auto& row : screen.rows) {
        // The eighth bit of the PC's background is blink: 12, blinking red, becomes 4. The screen
        // is passed by value, so the caller's own copy still blinks.
        for (Cell& cell : row) cell.background &= 7;
    }
    return screen;
}

// The HTML page read back by a strict reader of its own: text is UTF-8 of
// the glyphs of code page 437 and the character references the page writes
// for "<", ">", "&", '"' and "'", which may not stand raw; in the <pre>, the
// only element is <span class="fF bB"> (and "blink" for a background of 8 to
// F), one at a time. Anything else is a fault.
struct HtmlReader {
    // A reference, not a copy: the page has to outlive the reader. `at` is the one position that
    // all the methods read from and move on.
    const std::string& in;
    std::size_t at;
    std::string fault;

    int fail(const std::string& what) {
        // The first fault is kept, because those after it often just follow from it. The -1 lets a
        // method report a fault and return in one statement, and the callers stop as soon as
        // `fault` is not empty.
        if (fault.empty()) fault = what + " at byte " + std::to_string(at);
        return -1;
    }
    // The code page 437 byte whose glyph is this UTF-8 character; -1 when
    // none is.
    static int byteOfGlyph(const std::string& utf8) {
        // Built once, at the first call, by turning each byte from 1 to 255 into its glyph.
        // emplace keeps an entry that is already there, so if two bytes had one glyph, the lower
        // byte would win.
        static const std::map<std::string, int> bytes = [] {
            std::map<std::string, int> table;
            for (int code = 1; code < 256; ++code) {
                std::string glyph;
                appendGlyphUtf8(glyph, static_cast<unsigned char>(code));
                table.emplace(glyph, code);
            }
            return table;
        }();
        auto found = bytes.find(utf8);
        return found == bytes.end() ? -1 : found->second;
    }
    // The next character of text, a reference or a UTF-8 character, as the
    // byte it shows.
    int character() {
        // The caller must make sure that `at` is inside the page. The position moves on past a raw
        // character just when it has a glyph; on a fault it stays, which is why loops over this
        // method have to watch `fault`.
        unsigned char lead = static_cast<unsigned char>(in[at]);
        if (lead < 0x20 || lead == 0x7F) return fail("raw control character");
        if (std::strchr("<>\"'", lead)) return fail(std::string("raw ") + in[at]);
        if (lead == '&') {
            std::size_t end = in.find(';', at);
            // The limit on the length keeps a stray "&" from running on to a semicolon far away in
            // the page; such an "&" is reported as a fault here.
            if (end == std::string::npos || end - at > 10) return fail("unended reference");
            std::string name = in.substr(at + 1, end - at - 1), glyph;
            const std::map<std::string, char> named = {
                {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}};
            if (named.count(name)) {
                glyph = named.at(name);
            } else if (name.size() > 1 && name[0] == '#' &&
                       name.find_first_not_of("0123456789", 1) == std::string::npos) {
                // A numeric reference is taken in decimal form alone, so "&#39;" gives an
                // apostrophe while "&#x27;" is a fault.
                appendUtf8(glyph, static_cast<char32_t>(std::stoul(name.substr(1))));
            } else {
                return fail("reference &" + name + ";");
            }
            at = end + 1;
            int byte = byteOfGlyph(glyph);
            return byte >= 0 ? byte : fail("reference to no glyph: &" + name + ";");
        }
        // The lead byte tells how many bytes to look up. A stray continuation byte passes as the
        // start of two, but no glyph of the table begins that way, so the lookup turns it down.
        std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        int byte = byteOfGlyph(in.substr(at, length));
        if (byte < 0) return fail("a character that is no glyph of the code page");
        at += length;
        return byte;
    }
    // Text up to `end`, as code page 437 bytes.
    std::string text(std::size_t end) {
        std::string bytes;
        // The test of `fault` is needed for the loop to end: after a fault character() may leave
        // the position where it was.
        while (at < end && fault.empty()) {
            int byte = character();
            if (byte >= 0) bytes += static_cast<char>(byte);
        }
        return bytes;
    }
};

// The page's <pre> as the screen it shows. The line end just after "<pre>"
// is not part of the text, as a browser reads it.
Screen decodeHtml(const std::string& page) {
    Screen screen;
    // The line end is part of what is searched for, so a page whose "<pre>" is followed directly
    // by text counts as having none.
    HtmlReader reader{page, page.find("<pre>\n"), ""};
    std::size_t end = page.find("</pre>");
    if (reader.at == std::string::npos || end == std::string::npos || end < reader.at) {
        ADD_FAILURE() << "no <pre>";
        return screen;
    }
    reader.at += 6;
    bool inSpan = false;
    std::size_t lineLength = 0;  // a line of the page is a row of the screen
    while (reader.at < end && reader.fault.empty()) {
        char next = page[reader.at];
        if (next == '\n') {
            // After 80 characters the screen is on the next row already.
            if (lineLength > 80) reader.fail("a line wider than the screen");
            // A full row has already moved the cursor down by itself. A line end put after 80
            // characters would leave an empty row that the page does not have, so it is passed
            // over; an empty line of the page still moves down one.
            if (lineLength < 80) screen.put('\r'), screen.put('\n');
            lineLength = 0;
            reader.at += 1;
        } else if (next != '<') {
            int byte = reader.character();
            if (byte >= 0) screen.put(static_cast<unsigned char>(byte));
            lineLength += 1;
        } else if (page.compare(reader.at, 7, "</span>") == 0 && inSpan) {
            inSpan = false;
            // Outside a span the text has the page's plain colours, 7 on 0, so the end of a span
            // is also a change of colour.
            screen.foreground = 7, screen.background = 0;
            reader.at += 7;
        } else if (page.compare(reader.at, 13, "<span class=\"") == 0 && !inSpan) {
            // The class names may come in any order, but each kind at most once, and both a
            // foreground and a background must be there. "fF b4 blink" stands for 15 on 12, the
            // colours of "@XCF".
            std::size_t close = page.find("\">", reader.at);
            std::istringstream classes(page.substr(reader.at + 13, close - reader.at - 13));
            std::map<char, int> found;  // 'f', 'b' and 'i' (blink) to their values
            for (std::string name; classes >> name;) {
                int digit = name.size() == 2 ? hexValue(name[1]) : -1;
                // Letters must be upper case, so "fA" is taken and "fa" is a fault, because class
                // names are matched by case. For digits below 10 the question does not arise, and
                // the short-circuit also keeps name[1] from being read for names of other lengths.
                bool upper = digit < 10 || std::isupper(static_cast<unsigned char>(name[1]));
                if (name == "blink" && !found.count('i'))
                    found['i'] = 8;
                else if (name[0] == 'f' && digit >= 0 && upper && !found.count('f'))
                    found['f'] = digit;
                else if (name[0] == 'b' && digit >= 0 && digit < 8 && !found.count('b'))
                    found['b'] = digit;
                else
                    reader.fail("class " + name);
            }
            if (!found.count('f') || !found.count('b')) reader.fail("span without colours");
            screen.foreground = found['f'];
            // Looking up a missing 'i' in the map creates a 0, so a span without "blink" adds
            // nothing to its background.
            screen.background = found['b'] + found['i'];
            inSpan = true;
            reader.at = close + 2;
        } else {
            reader.fail("element " +
                        page.substr(reader.at, page.find('>', reader.at) - reader.at + 1));
        }
    }
    // An open span matters just when nothing went wrong before; after a fault the loop stopped
    // early and the span may well be closed further on.
    if (inSpan && reader.fault.empty()) reader.fail("unclosed span");
    EXPECT_EQ(reader.fault, "");
    return screen;
}

// The page's title as code page 437 bytes.
std::string titleOf(const std::string& page) {
    // Read with the same strict reader as the text of the page, so raw quotes or markup in the
    // title fail as well. The blanks that are left in the title are kept, which lets a test see
    // whether they were trimmed.
    std::size_t start = page.find("<title>"), end = page.find("</title>");
    if (start == std::string::npos || end == std::string::npos || end < start) {
        ADD_FAILURE() << "no <title>";
        return "";
    }
    HtmlReader reader{page, start + 7, ""};
    std::string title = reader.text(end);
    EXPECT_EQ(reader.fault, "");
    return title;
}

// Every dialect shows the pcboard report's screen: pipe codes have no blink,
// and the ASCII text has no codes at all; the web page shows the screen
// whole, blink and all.
void expectSameScreens(const std::map<std::string, std::string>& reports) {
    const std::string& pcboard = reports.at("pcboard");
    Screen expected = decodePcboard(pcboard);
    // Guards against an empty success: if the report were empty, every decoder could return an
    // empty screen and all of them would agree.
    ASSERT_GT(expected.rows.size(), 10u);
    struct {
        const char* dialect;
        Screen (*decode)(const std::string&);
        Screen expected;
    } cases[] = {
        // clang-format off
        {"ansi", decodeAnsi, expected},
        {"pipe", decodePipe, withoutBlink(expected)},
        {"ctrl-a", decodeCtrlA, expected},
        {"ascii", decodeAscii, decodePcboard(pcboard, false)},
        {"html", decodeHtml, expected},
        // clang-format on
    };
    // Each case pairs a dialect with its decoder and with the screen it can be held to. The
    // comparison covers characters and colours in each cell, while the message shows just the
    // characters.
    for (const auto& c : cases) {
        Screen screen = c.decode(reports.at(c.dialect));
        EXPECT_EQ(screen.rows, c.expected.rows) << c.dialect << " shows\n"
                                                << shown(screen) << "instead of\n"
                                                << shown(c.expected);
    }
}

TEST(Dialects, ExampleAreaShowsTheSameScreenInEach) { expectSameScreens(exampleReports()); }

// This configuration brings in what the example lacks: blinking, a clear screen in the middle of a
// line, lower-case digits and broken codes.
TEST(Dialects, ColourfulConfigurationShowsTheSameScreenInEach) {
    std::map<std::string, std::string> reports = colourfulReports();
    expectSameScreens(reports);
    // What the clear screen in the first header line leaves: the line from
    // the clear on, in its colours.
    Screen screen = decodePcboard(reports["pcboard"]);
    // The clear screen wiped "Gone" and sent the cursor home, so the first header line starts at
    // the top left with "Fg: ". The sixteen digits follow from column 4 to column 19, each in the
    // colour it names; the "0" is black on black.
    EXPECT_EQ(screen.rows[0][0], (Cell{'F', 14, 0}));
    EXPECT_EQ(screen.rows[0][4], (Cell{'0', 0, 0}));
    EXPECT_EQ(screen.rows[0][19], (Cell{'F', 15, 0}));
    // "Blue green red grey magenta brown" takes 33 columns, so the "n" of " blink" is in column
    // 37. Its background 12 is red, 4, with 8 added for blink.
    EXPECT_EQ(screen.rows[1][37], (Cell{'n', 15, 12})) << "blinking on red";
    EXPECT_EQ(screen.rows[4][0], (Cell{'L', 10, 0})) << "lower-case hexadecimal";
    // The text before the broken code is 52 characters long. The report closes the line with
    // "@X07", and the broken "@X1" just before it must not take any of that code's characters.
    EXPECT_EQ(screen.rows[3][52], (Cell{'@', 7, 0})) << "a broken code is text";
}

// ---------------------------------------------------------------------------
// The JSON report read back by a strict reader of its own: objects, arrays,
// strings of well-formed UTF-8 and integers, nothing else.

struct Json {
    // One type for each kind of value; `kind` tells which of the fields below was filled. Members
    // are a list in the order of the text, so a key that comes twice is kept twice, and the lookup
    // finds the first.
    enum Kind { object, array, string, integer } kind = integer;
    std::string text;
    std::int64_t number = 0;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> members;

    const Json& operator[](const std::string& key) const {
        for (const auto& member : members) {
            if (member.first == key) return member.second;
        }
        ADD_FAILURE() << "no member " << key;
        // A missing member counts as a failure but still gives an empty value, an integer 0 with
        // no text or items, so that a chain such as json["totals"]["bytes"] can go on without a
        // crash.
        static const Json none;
        return none;
    }
};

struct JsonReader {
    const std::string& in;
    std::size_t at = 0;
    std::string fault;

    // Returns false so that a method can report and leave in one step. The innermost method
    // reports first and the first fault is kept, so a general message such as "member expected"
    // does not cover up the exact one.
    bool fail(const std::string& what) {
        if (fault.empty()) fault = what + " at byte " + std::to_string(at);
        return false;
    }
    void skipBlanks() {
        while (at < in.size() && std::strchr(" \t\r\n", in[at]) && in[at]) at += 1;
    }
    bool take(char c) {
        // Blanks are skipped even when the character then does not match. That does no harm
        // between values, but inside a string the position must be moved by other means.
        skipBlanks();
        if (at < in.size() && in[at] == c) return ++at, true;
        return false;
    }
    // One UTF-8 character, checked to be well formed: no overlong form, no
    // surrogate, nothing past U+10FFFF.
    bool utf8Character(std::string& out) {
        unsigned char lead = static_cast<unsigned char>(in[at]);
        // 0x80 to 0xBF cannot begin a character, 0xC0 and 0xC1 could begin just overlong forms,
        // and from 0xF5 on the result would be past U+10FFFF; all of these get length 0 and are
        // refused.
        int length = lead < 0x80                   ? 1
                     : lead >= 0xC2 && lead < 0xE0 ? 2
                     : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5 ? 4
                                                   : 0;
        if (length == 0 || at + length > in.size()) return fail("bad UTF-8");
        // The shift leaves the bits of the lead byte that carry data: five for two bytes, four for
        // three, three for four. For "─", E2 94 80, this starts with 2, then gives 0x94 and at
        // last 0x2500.
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            unsigned char next = static_cast<unsigned char>(in[at + i]);
            if ((next & 0xC0) != 0x80) return fail("bad UTF-8");
            point = point << 6 | (next & 0x3F);
        }
        // The smallest code point that needs each length, indexed by the length. E0 80 80 would
        // come to 0, which is less than 0x800 and so an overlong form.
        const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) {
            return fail("bad UTF-8");
        }
        out.append(in, at, length);
        at += length;
        return true;
    }
    bool string(std::string& out) {
        // Blanks may stand before the opening quote. From there on the bytes are read one by one
        // without take(), so blanks inside the string are kept.
        if (!take('"')) return fail("string expected");
        while (at < in.size() && in[at] != '"') {
            unsigned char c = static_cast<unsigned char>(in[at]);
            if (c < 0x20) return fail("raw control character");
            if (c != '\\') {
                if (!utf8Character(out)) return false;
                continue;
            }
            char escaped = at + 1 < in.size() ? in[at + 1] : '\0';
            const char* plain = escaped ? std::strchr("\"\\/bfnrt", escaped) : nullptr;
            if (!plain) return fail("escape the report never needs");  // \u included
            // The two strings run in parallel: the place of the letter in the first is the place
            // of its character in the second. "n" is at position 5, and so is the line feed.
            out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            at += 2;
        }
        if (at >= in.size()) return fail("unended string");
        at += 1;
        return true;
    }
    // Reads one value of whatever kind and calls itself for the values inside it. `out` is filled
    // as the reading goes on, so after a fault it holds the part that was read.
    bool value(Json& out) {
        skipBlanks();
        if (at >= in.size()) return fail("value expected");
        if (take('{')) {
            out.kind = Json::object;
            if (take('}')) return true;
            // After a comma another member has to follow, so a trailing comma before the brace is
            // a fault. The array below is read in the same way.
            do {
                std::pair<std::string, Json> member;
                if (!string(member.first) || !take(':')) return fail("member expected");
                if (!value(member.second)) return false;
                out.members.push_back(std::move(member));
            } while (take(','));
            return take('}') || fail("} expected");
        }
        if (take('[')) {
            out.kind = Json::array;
            if (take(']')) return true;
            do {
                out.items.emplace_back();
                // The reference to the last item stays good during the call, because the inner
                // call adds to that item's own lists and not to this one.
                if (!value(out.items.back())) return false;
            } while (take(','));
            return take(']') || fail("] expected");
        }
        if (in[at] == '"') {
            out.kind = Json::string;
            return string(out.text);
        }
        // An integer: an optional minus, then 0 or digits not led by 0.
        std::size_t start = at;
        if (in[at] == '-') at += 1;
        std::size_t digits = at;
        while (at < in.size() && std::isdigit(static_cast<unsigned char>(in[at]))) at += 1;
        // Refuses a lone minus sign and leading zeros: "0" and "-0" are taken, "007" is not. stoll
        // throws if the number does not fit in 64 bits.
        if (at == digits || (in[digits] == '0' && at > digits + 1)) return fail("integer expected");
        if (at < in.size() && std::strchr(".eE", in[at]) && in[at]) return fail("not an integer");
        out.kind = Json::integer;
        out.number = std::stoll(in.substr(start, at - start));
        return true;
    }
};

Json parseJson(const std::string& text) {
    JsonReader reader{text, 0, ""};
    Json document;
    if (reader.value(document)) {
        reader.skipBlanks();
        // A document is one value; after it nothing but blanks may come, so a report written twice
        // over is caught here.
        if (reader.at != text.size()) reader.fail("text after the document");
    }
    EXPECT_EQ(reader.fault, "");
    return document;
}

// The figures of a pcboard report, read from its lines: per directory its
// number, files and bytes; then directories, files and megabytes.
struct ReportFigures {
    std::vector<std::array<std::int64_t, 3>> directories;
    std::array<std::int64_t, 3> totals{};
};

ReportFigures figuresOf(const std::string& pcboard) {
    ReportFigures figures;
    std::size_t total = 0;
    // Takes the lines that end in CR LF; anything after the last one is not looked at.
    for (std::size_t start = 0, end; (end = pcboard.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string raw = pcboard.substr(start, end - start), line = plainText(raw);
        long long number, files, bytes;
        // The heading "  Dir     Files" is in the colour "@X0F" too, but it has no numbers to read
        // and so is not taken for a directory. The figures are read from the text without its
        // codes, where blanks keep the three numbers apart.
        if (raw.rfind("@X0F", 0) == 0 &&
            std::sscanf(line.c_str(), "%lld %lld %lld", &number, &files, &bytes) == 3) {
            figures.directories.push_back({number, files, bytes});
        } else if (std::sscanf(line.c_str(), " Total %*[A-Za-z]: %lld", &number) == 1 &&
                   total < 3) {
            // The totals are told apart by their order, directories, files and megabytes, since
            // the word after "Total" is skipped and not kept. A fourth such line would be left
            // out.
            figures.totals[total++] = number;
        }
    }
    EXPECT_EQ(total, 3u);
    return figures;
}

void expectJsonFigures(const std::map<std::string, std::string>& reports) {
    ReportFigures figures = figuresOf(reports.at("pcboard"));
    Json json = parseJson(reports.at("json"));
    ASSERT_EQ(json.kind, Json::object);
    // Empty header lines count as well, so there must be five however many of them hold text.
    ASSERT_EQ(json["headers"].items.size(), 5u);
    const std::vector<Json>& directories = json["directories"].items;
    // Checked with ASSERT because the loop indexes both lists by the same number.
    ASSERT_EQ(directories.size(), figures.directories.size());
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        EXPECT_EQ(directories[i]["number"].number, figures.directories[i][0]);
        EXPECT_EQ(directories[i]["files"].number, figures.directories[i][1]);
        EXPECT_EQ(directories[i]["bytes"].number, figures.directories[i][2]);
        // The pcboard report gives its total in rounded megabytes alone, so the exact byte total
        // is added up from its directory lines. For the example area that is 920192 + 3884648 +
        // 127552 = 4932392.
        bytes += figures.directories[i][2];
    }
    const Json& totals = json["totals"];
    EXPECT_EQ(totals["directories"].number, figures.totals[0]);
    EXPECT_EQ(totals["files"].number, figures.totals[1]);
    EXPECT_EQ(totals["megabytes"].number, figures.totals[2]);
    EXPECT_EQ(totals["bytes"].number, bytes);
}

TEST(Dialects, JsonHoldsTheReportsFigures) {
    std::map<std::string, std::string> example = exampleReports();
    expectJsonFigures(example);
    EXPECT_EQ(parseJson(example["json"])["directories"].items.size(), 3u);
    std::map<std::string, std::string> colourful = colourfulReports();
    expectJsonFigures(colourful);
    Json json = parseJson(colourful["json"]);
    // "Gone" is still here although the screen loses it: the JSON text drops the codes but does
    // not carry out a clear screen.
    EXPECT_EQ(json["headers"].items[0].text, "GoneFg: 0123456789ABCDEF") << "codes dropped";
    EXPECT_EQ(json["directories"].items[1]["listing"].text, "") << "an empty entry line";
    EXPECT_EQ(json["totals"]["bytes"].number, 100002999);
}

// Every byte but the line ends and Ctrl-Z, in a header line and in
// descriptions: each becomes the character the console shows for it.
TEST(Dialects, JsonTextsInUnicode) {
    // CR and LF would end the line and Ctrl-Z the file, so they cannot be part of a text. The zero
    // byte is included, and so `low` holds 125 bytes and `high` 128.
    std::string low, high;
    for (int code = 0; code < 0x80; ++code) {
        if (code != '\r' && code != '\n' && code != 0x1A) low += static_cast<char>(code);
    }
    for (int code = 0x80; code < 0x100; ++code) high += static_cast<char>(code);
    TempFolder folder;
    // "back" and "slash" have a clear screen between them, which must vanish and leave one word.
    // The quotes and the backslash need escapes in JSON, and the Ctrl-A, ESC and 0x7F have glyphs
    // of their own.
    std::string header = "@X1F\"Quoted\" \\ back@CLS@slash \xC4\xC4 \x01\x1b[2J\x7F\xFF";
    writeFile(folder / "a.cfg",
              dosLines({header, "", "", "", "", entryLine("", low), entryLine("", high)}));
    Json json = parseJson(toolReport(folder.path, "a.cfg", "json"));
    // Written out as code points, so this check does not lean on appendGlyph as the two for the
    // descriptions do: byte 1 is a face, ESC an arrow to the left, 0x7F a house and 0xFF a
    // no-break space.
    EXPECT_EQ(json["headers"].items[0].text,
              "\"Quoted\" \\ backslash \u2500\u2500 \u263A\u2190[2J\u2302\u00A0");
    auto console = [](const std::string& bytes) {
        std::string glyphs;
        for (char byte : bytes) appendGlyph(glyphs, static_cast<unsigned char>(byte), true);
        return glyphs;
    };
    // Stops the test here if an entry was lost, for instance if one of the bytes had ended the
    // file early.
    ASSERT_EQ(json["directories"].items.size(), 2u);
    EXPECT_EQ(json["directories"].items[0]["description"].text, console(low));
    EXPECT_EQ(json["directories"].items[1]["description"].text, console(high));
}

// ---------------------------------------------------------------------------
// The web page: nothing from the configuration or a listing can make an
// element of it.

// A configuration out to break the page: markup, references, quotes and
// every byte from 1 to 31 and 127 but the line ends and Ctrl-Z, in header
// lines and in descriptions, one of them wider than the screen.
struct HostileArea {
    TempFolder folder;
    // Kept as a member because the test needs its length to find the last character: 28 control
    // characters and 0x7F make 29.
    std::string controls;
    HostileArea() {
        for (int code = 1; code < 0x20; ++code) {
            if (code != '\r' && code != '\n' && code != 0x1A) controls += static_cast<char>(code);
        }
        controls += '\x7F';
        std::string markup;
        // 200 characters of markup. With the 32 columns of figures before them the line takes 232
        // columns and so wraps over three rows of the screen, which puts page line breaks between
        // characters that need references.
        for (int i = 0; i < 40; ++i) markup += "<>&\"'";
        writeFile(folder / "hostile.lst", dosLines({listingLine("<B>.ZIP", "100", " <i>&amp;")}));
        // The first five lines are the headers. They try to end the <pre>, the title and the
        // style, to pass off references as the page's own, and to close a span and open another.
        // "@X9C" in an entry adds a blinking background, 8 + 1.
        writeFile(folder / "a.cfg",
                  dosLines({
                      "  <script>alert(1)</script> \"Tom's\" & Co  ",
                      "</pre><img src=x onerror=alert(1)>",
                      "&amp; &lt; &#60; &#x3C; <!-- --> <![CDATA[ ]]> </title></style>",
                      controls,
                      "@X4F</span><span class=\"f0 b0\">@X1E<pre>",
                      entryLine("hostile.lst", "<script>alert(1)</script>"),
                      entryLine("", "</pre><img src=x onerror=alert(1)>&amp;\"'"),
                      entryLine("", controls + "@X9Cblink"),
                      entryLine("", markup),
                  }));
    }
};

// Every tag in the page, in order.
std::vector<std::string> tagsOf(const std::string& page) {
    std::vector<std::string> tags;
    for (std::size_t at = 0; (at = page.find('<', at)) != std::string::npos; ++at) {
        // Cuts the tag at the first blank or ">", so attributes are left out: a span with any
        // classes reads "<span" and its end "</span".
        std::size_t end = page.find_first_of(" >", at);
        tags.push_back(page.substr(at, end - at));
    }
    return tags;
}

TEST(HtmlPage, HostileConfigurationStaysText) {
    HostileArea area;
    std::string pcboard = toolReport(area.folder.path, "a.cfg", "pcboard");
    std::string page = toolReport(area.folder.path, "a.cfg", "html");
    // The document's own elements, and spans in the <pre> alone.
    std::vector<std::string> tags, spans;
    // Splitting off the spans leaves a list that can be written down in full. Any element that
    // came from the configuration would turn up as an extra entry in it.
    for (const std::string& tag : tagsOf(page)) {
        (tag == "<span" || tag == "</span" ? spans : tags).push_back(tag);
    }
    EXPECT_EQ(tags,
              (std::vector<std::string>{"<!DOCTYPE", "<html", "<head", "<meta", "<meta", "<meta",
                                        "<title", "</title", "<style", "</style", "</head", "<body",
                                        "<pre", "</pre", "</body", "</html"}));
    EXPECT_GT(spans.size(), 20u);
    std::size_t pre = page.find("<pre>"), preEnd = page.find("</pre>");
    // Starting 5 bytes on leaves out "<pre>" itself. As many tags inside as there are spans in the
    // whole page means that no span stands outside the <pre>.
    EXPECT_EQ(tagsOf(page.substr(pre + 5, preEnd - pre - 5)).size(), spans.size());
    // The line feed is left out of the set because the page uses it to end its lines. The zero
    // byte is in the set: find_first_of goes by the string's length and does not stop at it.
    std::string controlsButLf(1, '\x7F');
    for (int code = 0; code < 0x20; ++code) {
        if (code != '\n') controlsButLf += static_cast<char>(code);
    }
    EXPECT_EQ(page.find_first_of(controlsButLf), std::string::npos) << "a raw control character";
    // Read back, the same characters in the same colours.
    Screen expected = decodePcboard(pcboard), screen = decodeHtml(page);
    // The hostile text must not just be harmless but be shown unchanged: each character in the
    // place and colour that the pcboard report gives it.
    EXPECT_EQ(screen.rows, expected.rows) << "the page shows\n"
                                          << shown(screen) << "instead of\n"
                                          << shown(expected);
    EXPECT_EQ(titleOf(page), "<script>alert(1)</script> \"Tom's\" & Co");
    ASSERT_GT(screen.rows.size(), 12u);
    // The line end after the opening clear screen leaves row 0 empty, so the fourth header line,
    // the one with the control characters, is in row 4. Its 29 characters reach from 1 in column 0
    // to 0x7F in column 28.
    EXPECT_EQ(screen.rows[4][0].character, 1);
    EXPECT_EQ(screen.rows[4][area.controls.size() - 1].character, 0x7F);
}

// The title is the first header line's text without its codes or the blanks
// around it, or the tool's name when nothing is left.
TEST(HtmlPage, TitleFromTheFirstHeaderLine) {
    // The second and third cases leave nothing once codes and blanks are gone, so the tool's name
    // steps in. A clear screen joins the text around it instead of dropping what came before, and
    // control characters in the middle are kept and come back as the same bytes.
    struct {
        std::string header, title;
    } cases[] = {
        {"@X0E             ZEL Online Services \xC4 File Areas@X07",
         "ZEL Online Services \xC4 File Areas"},
        {"", "zel_cnt"},
        {"@X0F   @X07  ", "zel_cnt"},
        {"Old@CLS@@X1FNew", "OldNew"},
        {"\x01 Tab\there", "\x01 Tab\there"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // Five header lines and no entries: a configuration without directories still gives a page
        // with a title.
        writeFile(folder / "a.cfg", dosLines({c.header, "two", "", "", ""}));
        EXPECT_EQ(titleOf(toolReport(folder.path, "a.cfg", "html")), c.title) << c.header;
    }
}

// A clear screen anywhere, a description's too, leaves only what follows it
// on the page.
TEST(HtmlPage, AClearScreenStartsThePageAfresh) {
    TempFolder folder;
    // The clear screen is in the first entry's description, so it wipes the headers and also the
    // figures that were already written on its own line. "New top" then starts in the first row.
    writeFile(folder / "a.cfg",
              dosLines({"Old header", "", "", "", "", entryLine("", "Gone@CLS@@X1ENew top"),
                        entryLine("", "Below")}));
    std::string page = toolReport(folder.path, "a.cfg", "html");
    Screen screen = decodeHtml(page);
    EXPECT_EQ(screen.rows, decodePcboard(toolReport(folder.path, "a.cfg", "pcboard")).rows);
    // Searched from the <pre> on, because the title further up rightly still says "Old header".
    std::string pre = page.substr(page.find("<pre>"));
    EXPECT_EQ(pre.find("Old header"), std::string::npos);
    EXPECT_EQ(pre.find("Gone"), std::string::npos);
    ASSERT_FALSE(screen.rows.empty());
    // "@X1E" is 14 on 1, and "N" is the first character after the clear screen.
    EXPECT_EQ(screen.rows[0][0], (Cell{'N', 14, 1}));
    EXPECT_EQ(titleOf(page), "Old header") << "the title is the first header line's still";
}

TEST(HtmlPage, TidyFindsNothingWrong) {
    // Without tidy the test is skipped, not failed, so the suite runs on machines that lack it.
    if (std::system("command -v tidy >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "tidy is not installed";
    }
    TempFolder folder;
    ColourfulArea colourful;
    HostileArea hostile;
    struct {
        const char* what;
        std::string page;
    } cases[] = {
        {"the example area", exampleHtml(folder.path)},
        {"the colourful configuration", toolReport(colourful.folder.path, "a.cfg", "html")},
        {"the hostile configuration", toolReport(hostile.folder.path, "a.cfg", "html")},
    };
    // The page and tidy's messages go to the same two file names each time and are overwritten, so
    // a failure has to be read from the messages below.
    for (const auto& c : cases) {
        writeFile(folder / "page.html", c.page);
        std::string command =
            "tidy -q -e '" + folder / "page.html" + "' >'" + folder / "tidy.txt" + "' 2>&1";
        // 0: neither errors nor warnings; 1: warnings; 2: errors.
        EXPECT_EQ(std::system(command.c_str()), 0) << c.what;
        // The messages must be empty as well as the exit status 0, so a remark that tidy does not
        // count as a warning also fails; comparing the text puts it in the test's output.
        EXPECT_EQ(readFile(folder / "tidy.txt"), "") << c.what;
    }
}

}  // namespace
}  // namespace zel
