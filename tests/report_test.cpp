// The report display file, checked byte for byte in every dialect; each
// dialect's file decoded back into the screen a caller sees, which must be
// the pcboard report's; the JSON report parsed back; and the pcboard and
// ANSI reports drawn by an ANSI art viewer, pixel for pixel the same.
#include "report/report.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <png.h>
#endif
#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>

#include "console/console.h"
#include "report/coded_text.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::listingLine;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

const std::string kRule(66, '\xC4');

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
            writeDirectory(r, c.number, {"x.lst", c.description}, c.tally);
        });
        EXPECT_EQ(bytes, c.line) << c.description;
    }
}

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
            CodedPiece piece = firstPiece(rest);
            ASSERT_FALSE(piece.bytes.empty());
            char code[8];
            std::snprintf(code, sizeof code, "X%02X", piece.colour);
            if (piece.kind == CodedPiece::text) text += piece.bytes;
            pieces.push_back(piece.kind == CodedPiece::text ? "'" + std::string(piece.bytes)
                             : piece.kind == CodedPiece::clearScreen ? std::string("CLS")
                                                                     : std::string(code));
            rest.remove_prefix(piece.bytes.size());
        }
        EXPECT_EQ(pieces, c.pieces) << c.coded;
        EXPECT_EQ(plainText(c.coded), text) << c.coded;
    }
}

// ---------------------------------------------------------------------------
// The dialects, run on the tool

const char* const kDialects[] = {"pcboard", "ansi", "pipe", "ctrl-a", "ascii", "json"};

std::string blanks(std::size_t count) { return std::string(count, ' '); }

std::string entryLine(const std::string& path, const std::string& description) {
    return path + blanks(32 - path.size()) + description;
}

// A configuration whose header lines and descriptions carry every
// foreground, several backgrounds (one of them blinking), a clear screen
// that wipes what came before it, lower-case hexadecimal, and "@X1" broken
// at the end of a header line and of a description; with text that only
// looks like a code.
struct ColourfulArea {
    TempFolder folder;
    ColourfulArea() {
        writeFile(folder / "one.lst", dosLines({listingLine("ONE.ZIP", "1000", " 01-01-94  x"),
                                                listingLine("TWO.ZIP", "$7D0", " 01-01-94  y")}));
        writeFile(folder / "two.lst", dosLines({listingLine("BIG.ISO", "99999999")}));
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

std::string toolReport(const std::string& folder, const std::string& config,
                       const std::string& dialect) {
    ToolRun run = runTool({"--format=" + dialect, config, "report." + dialect}, folder);
    EXPECT_EQ(run.status, 0) << dialect << run.out << run.err;
    EXPECT_EQ(run.out + run.err, "") << dialect;
    return readFile(folder + "/report." + dialect);
}

std::map<std::string, std::string> exampleReports() {
    TempFolder out;
    std::map<std::string, std::string> reports;
    for (const char* dialect : kDialects) {
        ToolRun run =
            runTool({"--format", dialect, "examples/zel_cnt.cfg", out / dialect}, ZEL_SOURCE_DIR);
        EXPECT_EQ(run.status, 0) << dialect << run.out << run.err;
        reports[dialect] = readFile(out / dialect);
    }
    return reports;
}

std::map<std::string, std::string> colourfulReports() {
    ColourfulArea area;
    std::map<std::string, std::string> reports;
    for (const char* dialect : kDialects) {
        reports[dialect] = toolReport(area.folder.path, "a.cfg", dialect);
    }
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
            at += byte.size();
        }
    }
    return bytes;
}

// A JSON report: the lines, each followed by a line feed; "<rule>" stands
// for 66 box-drawing characters.
std::string jsonFile(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    std::string rule;
    for (int i = 0; i < 66; ++i) rule += "─";
    for (std::size_t at; (at = text.find("<rule>")) != std::string::npos;)
        text.replace(at, 6, rule);
    return text;
}

void expectWholeBytes(const std::map<std::string, std::string>& reports,
                      const std::map<std::string, std::string>& expected) {
    for (const char* dialect : kDialects) {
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
    int foreground = 7, background = 0;
    bool operator==(const Cell& other) const {
        return character == other.character && foreground == other.foreground &&
               background == other.background;
    }
};

std::ostream& operator<<(std::ostream& out, const Cell& cell) {
    return out << "'" << cell.character << "' " << cell.foreground << "/" << cell.background;
}

struct Screen {
    std::vector<std::vector<Cell>> rows;  // as far down as anything was written
    std::size_t row = 0, column = 0;
    int foreground = 7, background = 0;

    // A character at the cursor; the 80th of a row moves the cursor to the
    // next one, as on the PC's screen.
    void put(unsigned char character) {
        if (character == '\r') {
            column = 0;
        } else if (character == '\n') {
            row += 1;
        } else {
            if (rows.size() <= row) rows.resize(row + 1, std::vector<Cell>(80));
            rows[row][column] = {character, foreground, background};
            if (++column == 80) column = 0, row += 1;
        }
    }
    void clear() { rows.clear(); }
    void home() { row = column = 0; }
};

// A screen's lines as text, for messages.
std::string shown(const Screen& screen) {
    std::string text;
    for (const auto& row : screen.rows) {
        for (const Cell& cell : row) text += static_cast<char>(cell.character);
        text += "|\n";
    }
    return text;
}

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
        if (bytes.compare(i, 2, "@X") == 0 && i + 3 < bytes.size() && hexValue(bytes[i + 2]) >= 0 &&
            hexValue(bytes[i + 3]) >= 0) {
            if (codes) {
                screen.background = hexValue(bytes[i + 2]);
                screen.foreground = hexValue(bytes[i + 3]);
            }
            i += 3;
        } else if (bytes.compare(i, 5, "@CLS@") == 0) {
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
    int foreground = 7, background = 0;
    bool bright = false, blink = false;
    void showOn(Screen& screen) const {
        screen.foreground = kPcOfAnsi[foreground] + (bright ? 8 : 0);
        screen.background = kPcOfAnsi[background] + (blink ? 8 : 0);
    }
};

Screen decodeAnsi(const std::string& bytes) {
    Screen screen;
    AnsiAttributes sgr;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\x1b') {
            screen.put(static_cast<unsigned char>(bytes[i]));
            continue;
        }
        std::size_t end = bytes.find_first_of("mJH", i);
        if (bytes.compare(i, 2, "\x1b[") != 0 || end == std::string::npos) {
            ADD_FAILURE() << "not an escape sequence the report sends, at " << i;
            return screen;
        }
        std::vector<int> parameters;
        for (std::size_t at = i + 2; at <= end;) {
            std::size_t stop = bytes.find_first_of(";mJH", at);
            parameters.push_back(std::atoi(bytes.substr(at, stop - at).c_str()));
            at = stop + 1;
        }
        switch (bytes[end]) {
            case 'm':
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
                EXPECT_EQ(parameters, std::vector<int>{2});
                screen.clear();
                break;
            case 'H':
                EXPECT_EQ(parameters, (std::vector<int>{1, 1}));
                screen.home();
                break;
        }
        i = end;
    }
    return screen;
}

// |00 to |15 the foreground, |16 to |23 the background, |CL a clear screen;
// any other "|" is text.
Screen decodePipe(const std::string& bytes) {
    Screen screen;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bool digits = i + 2 < bytes.size() &&
                      std::isdigit(static_cast<unsigned char>(bytes[i + 1])) &&
                      std::isdigit(static_cast<unsigned char>(bytes[i + 2]));
        if (bytes[i] == '|' && digits) {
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
        char code = i + 1 < bytes.size() ? bytes[++i] : '\0';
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
        attributes.showOn(screen);
    }
    return screen;
}

Screen decodeAscii(const std::string& bytes) {
    Screen screen;
    for (char byte : bytes) screen.put(static_cast<unsigned char>(byte));
    return screen;
}

// The screen with the blink bit of every background dropped.
Screen withoutBlink(Screen screen) {
    for (auto& row : screen.rows) {
        for (Cell& cell : row) cell.background &= 7;
    }
    return screen;
}

// Every dialect shows the pcboard report's screen: pipe codes have no blink,
// and the ASCII text has no codes at all.
void expectSameScreens(const std::map<std::string, std::string>& reports) {
    const std::string& pcboard = reports.at("pcboard");
    Screen expected = decodePcboard(pcboard);
    ASSERT_GT(expected.rows.size(), 10u);
    struct {
        const char* dialect;
        Screen (*decode)(const std::string&);
        Screen expected;
    } cases[] = {
        {"ansi", decodeAnsi, expected},
        {"pipe", decodePipe, withoutBlink(expected)},
        {"ctrl-a", decodeCtrlA, expected},
        {"ascii", decodeAscii, decodePcboard(pcboard, false)},
    };
    for (const auto& c : cases) {
        Screen screen = c.decode(reports.at(c.dialect));
        EXPECT_EQ(screen.rows, c.expected.rows) << c.dialect << " shows\n"
                                                << shown(screen) << "instead of\n"
                                                << shown(c.expected);
    }
}

TEST(Dialects, ExampleAreaShowsTheSameScreenInEach) { expectSameScreens(exampleReports()); }

TEST(Dialects, ColourfulConfigurationShowsTheSameScreenInEach) {
    std::map<std::string, std::string> reports = colourfulReports();
    expectSameScreens(reports);
    // What the clear screen in the first header line leaves: the line from
    // the clear on, in its colours.
    Screen screen = decodePcboard(reports["pcboard"]);
    EXPECT_EQ(screen.rows[0][0], (Cell{'F', 14, 0}));
    EXPECT_EQ(screen.rows[0][4], (Cell{'0', 0, 0}));
    EXPECT_EQ(screen.rows[0][19], (Cell{'F', 15, 0}));
    EXPECT_EQ(screen.rows[1][37], (Cell{'n', 15, 12})) << "blinking on red";
    EXPECT_EQ(screen.rows[4][0], (Cell{'L', 10, 0})) << "lower-case hexadecimal";
    EXPECT_EQ(screen.rows[3][52], (Cell{'@', 7, 0})) << "a broken code is text";
}

// ---------------------------------------------------------------------------
// The JSON report read back by a strict reader of its own: objects, arrays,
// strings of well-formed UTF-8 and integers, nothing else.

struct Json {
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
        static const Json none;
        return none;
    }
};

struct JsonReader {
    const std::string& in;
    std::size_t at = 0;
    std::string fault;

    bool fail(const std::string& what) {
        if (fault.empty()) fault = what + " at byte " + std::to_string(at);
        return false;
    }
    void skipBlanks() {
        while (at < in.size() && std::strchr(" \t\r\n", in[at]) && in[at]) at += 1;
    }
    bool take(char c) {
        skipBlanks();
        if (at < in.size() && in[at] == c) return ++at, true;
        return false;
    }
    // One UTF-8 character, checked to be well formed: no overlong form, no
    // surrogate, nothing past U+10FFFF.
    bool utf8Character(std::string& out) {
        unsigned char lead = static_cast<unsigned char>(in[at]);
        int length = lead < 0x80                   ? 1
                     : lead >= 0xC2 && lead < 0xE0 ? 2
                     : lead >= 0xE0 && lead < 0xF0 ? 3
                     : lead >= 0xF0 && lead < 0xF5 ? 4
                                                   : 0;
        if (length == 0 || at + length > in.size()) return fail("bad UTF-8");
        std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int i = 1; i < length; ++i) {
            unsigned char next = static_cast<unsigned char>(in[at + i]);
            if ((next & 0xC0) != 0x80) return fail("bad UTF-8");
            point = point << 6 | (next & 0x3F);
        }
        const std::uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || (point >= 0xD800 && point < 0xE000) || point > 0x10FFFF) {
            return fail("bad UTF-8");
        }
        out.append(in, at, length);
        at += length;
        return true;
    }
    bool string(std::string& out) {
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
            out += "\"\\/\b\f\n\r\t"[plain - "\"\\/bfnrt"];
            at += 2;
        }
        if (at >= in.size()) return fail("unended string");
        at += 1;
        return true;
    }
    bool value(Json& out) {
        skipBlanks();
        if (at >= in.size()) return fail("value expected");
        if (take('{')) {
            out.kind = Json::object;
            if (take('}')) return true;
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
    for (std::size_t start = 0, end; (end = pcboard.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        std::string raw = pcboard.substr(start, end - start), line = plainText(raw);
        long long number, files, bytes;
        if (raw.rfind("@X0F", 0) == 0 &&
            std::sscanf(line.c_str(), "%lld %lld %lld", &number, &files, &bytes) == 3) {
            figures.directories.push_back({number, files, bytes});
        } else if (std::sscanf(line.c_str(), " Total %*[A-Za-z]: %lld", &number) == 1 &&
                   total < 3) {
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
    ASSERT_EQ(json["headers"].items.size(), 5u);
    const std::vector<Json>& directories = json["directories"].items;
    ASSERT_EQ(directories.size(), figures.directories.size());
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < directories.size(); ++i) {
        EXPECT_EQ(directories[i]["number"].number, figures.directories[i][0]);
        EXPECT_EQ(directories[i]["files"].number, figures.directories[i][1]);
        EXPECT_EQ(directories[i]["bytes"].number, figures.directories[i][2]);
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
    EXPECT_EQ(json["headers"].items[0].text, "GoneFg: 0123456789ABCDEF") << "codes dropped";
    EXPECT_EQ(json["directories"].items[1]["listing"].text, "") << "an empty entry line";
    EXPECT_EQ(json["totals"]["bytes"].number, 100002999);
}

// Every byte but the line ends and Ctrl-Z, in a header line and in
// descriptions: each becomes the character the console shows for it.
TEST(Dialects, JsonTextsInUnicode) {
    std::string low, high;
    for (int code = 0; code < 0x80; ++code) {
        if (code != '\r' && code != '\n' && code != 0x1A) low += static_cast<char>(code);
    }
    for (int code = 0x80; code < 0x100; ++code) high += static_cast<char>(code);
    TempFolder folder;
    std::string header = "@X1F\"Quoted\" \\ back@CLS@slash \xC4\xC4 \x01\x1b[2J\x7F\xFF";
    writeFile(folder / "a.cfg",
              dosLines({header, "", "", "", "", entryLine("", low), entryLine("", high)}));
    Json json = parseJson(toolReport(folder.path, "a.cfg", "json"));
    EXPECT_EQ(json["headers"].items[0].text,
              "\"Quoted\" \\ backslash \u2500\u2500 \u263A\u2190[2J\u2302\u00A0");
    auto console = [](const std::string& bytes) {
        std::string glyphs;
        for (char byte : bytes) appendGlyph(glyphs, static_cast<unsigned char>(byte), true);
        return glyphs;
    };
    ASSERT_EQ(json["directories"].items.size(), 2u);
    EXPECT_EQ(json["directories"].items[0]["description"].text, console(low));
    EXPECT_EQ(json["directories"].items[1]["description"].text, console(high));
}

#ifndef _WIN32
// (ansilove and libpng are not there for the Windows build.)
// ---------------------------------------------------------------------------
// The pcboard and ANSI reports as an ANSI art viewer draws them (ansilove,
// when it is installed): the same picture, pixel for pixel.

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;  // RGBA, row by row
};

Picture readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

// `options` as ansilove takes them: "-t pcb", "-t ans".
Picture drawn(const std::string& file, const std::string& options) {
    std::string command = "ansilove -q " + options + " -o '" + file + ".png' '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readPng(file + ".png");
}

// All sixteen foregrounds on each of these backgrounds: a letter and a half
// block, so that both colours show. ansilove's PCBoard reader takes only
// upper-case hexadecimal.
std::string allColours(int firstBackground) {
    std::vector<std::string> lines = {"@X0FAll the colours", "", "", "", ""};
    for (int background = firstBackground; background < firstBackground + 8; ++background) {
        std::string description;
        for (int foreground = 0; foreground < 16; ++foreground) {
            char code[8];
            std::snprintf(code, sizeof code, "@X%X%X", background, foreground);
            description += code + std::string("A\xDD");
        }
        lines.push_back(entryLine("", description));
    }
    return dosLines(lines);
}

TEST(Dialects, AnsiLooksLikePcboardInAnAnsiArtViewer) {
    if (std::system("command -v ansilove >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ansilove is not installed";
    }
    TempFolder folder;
    writeFile(folder / "dim.cfg", allColours(0));
    writeFile(folder / "blinking.cfg", allColours(8));
    // ansilove's PCBoard reader shows a background of 8 to F as a bright
    // one; its ANSI reader does so for the blink attribute with -i.
    struct {
        const char* what;
        std::string folder, config, ansiOptions;
    } cases[] = {
        {"the example area", ZEL_SOURCE_DIR, "examples/zel_cnt.cfg", "-t ans"},
        {"backgrounds 0 to 7", folder.path, "dim.cfg", "-t ans"},
        {"backgrounds 8 to F", folder.path, "blinking.cfg", "-t ans -i"},
    };
    for (const auto& c : cases) {
        std::string out = folder / c.config.substr(c.config.rfind('/') + 1);
        for (const char* dialect : {"pcboard", "ansi"}) {
            ToolRun run = runTool({"--format", dialect, c.config, out + "." + dialect}, c.folder);
            ASSERT_EQ(run.status, 0) << run.err;
        }
        Picture pcboard = drawn(out + ".pcboard", "-t pcb");
        Picture ansi = drawn(out + ".ansi", c.ansiOptions);
        EXPECT_GE(pcboard.height, 16u * 15) << c.what << ": fifteen rows or more";
        ASSERT_EQ(pcboard.width, ansi.width) << c.what;
        ASSERT_EQ(pcboard.height, ansi.height) << c.what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pcboard.pixels.size(); i += 4) {
            differing += std::memcmp(&pcboard.pixels[i], &ansi.pixels[i], 4) != 0;
        }
        EXPECT_EQ(differing, 0u) << c.what << ": pixels that differ";
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < ansi.pixels.size(); i += 4) {
            std::uint32_t rgba;
            std::memcpy(&rgba, &ansi.pixels[i], 4);
            colours.insert(rgba);
        }
        EXPECT_GE(colours.size(), c.config == "dim.cfg" ? 16u : 6u) << c.what;
    }
}

#endif

}  // namespace
}  // namespace zel
