// The configuration's header and entry lines, the size field, the listing
// line rules of each listing style, and real listing files from public BBS
// archives. (What only POSIX systems can show is in tally_posix_test.cpp.)
#include "tally/tally.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <fstream>
#include <regex>

#include "reference_lines.h"
#include "run/findings.h"
#include "tally/listing_lines.h"
#include "tally_support.h"
#include "test_support.h"
#include "textio/file_services.h"

namespace zel {
namespace {

using test::dosLines;
using test::expectDosPathsFound;
using test::TempFolder;
using test::writeFile;
using test::writeSelfNamingFiles;

using test::listingLine;

// Checks the reading of configurations and listings from the smallest piece up: header and entry
// lines, a single size field, a single listing line, then whole files through scanListing in each
// style. Tables of cases are written to a temporary folder and the returned tally is compared;
// random listings are compared with a separate reference reading instead. Line cases are also
// rotated through a group of four, because a line must count the same whatever stands beside it.
// Tests that replace the global fileServices or change the working folder must restore them, since
// later tests in the same process use both.
TEST(HeaderLines, FiveLinesMissingOnesEmpty) {
    TempFolder folder;
    struct {
        std::string bytes;
        HeaderLines headers;
        // Whether anything is left once the five header lines are taken. A file of exactly five
        // lines must already be at its end, and a shorter one too.
        bool entriesFollow;
    } cases[] = {
        {dosLines({"one", "two", "three"}), {"one", "two", "three", "", ""}, false},
        {dosLines({"1", "2", "3", "4", "5"}), {"1", "2", "3", "4", "5"}, false},
        {dosLines({"@X0E1", "", "3", "4", "5", "entry"}), {"@X0E1", "", "3", "4", "5"}, true},
        {"", {"", "", "", "", ""}, false},
    };
    for (const auto& c : cases) {
        writeFile(folder / "cfg", c.bytes);
        TextLineReader config;
        openText(config, folder / "cfg", FailurePoint::openConfig, FailurePoint::readConfig,
                 "configuration");
        // The order matters: reading the headers moves the reader past them, and only then does
        // atEnd tell whether an entry follows.
        EXPECT_EQ(readHeaderLines(config), c.headers) << c.bytes;
        EXPECT_EQ(!atEnd(config), c.entriesFollow) << c.bytes;
    }
}

// Columns 1 to 31 are the path, with its trailing blanks dropped, column 32 is skipped and the
// description starts at column 33 with its blanks kept. So
// "areas/very/long/path/to/the/listing.lst" gives the path "areas/very/long/path/to/the/lis",
// loses the "t" in column 32 and leaves "ing.lst" as the description.
TEST(CutEntry, ByColumnAlone) {
    // 14 characters of path and 18 blanks fill columns 1 to 32, so the description starts at
    // column 33. The case hands over only the first 255 characters, which leaves 255 - 32 = 223 of
    // the 268 letters.
    const std::string long300 = "areas/util.lst" + std::string(18, ' ') + std::string(268, 'd');
    struct {
        const char* what;
        std::string line;
        std::string path, description;
    } cases[] = {
        {"a bare name", "UTIL.LST", "UTIL.LST", ""},
        {"a name of nine characters", "ABCDE.LST", "ABCDE.LST", ""},
        {"path then description at column 33", "util.lst" + std::string(24, ' ') + "Utilities",
         "util.lst", "Utilities"},
        {"description at column 34 keeps its blank",
         "util.lst" + std::string(25, ' ') + "Utilities", "util.lst", " Utilities"},
        {"description keeps trailing blanks", "u.lst" + std::string(27, ' ') + "Games  ", "u.lst",
         "Games  "},
        {"a line of 32 characters has no description", "u.lst" + std::string(27, ' '), "u.lst", ""},
        {"a path longer than 31 characters runs into the description",
         "areas/very/long/path/to/the/listing.lst", "areas/very/long/path/to/the/lis", "ing.lst"},
        {"column 32 is not looked at", std::string(31, 'p') + "XDesc", std::string(31, 'p'),
         "Desc"},
        {"an all-blank line", std::string(40, ' '), "", std::string(8, ' ')},
        {"an empty line", "", "", ""},
        {"a 300-character line: description is columns 33 to 255", long300.substr(0, 255),
         "areas/util.lst", std::string(223, 'd')},
    };
    for (const auto& c : cases) {
        DirectoryEntry entry = cutEntry(c.line);
        EXPECT_EQ(entry.listingPath, c.path) << c.what;
        EXPECT_EQ(entry.description, c.description) << c.what;
    }
}

// After leading blanks a field may have one sign, then one "$", and must then be digits up to its
// very last character; anything else gives 0, not the part read so far. So "     123" is 123 but
// "123     " is 0, "   -$100" is -256, and "  12 345" is 0 rather than 12 or 345.
TEST(ParseSize, ReadsDecimalAndHexadecimalFields) {
    struct {
        const char* field;
        std::int32_t value;
    } cases[] = {
        {"     123", 123},
        {"123     ", 0},
        {"12345678", 12345678},
        {"     $1F", 31},
        {"    $1f", 31},
        {"    -512", -512},
        {"    +512", 512},
        {"   -$100", -256},
        {"$FFFFFFF", 268435455},
        {"", 0},
        {"        ", 0},
        {"       -", 0},
        {"       $", 0},
        {"      -$", 0},
        {"  12 345", 0},
        {"  12,345", 0},
        {"   $1G", 0},
        {"     1A", 0},
        {"\t    123", 0},
        {"  - 12", 0},
        {"--12", 0},
        {"99999999", 99999999},
        {"0", 0},
        {"00000042", 42},
        {"$", 0},
        {"1", 1},
        {"   12/3", 0},
        {"        ", 0},
        {"       7", 7},
        {"7       ", 0},
        {" 1 2 3 4", 0},
        {"0000000A", 0},
        {"   \xB9\xB9\xB9\xB9", 0},
        {"1234567:", 0},
        {"/1234567", 0},
        {"   0 123", 0},
        {" \x80\x80\x80"
         "1234",
         0},
        {"       \xA0", 0},
        {"\x10\x10\x10\x10"
         "1234",
         0},
    };
    // Each field in a listing, among plain file lines and continuation lines
    // and in every place of a group of four: the scan reads lines in groups,
    // and a field must add the same whatever its neighbours.
    TempFolder folder;
    for (const auto& c : cases) {
        std::string field = c.field;
        // A shorter field would pull the date into columns 14 to 21 and test something else; such
        // fields are checked by parseSize alone further down.
        if (field.size() != 8) continue;
        for (std::size_t place = 0; place < 4; ++place) {
            // Two plain files, and a continuation whose columns 14 to 21 hold digits.
            std::vector<std::string> group = {
                "FILENAME.ZIP " + field + " 01-01-95  y", listingLine("PLAIN.ZIP", "1", " x"),
                " " + listingLine("CONTINUED", "9999", " not a file").substr(1),
                listingLine("PLAIN.ZIP", "1", " x")};
            // Rotating left by place puts the tested line first for 0, last for 1, third for 2 and
            // second for 3, so the four rounds cover each position.
            std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(place),
                        group.end());
            // A fifth line, so the listing does not end exactly with a group of four.
            group.push_back(std::string(31, ' ') + "| a continuation");
            writeFile(folder / "sizes.lst", dosLines(group));
            ListingScanner reader;
            DirectoryTally scanned = scanListing(reader, writtenEntry(folder / "sizes.lst", ""));
            // The tested line counts as a file even when its field is worthless; with the two
            // plain lines that makes 3. The indented line must add neither a file nor its 9999
            // bytes.
            EXPECT_EQ(scanned.fileCount, 3) << "'" << c.field << "' in place " << place;
            // The 2 is one byte from each plain line. A signed field takes away from it: "
            // -512" leaves a total of -510.
            EXPECT_EQ(scanned.byteTotal, 2 + c.value) << "'" << c.field << "' in place " << place;
        }
    }

    for (const auto& c : cases) {
        EXPECT_EQ(parseSize(c.field), c.value) << "'" << c.field << "'";
        // In a file line the field of columns 14 to 21 must read the same.
        std::string field = c.field;
        if (field.size() != 8) continue;
        DirectoryTally tally;
        // The name and its blank fill columns 1 to 13, which puts the field exactly in columns 14
        // to 21.
        countPcboardLine(tally, "FILENAME.ZIP " + field + " 01-01-95  description");
        EXPECT_EQ(tally.byteTotal, c.value) << "in a file line: '" << c.field << "'";
    }
}

TEST(TallyLine, ContinuationAndFileLines) {
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes;
    } cases[] = {
        {"size right-justified", "PKZ204G.EXE       123 02-01-93  PKZIP", 1, 123},
        {"size left-aligned", "PKZ204G.EXE  123      02-01-93", 1, 0},
        {"a bare name of 12 characters", "NETHACK3.ZIP", 1, 0},
        {"a name and a short size field", "FILE.ZIP       42", 1, 42},
        {"a title in column 1", "Utilities for DOS and OS/2", 1, 0},
        {"a rule of dashes", std::string(60, '-'), 1, 0},
        {"nine digits: only columns 14 to 21 are read", "BIG.ZIP      123456789 01-01-95", 1,
         12345678},
        {"hexadecimal size", "TDE32.ZIP      $3A2F0 03-03-94", 1, 238320},
        {"a continuation line", "                               | more text", 0, 0},
        {"a continuation of one blank", " ", 0, 0},
        {"a tab in column 1 makes a file line", "\t     123 x", 1, 0},
        {"an empty line is not a file line", "", 0, 0},
    };
    for (const auto& c : cases) {
        DirectoryTally tally;
        countPcboardLine(tally, c.line);
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
    }
}

// The first case adds 100, $10 = 16 and nothing for the bare C.ZIP: 3 files and 116 bytes, with
// the continuation and the empty line left out. A Ctrl-Z ends the listing even though whole lines
// follow it, so B.ZIP and its 200 bytes must not show.
TEST(ScanListing, CountsAWholeListing) {
    TempFolder folder;
    struct {
        const char* what;
        std::string bytes;
        std::int64_t files, bytesTotal;
    } cases[] = {
        {"files and continuations",
         dosLines({listingLine("A.ZIP", "100", " 01-01-90 first"),
                   "                               | more",
                   listingLine("B.ZIP", "$10", " 01-01-90 second"), "", "C.ZIP"}),
         3, 116},
        {"only continuation lines", dosLines({"  one", "  two"}), 0, 0},
        {"an empty listing", "", 0, 0},
        {"lines after a Ctrl-Z are not counted",
         dosLines({listingLine("A.ZIP", "100")}) + "\x1a" + dosLines({listingLine("B.ZIP", "200")}),
         1, 100},
        {"line feeds alone",
         listingLine("A.ZIP", "100", " x\n") + listingLine("B.ZIP", "200", " y\n") +
             "    continued\n",
         2, 300},
    };
    for (const auto& c : cases) {
        writeFile(folder / "list", c.bytes);
        ListingScanner listing;
        DirectoryTally tally = scanListing(listing, writtenEntry(folder / "list", "x"));
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytesTotal) << c.what;
    }
}

TEST(ScanListing, SizesAddUpPast32Bits) {
    TempFolder folder;
    // Each size fills its eight columns. The sum passes 2147483647, the largest signed 32-bit
    // value, at the 22nd line and ends at 2999999970.
    std::vector<std::string> lines(30, "HUGE.ISO     99999999 01-01-99");
    writeFile(folder / "list", dosLines(lines));
    ListingScanner listing;
    DirectoryTally tally = scanListing(listing, writtenEntry(folder / "list", ""));
    EXPECT_EQ(tally.fileCount, 30);
    // The LL makes the expected product 64 bits wide; as a plain int it would overflow before the
    // comparison.
    EXPECT_EQ(tally.byteTotal, 30LL * 99999999);
}

TEST(ScanListing, AnEmptyPathOpensNothing) {
    ListingScanner listing;
    DirectoryTally tally = scanListing(listing, writtenEntry("", "No listing"));
    EXPECT_EQ(tally.fileCount, 0);
    EXPECT_EQ(tally.byteTotal, 0);
    // An fd of -1 shows that the scanner's file was never opened: an empty path is an area without
    // a listing, not an error.
    EXPECT_EQ(listing.text.file.fd, -1);
}

TEST(ScanListing, OneReaderServesManyListings) {
    TempFolder folder;
    writeFile(folder / "a", dosLines({listingLine("A.ZIP", "100"), listingLine("B.ZIP", "200")}));
    // Written without a line end, so the last line must count even when nothing closes it.
    writeFile(folder / "b", listingLine("C.ZIP", "7"));
    ListingScanner listing;
    DirectoryTally first = scanListing(listing, writtenEntry(folder / "a", ""));
    DirectoryTally second = scanListing(listing, writtenEntry(folder / "b", ""));
    // The first listing is read again after a shorter one, so that anything the reader kept from
    // either file would show as a wrong total.
    DirectoryTally again = scanListing(listing, writtenEntry(folder / "a", ""));
    EXPECT_EQ(first.fileCount, 2);
    EXPECT_EQ(first.byteTotal, 300);
    EXPECT_EQ(second.fileCount, 1);
    EXPECT_EQ(second.byteTotal, 7);
    EXPECT_EQ(again.byteTotal, 300);
}

// Random listings of the bytes that matter (line ends, Ctrl-Z, blanks, digits,
// signs, "$", NUL, 8-bit bytes) tally as the line rules say, line by line.
TEST(ScanListing, RandomBytesTallyAsTheRulesSay) {
    // Line ends and blanks are repeated to make them come up more often, which gives many short
    // lines and many continuations. The literal holds a NUL, so its length must come from sizeof,
    // less one for the terminator; strlen would stop at that NUL.
    const char alphabet[] = "\r\n\r\n\x1a      0123456789$-+aF\t\x00\xC4\xFF|";
    // A fixed seed makes each run test the same listings, so a failing round can be repeated by
    // its number.
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The low bits of this kind of generator repeat after short periods, so only the high ones
        // are used.
        return static_cast<std::size_t>(state >> 33);
    };
    TempFolder folder;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        // The first 250 rounds stay below 600 bytes; the last 50 may reach 299999, which covers
        // long listings as well without making each round slow.
        std::size_t length = next() % (round < 250 ? 600 : 300000);
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
        writeFile(folder / "list", bytes);
        DirectoryTally expected;
        // The expected tally is built one line at a time from a separate line splitter, so grouped
        // reading in the scan is checked against the plain rule: skip empty and blank-led lines,
        // count the rest, add columns 14 to 21.
        for (const std::string& line : test::referenceLines(bytes)) {
            if (line.empty() || line[0] == ' ') continue;
            expected.fileCount += 1;
            expected.byteTotal += parseSize(columns(line, 14, 8));
        }
        ListingScanner listing;
        DirectoryTally tally = scanListing(listing, writtenEntry(folder / "list", ""));
        // ASSERT rather than EXPECT: the first bad round ends the test, so one mistake does not
        // fill the output with up to 300 failures.
        ASSERT_EQ(tally.fileCount, expected.fileCount) << "round " << round;
        ASSERT_EQ(tally.byteTotal, expected.byteTotal) << "round " << round;
    }
}

// Names must match exactly. Other letter case, an underscore for the hyphen or a trailing blank
// makes a name unknown.
TEST(ListingStyles, NamedAsTheSysopWritesThem) {
    struct {
        const char* name;
        bool known;
        ListingStyle style;
    } cases[] = {
        {"pcboard", true, ListingStyle::pcboard},     {"entries", true, ListingStyle::entries},
        {"files-bbs", true, ListingStyle::filesBbs},  {"PCBoard", false, ListingStyle::filesBbs},
        {"files_bbs", false, ListingStyle::filesBbs}, {"", false, ListingStyle::filesBbs},
        {"entries ", false, ListingStyle::filesBbs},
    };
    for (const auto& c : cases) {
        // An unknown name must leave the caller's value alone, which is why the unknown cases
        // expect this starting value back along with false.
        ListingStyle style = ListingStyle::filesBbs;
        EXPECT_EQ(listingStyleNamed(c.name, style), c.known) << c.name;
        EXPECT_EQ(style, c.style) << c.name;
    }
}

// Each line alone in a listing, with each kind of line end, and then all of
// them in one listing.
TEST(EntriesStyle, CountsOnlyLinesShapedLikeEntries) {
    // By columns an entry has its name in 1 to 13, its size in 14 to 21, two free columns, and its
    // date in 24 to 31. "README.TXT     123183  01-27-94" has the size in 16 to 21 and the date
    // from 24 on. A size must be well formed as a whole: commas only between groups of three and
    // never with a sign or "$". Where the columns do not fit, the line may still be an entry by
    // its words, as the nine-digit and left-aligned sizes are.
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes;
    } cases[] = {
        // A real PCBoard heading block, then its first entry.
        {"heading: a title", "CP/M.  Sep. 1994.  Walnut Creek CDROM.", 0, 0},
        {"heading: the area's name", "Beehive collection", 0, 0},
        {"heading: a path ending in digits in columns 14 and 15", "path: \\cpm\\z280", 0, 0},
        {"heading: a rule of dashes", std::string(38, '-'), 0, 0},
        {"heading: column names", "Name           Size      Date    Description", 0, 0},
        {"heading: a rule of = signs", "============ ========  ========  =====", 0, 0},
        {"an entry", "README.TXT     123183  01-27-94  ", 1, 123183},
        {"an entry with slashes in its date", "README.TXT     123183  01/27/94", 1, 123183},
        {"an entry of 0 bytes", "EMPTY.TXT           0  01-01-90  Nothing", 1, 0},
        {"a comma size", "AUTOMEX.INF    11,392  07-13-94  ", 1, 11392},
        {"a comma size filling the field", "BIG.ZIP       999,999  01-01-95", 1, 999999},
        {"a small size among comma sizes", "INIKP.MEX          95  08-18-85", 1, 95},
        {"a nine-digit size, read by its shape", "BIG.ISO      123456789  01-01-95", 1, 123456789},
        {"a left-aligned size, read by its shape", "PKZ204G.EXE  202574    02-01-93  PKZIP", 1,
         202574},
        {"a date but no size", "README.TXT" + std::string(13, ' ') + "01-27-94  x", 0, 0},
        {"a size but no date", "README.TXT     123183            x", 0, 0},
        {"a date one column early, read by its shape", "F0000001.ZIP  1234567 01-01-95  x", 1,
         1234567},
        {"a hexadecimal size", "TDE32.ZIP      $3A2F0  03-03-94", 1, 238320},
        {"a negative size", "NEG.ZIP          -512  01-01-90", 1, -512},
        {"a size with a plus sign", "POS.ZIP          +512  01-01-90", 1, 512},
        {"a negative hexadecimal size", "NEG.ZIP         -$100  01-01-90", 1, -256},
        {"a lone sign", "NEG.ZIP             -  01-01-90", 0, 0},
        {"a lone $", "HEX.ZIP             $  01-01-90", 0, 0},
        {"no sign before a comma size", "NEG.ZIP        -1,234  01-01-90", 0, 0},
        {"commas every digit", "ODD.ZIP         1,2,3  01-01-90", 0, 0},
        {"a group of two", "ODD.ZIP         12,34  01-01-90", 0, 0},
        {"four digits before a comma", "ODD.ZIP      1234,567  01-01-90", 0, 0},
        {"a comma in a hexadecimal size", "ODD.ZIP        $1,234  01-01-90", 0, 0},
        {"a comma at the end", "ODD.ZIP          123,  01-01-90", 0, 0},
        {"a blank inside the size", "ODD.ZIP       12 3456  01-01-90", 0, 0},
        {"a year of three digits runs into column 32", "OLD.ZIP          1024  07-23-102", 1, 1024},
        {"two separators that differ", "ODD.ZIP          1024  07-23/94", 0, 0},
        {"dots in the date", "ODD.ZIP          1024  07.23.94", 0, 0},
        {"a date cut short by the line's end", "README.TXT     123183  01-27-9", 0, 0},
        {"a name running into column 13", "LONGFILENAME1    1024  01-01-90", 1, 1024},
        {"columns 22 and 23 are free", "ODDCOLS.ZIP      1024xy01-01-90", 1, 1024},
        {"a blank in column 1", " INDENT.ZIP      1024  01-01-90", 0, 0},
        {"a continuation line", std::string(31, ' ') + "| more text", 0, 0},
        {"an empty line", "", 0, 0},
    };
    TempFolder folder;
    // These gather what the cases expect one by one, for the single listing of all of them at the
    // end.
    std::int64_t allFiles = 0, allBytes = 0;
    for (const auto& c : cases) {
        // In every place of a group of four, beside two entries and a
        // continuation line shaped like one: the scan reads lines in groups.
        for (std::size_t place = 0; place < 4; ++place) {
            // The two plain entries are worth 2 files and 120 bytes. The indented line has a valid
            // size and date in its columns, so only the blank in column 1 keeps its 9999 bytes
            // out.
            std::vector<std::string> group = {c.line, "PLAIN.ZIP         100  01-01-95  x",
                                              " INDENTED.ZIP    9999  01-01-95  not a file",
                                              "PLAIN2.ZIP         20  12/31/99  y"};
            std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(place),
                        group.end());
            writeFile(folder / "list", dosLines(group));
            ListingScanner listing;
            DirectoryTally tally =
                scanListing(listing, writtenEntry(folder / "list", ""), ListingStyle::entries);
            EXPECT_EQ(tally.fileCount, c.files + 2) << c.what << " in place " << place;
            // A rejected line leaves exactly 120, while the entry of -512 bytes brings the total
            // to -392.
            EXPECT_EQ(tally.byteTotal, c.bytes + 120) << c.what << " in place " << place;
        }
        // A lone carriage return ends a line too, and whichever end is used must not become part
        // of the line, where it could spoil a date at the very end.
        for (const char* end : {"\r\n", "\n", "\r"}) {
            writeFile(folder / "list", c.line + end);
            ListingScanner listing;
            DirectoryTally tally =
                scanListing(listing, writtenEntry(folder / "list", ""), ListingStyle::entries);
            EXPECT_EQ(tally.fileCount, c.files) << c.what;
            EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
        }
        allFiles += c.files;
        allBytes += c.bytes;
    }
    // Headings, entries and rejected lines now stand together in one file; the plain sums hold
    // only if no line changes how another is read.
    for (const char* end : {"\r\n", "\n"}) {
        std::string bytes;
        for (const auto& c : cases) bytes += c.line + end;
        writeFile(folder / "list", bytes);
        ListingScanner listing;
        DirectoryTally tally =
            scanListing(listing, writtenEntry(folder / "list", ""), ListingStyle::entries);
        EXPECT_EQ(tally.fileCount, allFiles);
        EXPECT_EQ(tally.byteTotal, allBytes);
        EXPECT_EQ(tally.filesNotFound, 0);
    }
}

// Listings put together at random from the pieces entry lines are made of,
// right and wrong, counted by the scan and by the pattern.
TEST(EntriesStyle, RandomLinesCountAsThePatternSays) {
    // The first four pieces are 13 characters wide, so the size that follows lands in columns 14
    // to 21. The empty, 11-character and single-character starts shift everything after them,
    // which leaves such lines to be judged by their words.
    const std::vector<std::string> starts = {"FILE.ZIP     ",
                                             "LONGFILENAME1",
                                             " INDENT.ZIP  ",
                                             "\tTAB.ZIP     ",
                                             "",
                                             "-----------",
                                             "X"};
    // Each piece is eight characters, the width of the size columns, so good and bad sizes alike
    // leave the next piece in the same column.
    const std::vector<std::string> sizes = {
        "  123456", "12345678", "       0", "  11,392", " 999,999", "   1,000", "  $3A2F0",
        "    -512", "   -$1f ", "  -1,234", "  1,2,34", "123     ", "        ", "   12,34",
        "  1234,5", "     +7 ", " $1,234 ", "      ,1", "  0x1234", "12,345,6"};
    // Four of these fill columns 22 and 23. The single blank brings the date one column forward,
    // and "1," touches the size, which lengthens the number when the line is read by words.
    const std::vector<std::string> middles = {"  ", " x", "\t\t", "1,", " "};
    const std::vector<std::string> dates = {"01-27-94", "12/31/99", "07-23-102", "01-27/94",
                                            "1-27-94 ", "01-27-9",  "",          "00/00/00"};
    const std::vector<std::string> ends = {"  description", "", "\xC4\xC4\xC4", "  12,345"};
    std::uint64_t state = 777;
    auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return from[(state >> 33) % from.size()];
    };
    TempFolder folder;
    for (int round = 0; round < 200; ++round) {
        std::string bytes;
        for (int line = 0; line < 40; ++line) {
            // C++ does not fix the order in which the operands of + are evaluated, so the same
            // seed may build other lines under another compiler. This does no harm, because the
            // expected count is worked out from the bytes actually written.
            bytes += pick(starts) + pick(sizes) + pick(middles) + pick(dates) + pick(ends);
            bytes += round % 2 ? "\n" : "\r\n";
        }
        writeFile(folder / "list", bytes);
        // The reference reads the same bytes by a pattern, apart from the scan, and so also judges
        // combinations that no table lists.
        test::ReferenceCount expected = test::referenceEntries(bytes);
        ListingScanner listing;
        DirectoryTally tally =
            scanListing(listing, writtenEntry(folder / "list", ""), ListingStyle::entries);
        // The whole listing is printed on failure, as the round number alone does not show which
        // of its 40 lines was misread.
        ASSERT_EQ(tally.fileCount, expected.files) << "round " << round << "\n" << bytes;
        ASSERT_EQ(tally.byteTotal, expected.bytes) << "round " << round << "\n" << bytes;
    }
}

// Entries read by their shape: name, size and date as words wherever the
// columns put them, and every line that is an entry by its columns still one,
// its size read from them. Each line alone, and in every place of a group of
// four beside entries written to PCBoard's columns (the scan reads lines in
// groups, and a group with a line that is no entry by its columns must go
// line by line).
TEST(EntriesStyle, ReadsEntriesByTheirShape) {
    // Forty characters run far past the size and date columns, so the line can only be read by its
    // words.
    const std::string longName(40, 'N');
    // Two readings meet here. "ODD.ZIP          1024xy01-01-90" is an entry only by its columns,
    // since no blank parts its words. "BIG.ISO      123456789  01-01-95" is one only by its words:
    // its date starts in column 25, and the size must come out whole, not as the 12345678 in
    // columns 14 to 21. By words, 15 digits is the longest size accepted, with or without commas;
    // 16 digits make the line no entry.
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes;
    } cases[] = {
        {"PCBoard's columns", "README.TXT     123183  01-27-94  Read me", 1, 123183},
        {"PCBoard's columns, a comma size", "AUTOMEX.INF    11,392  07/13/94", 1, 11392},
        {"PCBoard's columns, a year of three digits", "OLD.ZIP          1024  07-23-102", 1, 1024},
        {"PCBoard's columns, text glued to the size", "ODD.ZIP          1024xy01-01-90", 1, 1024},
        {"a date in column 23", "PKZ204G.EXE    202574 02-01-93  PKZIP", 1, 202574},
        {"a date in column 25", "PKZ204G.EXE    202574   02-01-93  PKZIP", 1, 202574},
        {"a date in column 23 after a name of 13 characters", "ABCDEFGHIJKLM  202574 02-01-93", 1,
         202574},
        {"a date in column 23 and a tab before it", "A.ZIP             100\t02-01-93 x", 1, 100},
        {"a date in column 23, its year of four digits", "A.ZIP             100 02-01-1993", 1,
         100},
        {"a name of 13 characters glued to a size of 8 digits", "ABCDEFGHIJKLM12345678 02-01-93", 0,
         0},
        {"the same, a description after", "ABCDEFGHIJKLM12345678 02-01-93 x", 0, 0},
        {"a second word before a size in its columns", "A.ZIP X        202574 02-01-93", 0, 0},
        {"a second word in columns 10 to 13", "ABCDEFGH XYZ   202574 02-01-93 x", 0, 0},
        {"a date in column 23, its separators differing", "A.ZIP             100 02-01/93 x", 0, 0},
        {"a date in column 23 ending in a letter", "A.ZIP             100 02-01-9x x", 0, 0},
        {"a date in column 23 glued to more text", "A.ZIP             100 02-01-93x", 0, 0},
        {"a tab and blanks to the size, a date in column 23", "\t                4096 12/31/99  x",
         0, 0},
        {"a size left in its columns, a date in column 23", "FILE.ZIP     123      01-27-94  x", 1,
         123},
        {"a nine-digit size", "BIG.ISO      123456789  01-01-95", 1, 123456789},
        {"a comma-grouped size of 1 MB", "BIGFILE.ZIP 1,234,567  07-13-94", 1, 1234567},
        {"a long name", longName + " 31 01-01-95 x", 1, 31},
        {"a four-digit year", "A.ZIP 100 12-31-1999", 1, 100},
        {"a four-digit year with slashes", "A.ZIP 100 12/31/1999 x", 1, 100},
        {"an ISO date", "A.ZIP 100 1999-12-31", 1, 100},
        {"tabs between the words", "A.ZIP\t100\t12-31-99\tdescription", 1, 100},
        {"a hexadecimal size", "A.ZIP $1F 12-31-99", 1, 31},
        {"a hexadecimal size of 15 digits", "A.ZIP $FFFFFFFFFFFFFFF 12-31-99", 1,
         1152921504606846975},
        {"a negative size", "A.ZIP -512 12-31-99", 1, -512},
        {"a size of 15 digits", "A.ZIP 999999999999999 12-31-99", 1, 999999999999999},
        {"a size of 16 digits is none", "A.ZIP  9999999999999999 12-31-99", 0, 0},
        {"a grouped size of 15 digits", "A.ZIP 999,999,999,999,999 12-31-99", 1, 999999999999999},
        {"a grouped size of 16 digits is none", "A.ZIP 9,999,999,999,999,999 12-31-99", 0, 0},
        {"a grouped size of 20 digits is none", "A.ZIP 12,345,678,901,234,567,890 01-02-93", 0, 0},
        {"a title", "SIG/M Volume 145", 0, 0},
        {"a title ending in a date", "SIG/M Volume 145 01-01-88", 0, 0},
        {"a date glued to more text", "A.ZIP 100 07-13-94x", 0, 0},
        {"a date in ISO form with slashes", "A.ZIP 100 1999/12/31", 0, 0},
        {"separators that differ", "A.ZIP 100 12-31/1999", 0, 0},
        {"a year of three digits by shape", "A.ZIP 100 12-31-199", 0, 0},
        {"a size glued to its name", "A.ZIP100 12-31-99", 0, 0},
        {"no size", "A.ZIP 12-31-99 description", 0, 0},
        {"the date before the size", "A.ZIP 12-31-99 100", 0, 0},
        {"a grouped size with a sign", "A.ZIP -1,234 12-31-99", 0, 0},
        {"a badly grouped size", "A.ZIP 12,34 12-31-99", 0, 0},
        {"a tab in column 1", "\tA.ZIP 100 12-31-99", 0, 0},
        {"a blank in column 1", " A.ZIP 100 12-31-99", 0, 0},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        // No case expects -7, so a line accepted without its size being set fails the comparison.
        std::int64_t size = -7;
        EXPECT_EQ(readEntryLine(c.line, size), c.files == 1) << c.what;
        // When the line is no entry, nothing is asked of size; only the returned false counts.
        if (c.files == 1) {
            EXPECT_EQ(size, c.bytes) << c.what;
        }
        for (std::size_t place = 0; place < 4; ++place) {
            std::vector<std::string> group = {c.line, "PLAIN.ZIP         100  01-01-95  x",
                                              std::string(31, ' ') + "| more text",
                                              "PLAIN2.ZIP         20  12/31/99  y"};
            std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(place),
                        group.end());
            // The group is written twice, so the tested line comes up again after a group has
            // already been handled, in case reading line by line once upsets what follows.
            writeFile(folder / "list", dosLines(group) + dosLines(group));
            ListingScanner listing;
            DirectoryTally tally =
                scanListing(listing, writtenEntry(folder / "list", ""), ListingStyle::entries);
            // Twice the tested line and the two plain entries: 6 files when the line is an entry,
            // 4 when it is not.
            EXPECT_EQ(tally.fileCount, 2 * (c.files + 2)) << c.what << " in place " << place;
            EXPECT_EQ(tally.byteTotal, 2 * (c.bytes + 120)) << c.what << " in place " << place;
        }
    }
}

// Raised by both functions below, so the total is right whichever way the scan chooses to read a
// folder. The test sets it to 0 just before its scan.
int countingListFolderCalls = 0;

int countingListFolder(const char* path, std::vector<std::string>& names) {
    ++countingListFolderCalls;
    // The call goes to systemFileServices, not to the global fileServices: during the test that
    // one holds this very function, which would then call itself without end.
    return systemFileServices().listFolder(path, names);
}

// A folder is read for its names alone, or entry by entry with their sizes.
FolderStream* countingOpenFolder(const char* path) {
    ++countingListFolderCalls;
    return systemFileServices().openFolder(path);
}

// The listing's folder is the folder of the file found, also when the
// listing is named the DOS way; it is read once however many files it holds.
TEST(FilesBbsStyle, ReadsTheFolderOnceAndFindsDosNamedListings) {
    TempFolder folder;
    test::makeFolder(folder / "areas");
    test::makeFolder(folder / "areas/util");
    std::string listed;
    for (int i = 0; i < 300; ++i) {
        std::string name = "file" + std::to_string(i) + ".zip";
        // File i holds i bytes, so the expected total is 0 + 1 + ... + 299 = 44850, and a file
        // matched to the wrong name or left out changes it.
        writeFile(folder / "areas/util/" + name, std::string(static_cast<std::size_t>(i), 'x'));
        // The listing names the files in upper case while the disk holds them in lower case, so on
        // a case-sensitive system none of the 300 is found by its exact name.
        std::transform(name.begin(), name.end(), name.begin(), ::toupper);
        listed += name + "  a file\r\n";
    }
    // Two names without a file. They still count as listed, giving 302 files, but add no bytes and
    // raise filesNotFound to 2.
    listed += "NOTHERE.ZIP  offline\r\nGONE.ZIP\r\n";
    writeFile(folder / "areas/util/files.bbs", listed);
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    // Replaced only now that the tree is written, so that just the folder reads made by the scan
    // are counted.
    fileServices.listFolder = countingListFolder;
    fileServices.openFolder = countingOpenFolder;
    countingListFolderCalls = 0;
    ListingScanner listing;
    DirectoryEntry entry = writtenEntry("C:AREAS\\UTIL\\FILES.BBS", "Utilities");
    DirectoryTally tally = scanListing(listing, entry, ListingStyle::filesBbs);
    int folderReads = countingListFolderCalls;
    // Put back before the first check, because a failing ASSERT leaves the test at once and would
    // otherwise leave the counting functions in place for the tests after it.
    fileServices = systemFileServices();
    ASSERT_EQ(::chdir(here), 0);
    EXPECT_EQ(tally.fileCount, 302);
    EXPECT_EQ(tally.byteTotal, 299 * 300 / 2);
    EXPECT_EQ(tally.filesNotFound, 2);
#ifdef _WIN32
    // Windows finds the listing as written, its names case-blind and its
    // backslashes separators: only the listing's folder is read.
    EXPECT_EQ(folderReads, 1);
#else
    // AREAS is looked up in the current folder, UTIL in areas and FILES.BBS in areas/util. The
    // fourth read fetches the names for all 302 listed files at once; a read for each file would
    // push the count into the hundreds.
    EXPECT_EQ(folderReads,
              3 + 1);  // one for each name on the way to the listing, one for its files
#endif
    // The message quotes the path as the configuration wrote it, not the lower-case path found on
    // disk.
    EXPECT_EQ(filesNotFoundMessage(entry, tally),
              "zel_cnt: 'C:AREAS\\UTIL\\FILES.BBS': 2 listed files not found\n");
}

// errno has to be set as well as the failure returned, since the expected code and the "Permission
// denied" text both come from it.
int unreadableFolder(const char*, std::vector<std::string>&) {
    errno = EACCES;
    return -1;
}

// The partner of the function above for the other way to read a folder; with only one of them
// replaced, the scan could still get the names through the other.
FolderStream* unopenableFolder(const char*) {
    errno = EACCES;
    return nullptr;
}

// A folder that cannot be listed hides whether its listing's files are
// there: the run stops with its reason where the listing is opened, instead
// of counting each of them as not found.
TEST(FilesBbsStyle, AFolderThatCannotBeReadStopsTheRun) {
    TempFolder folder;
    // The file is really there, so counting it as not found would be a false report and not merely
    // a vague one.
    writeFile(folder / "A.ZIP", "xyz");
    writeFile(folder / "FILES.BBS", "A.ZIP  here, but the folder cannot be listed\r\n");
    fileServices.listFolder = unreadableFolder;
    fileServices.openFolder = unopenableFolder;
    // Values that none of the checks below accept. If the scan returns without an error, they are
    // still in place and the checks fail.
    RunError error{0, FailurePoint::interrupt, "no failure"};
    // Automatic is tried too, because it cannot weigh files-bbs against the other styles without
    // the folder's names.
    for (ListingStyle style : {ListingStyle::filesBbs, ListingStyle::automatic}) {
        ListingScanner listing;
        try {
            scanListing(listing, writtenEntry(folder / "FILES.BBS", ""), style);
        } catch (const RunError& stopped) {
            error = stopped;
        }
        EXPECT_EQ(error.code, kDosAccessDenied);
        EXPECT_EQ(error.point, FailurePoint::openListing);
        EXPECT_EQ(error.detail, "cannot read the folder of listing '" + folder / "FILES.BBS" +
                                    "': Permission denied");
        // Cleared for the next style, which could otherwise pass on the error caught for the one
        // before.
        error = {0, FailurePoint::interrupt, "no failure"};
    }
    // The loop uses only EXPECT checks, so a failed one still reaches this line and the real
    // services return.
    fileServices = systemFileServices();
}

// With nothing missing the message is empty, so a caller can print it without asking first. One
// missing file takes the singular "file", three take "files".
TEST(FilesBbsStyle, NotFoundMessage) {
    struct {
        std::int64_t notFound;
        std::string message;
    } cases[] = {
        {0, ""},
        {1, "zel_cnt: 'AREAS\\UTIL\\FILES.BBS': 1 listed file not found\n"},
        {3, "zel_cnt: 'AREAS\\UTIL\\FILES.BBS': 3 listed files not found\n"},
    };
    for (const auto& c : cases) {
        DirectoryTally tally;
        // The number of listed files must not show in the message; 10 differs from each notFound
        // value, so a mix-up of the two fields would be seen.
        tally.fileCount = 10;
        tally.filesNotFound = c.notFound;
        EXPECT_EQ(filesNotFoundMessage(writtenEntry("AREAS\\UTIL\\FILES.BBS", "Utilities"), tally),
                  c.message);
    }
}

// A listing that cannot be read fails the run whatever the style.
TEST(ListingStyles, AMissingListingFailsInEveryStyle) {
    TempFolder folder;
    for (ListingStyle style :
         {ListingStyle::pcboard, ListingStyle::entries, ListingStyle::filesBbs}) {
        ListingScanner listing;
        try {
            scanListing(listing, writtenEntry(folder / "none.bbs", ""), style);
            // Without this line a scan that returned normally would pass, as the checks sit in the
            // catch block.
            ADD_FAILURE() << "a missing listing was read";
        } catch (const RunError& error) {
            // 2 is the code for a missing file in a folder that exists; a missing folder on the
            // way gives 3.
            EXPECT_EQ(error.code, 2);
            EXPECT_EQ(error.point, FailurePoint::openListing);
        }
    }
}

TEST(DosPaths, FoundWithoutRegardToCase) {
    TempFolder folder;
    // Folders are made in the order given, so "Mixed" has to come before "Mixed/Case".
    writeSelfNamingFiles(folder, {"pcb", "Files", "Mixed", "Mixed/Case"},
                         {"pcb/dir1", "Files/Util.Lst", "Mixed/Case/Deep.lst"});
    std::string absolute = folder.path;  // "/tmp/zel_cnt_test.XXXXXX", written the DOS way
    // The cases below put their own "C:" in front, so a drive already in the path would give two.
    if (absolute.size() >= 2 && absolute[1] == ':') absolute.erase(0, 2);  // Windows' own drive
    std::replace(absolute.begin(), absolute.end(), '/', '\\');
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // plain char can hold for bytes above 127.
    for (char& c : absolute) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Each row gives the path as written, the file it must lead to and the DOS code when there is
    // none. The absolute path begins with a backslash, so "C:" can go straight before it, while
    // the row starting "c:\" drops that first character to avoid doubling it. PCB\MISSING gives 2,
    // as its folder exists; NOFOLDER\DIR1 gives 3, as the search fails before the last name.
    expectDosPathsFound(folder, {
                                    {"PCB\\DIR1", "pcb/dir1", 0},
                                    {"pcb/DIR1", "pcb/dir1", 0},
                                    {"C:PCB\\DIR1", "pcb/dir1", 0},
                                    {"C:" + absolute + "\\PCB\\DIR1", "pcb/dir1", 0},
                                    {"c:\\" + absolute.substr(1) + "\\mixed\\CASE\\deep.LST",
                                     "Mixed/Case/Deep.lst", 0},
                                    {"FILES\\util.lst", "Files/Util.Lst", 0},
                                    {"PCB\\\\DIR1", "pcb/dir1", 0},
                                    {"PCB\\MISSING", "", 2},
                                    {"NOFOLDER\\DIR1", "", 3},
#ifdef _WIN32
                                    {"PCB\\DIR1\\MORE", "", 3},
#else
                                    {"PCB\\DIR1\\MORE", "", 3,
                                     "Not a directory"},  // a file on the way
#endif
#ifndef _WIN32
                                    // A path of no name: the current folder, the root.
                                    {"C:", ".", 0},
                                    {"\\", "/", 0},
                                    {"C:\\", "/", 0},
#endif
                                });
}

// Real listing files from public BBS archives, read where they are kept (they
// are not ours to commit); where that folder is absent, these tests skip.
// Their expected counts are those the archive notes give for the tool's rules.
TEST(RealListings, GiveTheirKnownCounts) {
    const std::string folder = ZEL_REALDATA_DIR;
    // GTEST_SKIP leaves the test here, so a machine without the listings reports it as skipped,
    // neither passed nor failed.
    if (!test::fileExists(folder))
        GTEST_SKIP() << "no real listings at " << folder << "; this test needs that folder";
    struct {
        const char* file;
        std::int64_t files, bytes;
    } cases[] = {
        {"wccpm_PCB_DIR1", 7, 123183},      {"wccpm_PCB_DIR89", 351, 5423568},
        {"wccpm_PCB_DIR226", 221, 5777997}, {"wccpm_PCB_DIR417", 22, 214597},
        {"wccpm_PCB_DIR166", 11, 914276},   {"wccpm_RBBS_226.DIR", 221, 5777997},
        {"wccpm_SF_SFFILES.89", 351, 1029}, {"wccpm_MAX_HC089.BBS", 345, 0},
        {"bfds_FILES.BBS", 842, 0},         {"superhackerdocs_FILES.BBS", 131, 0},
    };
    // No style is passed, so the default rule applies: each line that is neither empty nor
    // blank-led is a file, and only columns 14 to 21 give sizes. That is why the SFFILES.89 form
    // of area 89 has the same 351 files as the PCBoard form but 1029 bytes instead of 5423568; its
    // sizes stand elsewhere.
    for (const auto& c : cases) {
        ListingScanner listing;
        DirectoryTally tally = scanListing(listing, writtenEntry(folder + "/" + c.file, ""));
        EXPECT_EQ(tally.fileCount, c.files) << c.file;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.file;
    }
}

// The PCBoard-style listings (and the RBBS and Spitfire forms of the same
// areas) read by entries: the scan against the pattern, and against the
// entries the archive notes count by hand.
TEST(RealListings, ByEntriesGiveTheirEntries) {
    const std::string folder = ZEL_REALDATA_DIR;
    if (!test::fileExists(folder))
        GTEST_SKIP() << "no real listings at " << folder << "; this test needs that folder";
    // In the PCBoard listings the default style counts six lines more than entries does, such as
    // 351 against 345 for DIR89 and 7 against 1 for DIR1, because headings are no entries.
    // SFFILES.89 now reaches the full 5423568 bytes, as its sizes are read by the shape of the
    // line.
    struct {
        const char* file;
        std::int64_t entries, bytes;
    } cases[] = {
        {"wccpm_PCB_DIR1", 1, 123183},         {"wccpm_PCB_DIR89", 345, 5423568},
        {"wccpm_PCB_DIR226", 215, 5777997},    {"wccpm_PCB_DIR417", 16, 214452},
        {"wccpm_PCB_DIR166", 5, 914276},       {"wccpm_RBBS_226.DIR", 215, 5777997},
        {"wccpm_SF_SFFILES.89", 345, 5423568}, {"wccpm_MAX_HC089.BBS", 0, 0},
    };
    for (const auto& c : cases) {
        std::string path = folder + "/" + c.file;
        test::ReferenceCount expected = test::referenceEntries(test::readFile(path));
        ListingScanner listing;
        DirectoryTally tally = scanListing(listing, writtenEntry(path, ""), ListingStyle::entries);
        EXPECT_EQ(tally.fileCount, expected.files) << c.file;
        EXPECT_EQ(tally.byteTotal, expected.bytes) << c.file;
        // The pattern is itself held to the counts made by hand. Without this, the scan and the
        // pattern could share a mistake and still agree.
        EXPECT_EQ(expected.files, c.entries) << c.file;
        EXPECT_EQ(expected.bytes, c.bytes) << c.file;
    }
}

// Each real listing read by auto: the PCBoard, RBBS and Spitfire ones as
// entries, the FILES.BBS ones, kept apart from their files here, as
// files-bbs with the count right and 0 bytes.
TEST(RealListings, ByAutoTakeTheStyleThatExplainsThem) {
    const std::string folder = ZEL_REALDATA_DIR;
    if (!test::fileExists(folder))
        GTEST_SKIP() << "no real listings at " << folder << "; this test needs that folder";
    struct {
        const char* file;
        ListingStyle style;
        std::int64_t files, bytes;
    } cases[] = {
        {"wccpm_PCB_DIR1", ListingStyle::entries, 1, 123183},
        {"wccpm_PCB_DIR89", ListingStyle::entries, 345, 5423568},
        {"wccpm_PCB_DIR226", ListingStyle::entries, 215, 5777997},
        {"wccpm_PCB_DIR417", ListingStyle::entries, 16, 214452},
        {"wccpm_PCB_DIR166", ListingStyle::entries, 5, 914276},
        {"wccpm_RBBS_226.DIR", ListingStyle::entries, 215, 5777997},
        {"wccpm_SF_SFFILES.89", ListingStyle::entries, 345, 5423568},
        {"wccpm_MAX_HC089.BBS", ListingStyle::filesBbs, 345, 0},
        {"bfds_FILES.BBS", ListingStyle::filesBbs, 842, 0},
        {"superhackerdocs_FILES.BBS", ListingStyle::filesBbs, 131, 0},
    };
    for (const auto& c : cases) {
        ListingScanner listing;
        DirectoryTally tally =
            scanListing(listing, writtenEntry(folder + "/" + c.file, ""), ListingStyle::automatic);
        EXPECT_EQ(tally.style, c.style) << c.file;
        EXPECT_EQ(tally.fileCount, c.files) << c.file;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.file;
        // Having no sizes must be reported for just the files-bbs results: the listed files are
        // not in this folder, so their 0 bytes mean unknown, not empty.
        EXPECT_EQ(tally.sizesMissing, c.style == ListingStyle::filesBbs) << c.file;
    }
}

// The FILES.BBS form of an area (no sizes) in a folder holding the area's
// files as its PCBoard form lists them, named in lower case as a CD-ROM shows
// them here: files-bbs finds every file and the PCBoard form's byte total.
TEST(RealListings, ByFilesBbsFindTheAreasFiles) {
    const std::string folder = ZEL_REALDATA_DIR;
    if (!test::fileExists(folder))
        GTEST_SKIP() << "no real listings at " << folder << "; this test needs that folder";
    TempFolder area;
    writeFile(area / "HC089.BBS", test::readFile(folder + "/wccpm_MAX_HC089.BBS"));
    // Takes the name and the size from a PCBoard line: a word, blanks, plain digits, exactly two
    // blanks and a date. Heading lines do not match and are passed over, so the test builds its
    // area without using the scan it is checking.
    const std::regex entry(R"(([^ ]+) +([0-9]+)  [0-9]{2}-[0-9]{2}-[0-9]{2}.*)");
    std::int64_t files = 0, bytes = 0;
    std::vector<std::string> names;
    for (const std::string& line :
         test::referenceLines(test::readFile(folder + "/wccpm_PCB_DIR89"))) {
        std::smatch match;
        if (!std::regex_match(line, match, entry)) continue;
        std::string name = match[1];
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        writeFile(area / name, "");
        // Truncating an empty file to a larger size extends it with zero bytes, which gives each
        // file its listed length without writing over 5 MB of contents.
        ASSERT_EQ(::truncate((area / name).c_str(), std::stoll(match[2])), 0);
        names.push_back(name);
        files += 1;
        bytes += std::stoll(match[2]);
    }
    // Checks the area just built before it is used, so a mistake in the pattern shows here and not
    // as a wrong tally below.
    EXPECT_EQ(files, 345);
    EXPECT_EQ(bytes, 5423568);
    ListingScanner listing;
    DirectoryTally tally =
        scanListing(listing, writtenEntry(area / "HC089.BBS", ""), ListingStyle::filesBbs);
    EXPECT_EQ(tally.fileCount, files);
    EXPECT_EQ(tally.byteTotal, bytes);
    EXPECT_EQ(tally.filesNotFound, 0);
    // The same listing and the same scanner again, now with the style left open: the files found
    // beside it must lead automatic to files-bbs and to the same total.
    tally = scanListing(listing, writtenEntry(area / "HC089.BBS", ""), ListingStyle::automatic);
    EXPECT_EQ(tally.style, ListingStyle::filesBbs);
    EXPECT_EQ(tally.byteTotal, bytes);

    for (std::size_t i = 0; i < 3; ++i) {
        // The size is taken before the file is removed, as it cannot be asked for afterwards. The
        // files are numbers 0, 100 and 200 of the 345, spread over the listing.
        bytes -= static_cast<std::int64_t>(test::readFile(area / names[i * 100]).size());
        ASSERT_EQ(::unlink((area / names[i * 100]).c_str()), 0);
    }
    ListingScanner later;  // a run of its own: the folder is read afresh
    tally = scanListing(later, writtenEntry(area / "HC089.BBS", ""), ListingStyle::filesBbs);
    // The listing still names all 345 files, so the count stays; only the bytes of the three
    // removed files go, and they turn up in filesNotFound instead.
    EXPECT_EQ(tally.fileCount, files);
    EXPECT_EQ(tally.byteTotal, bytes);
    EXPECT_EQ(tally.filesNotFound, 3);
}

}  // namespace
}  // namespace zel
