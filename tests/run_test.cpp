// Whole runs of the built tool: the example area, the usage text, the totals,
// and every way a run can fail, with the earlier report left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef _WIN32
#include <sys/socket.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>

#include "run/options.h"
#include "tally/totals.h"
#include "test_support.h"
#include "virtual_terminal.h"

namespace zel {
namespace {

using test::dosLines;
using test::folderEntries;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// Parentheses matter here: they pick the constructor that repeats one byte 66 times, where braces
// would make a string of two characters. The byte is written as an escape because reports are
// compared byte for byte and a UTF-8 line character would take three bytes.
const std::string kRule(66, '\xC4');

// The count is unsigned, so a caller that subtracts a length greater than its field width gets a
// huge number and std::string throws. Each padding helper below therefore needs text that fits its
// field.
std::string blanks(std::size_t count) { return std::string(count, ' '); }

// An entry line: the listing path in columns 1 to 32, the description after.
std::string entryLine(const std::string& path, const std::string& description) {
    // "one.lst" has 7 characters, so 25 blanks follow and the description starts in column 33. A
    // path longer than 32 characters makes the subtraction wrap and must not be passed.
    return path + blanks(32 - path.size()) + description;
}

// A listing of one file of this many bytes.
std::string oneFileListing(std::int64_t bytes) {
    // The size field is 8 wide, and a minus sign takes one place of it. The largest size that fits
    // is 99999999, and -2621440, used by the megabyte totals below, fills it exactly.
    std::string size = std::to_string(bytes);
    // The name and its blanks take 13 columns, so the size stands right-aligned in columns 14 to
    // 21. For 345 that means five blanks and then the digits.
    return dosLines({"FILE.ZIP     " + blanks(8 - size.size()) + size + " 01-01-94  x"});
}

// Builds the end of a report from the numbers a test expects, never from the listings, so that a
// wrong sum in the tool cannot also slip into the expectation. The same text is built in
// tests/run_support.h, and a change of layout has to reach both.
std::string closingBlock(int directories, int files, int megabytes) {
    // Each total is right-aligned in 10 columns: 11 becomes eight blanks and "11". Labels are
    // padded in the text below so that the three numbers line up.
    auto field = [](int value) {
        std::string digits = std::to_string(value);
        return blanks(10 - digits.size()) + digits;
    };
    // The rule stands between two blank lines, the totals follow, and a blank line ends the
    // report. The @X codes are PCBoard colours, a background and a foreground digit; they take
    // bytes in the file but no columns on the caller's screen.
    return "\r\n@X13" + kRule + "@X07\r\n\r\n" + "  @X0BTotal Directories:  @X0D" +
           field(directories) + "\r\n" + "  @X0BTotal Files:        @X0E" + field(files) + "\r\n" +
           "  @X0BTotal MegaBytes:    @X09" + field(megabytes) + "\r\n\r\n";
}

// Five lines, because the tool takes the first five lines of a configuration as headers and reads
// directory entries from the sixth on. With one header fewer, the first entry would be taken for a
// header.
const std::string kPlainHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});
// What the tool makes of those headers: a clear-screen code, each header closed with a return to
// the normal colour, and one blank line before the directory lines. Tests add their directory
// lines and the closing block to it.
const std::string kPlainOpening = "@CLS@\r\nh1@X07\r\nh2@X07\r\nh3@X07\r\nh4@X07\r\nh5@X07\r\n\r\n";

// The example area shipped with the tool, counted by hand: utils.lst has a
// title, a rule and four files (202574 + 88231 + 391067 + $3A2F0 = 238320);
// games.lst three files; docs.lst two files before its Ctrl-Z.
TEST(Run, ExampleAreaGivesTheHandCountedReport) {
    // The report goes into a folder of its own, since the run itself takes place in the source
    // tree and must leave nothing there.
    TempFolder out;
    // Run from the source folder, because the configuration is named relative to it.
    ToolRun run = runTool({"examples/zel_cnt.cfg", out / "filecnt.bbs"}, ZEL_SOURCE_DIR);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
    // Utils counts 6 files, not 4, because its title and rule lines do not start with a blank and
    // so count as files of 0 bytes. The totals follow from the three lines: 6 + 3 + 2 = 11 files,
    // and 920192 + 3884648 + 127552 = 4932392 bytes.
    std::string expected =
        "@CLS@\r\n"
        "@X0E             ZEL Online Services \xC4 File Areas@X07\r\n"
        "@X07             Counted nightly; sizes in bytes@X07\r\n"
        "@X07\r\n"
        "@X0F  Dir     Files          Bytes  Description@X07\r\n"
        "@X08" +
        kRule +
        "@X07\r\n"
        "\r\n"
        "@X0F    1@X0A" +
        blanks(9) + "6@X0C" + blanks(9) +
        "920192  @X0BUtilities for DOS and OS/2\r\n"
        "@X0F    2@X0A" +
        blanks(9) + "3@X0C" + blanks(8) +
        "3884648  @X0BGames\r\n"
        "@X0F    3@X0A" +
        blanks(9) + "2@X0C" + blanks(9) + "127552  @X0BDocuments and FAQs\r\n" +
        closingBlock(3, 11, 5);  // 4932392 bytes are 4.70 megabytes
    EXPECT_EQ(readFile(out / "filecnt.bbs"), expected);
}

// A call without a report name is answered with the usage text on standard error and status 1,
// while standard output stays empty.
TEST(Run, UsageWithFewerThanTwoArguments) {
    // The first set names its type because the loop deduces the element type from it; the nested
    // braces of the second give nothing to deduce from.
    for (std::vector<std::string> arguments : {std::vector<std::string>{}, {"only.cfg"}}) {
        TempFolder folder;
        ToolRun run = runTool(arguments, folder.path);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Syntax:      ZEL_CNT <cfgfile> <outfile>"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("<outfile>  output file name"), std::string::npos);
        // The folder starts out empty and is the tool's working folder, so even a report or
        // temporary file made before the arguments were counted would show here.
        EXPECT_TRUE(folderEntries(folder.path).empty()) << "no file may be created";
    }
}

// Only the first two plain arguments are used. The folder's contents are compared as well, to show
// that "extra.bbs" and "more" are not written; the configuration has headers alone, so the totals
// are all 0.
TEST(Run, ExtraArgumentsAreIgnored) {
    TempFolder folder;
    writeFile(folder / "a.cfg", kPlainHeaders);
    ToolRun run = runTool({"a.cfg", "r.bbs", "extra.bbs", "more"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"), kPlainOpening + closingBlock(0, 0, 0));
    EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"a.cfg", "r.bbs"}));
}

// Each case is one line after the headers and gives one directory, even when it names no listing.
// The path is cut from columns 1 to 32 and the rest is the description, blanks included: of the 36
// blanks in the last case, 4 are left after the colour code.
TEST(Run, EntryLinesOfEveryKind) {
    TempFolder folder;
    writeFile(folder / "one.lst", oneFileListing(345));
    struct {
        const char* what;
        std::string entry;
        int files;
        std::string reportLine;
    } cases[] = {
        {"a listing and a description", entryLine("one.lst", "Games"), 1,
         "@X0F    1@X0A         1@X0C            345  @X0BGames\r\n"},
        {"a bare listing name", "one.lst", 1,
         "@X0F    1@X0A         1@X0C            345  @X0B\r\n"},
        {"an empty entry line names no listing", "", 0,
         "@X0F    1@X0A         0@X0C              0  @X0B\r\n"},
        {"an all-blank entry line", blanks(36), 0,
         "@X0F    1@X0A         0@X0C              0  @X0B    \r\n"},
    };
    // The folder is shared by the cases, so the configuration is rewritten and the report of the
    // case before is replaced each time. The total stays at 0 megabytes, as 345 bytes round down.
    for (const auto& c : cases) {
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({c.entry}));
        ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(readFile(folder / "r.bbs"),
                  kPlainOpening + c.reportLine + closingBlock(1, c.files, 0))
            << c.what;
    }
}

// Lines ending in a bare line feed are read like DOS lines, but the report is still written with
// CR LF. The description is compared up to its line end, so a stray character there would show.
TEST(Run, LineFeedOnlyConfiguration) {
    TempFolder folder;
    writeFile(folder / "one.lst", oneFileListing(2048));
    writeFile(folder / "a.cfg", "h1\nh2\nh3\nh4\nh5\n" + entryLine("one.lst", "Unix-made") + "\n");
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         1@X0C           2048  @X0BUnix-made\r\n" +
                  closingBlock(1, 1, 0));
}

// File names are used whole, however long: nothing is cut at 79 characters.
TEST(Run, LongFileNamesAreUsedWhole) {
    // The configuration and the report both lie below three nested folders, so both names are long
    // on the way in and on the way out.
    TempFolder folder;
    std::string deep = "a-folder-with-a-rather-long-name/and-another-one-below-it/and-a-third";
    test::makeFolders(folder / deep);
    std::string config = deep + "/the-configuration-file-of-the-file-areas.cfg";
    std::string report = deep + "/the-report-display-file-the-callers-see.bbs";
    // Keeps the test meaningful: the name is 114 characters now, and if someone shortened the
    // folders or the file name to 79 or fewer, the run would pass without proving anything.
    ASSERT_GT(config.size(), 79u);
    writeFile(folder / deep + "/x.lst", oneFileListing(1));
    writeFile(folder / config, kPlainHeaders);
    ToolRun run = runTool({config, report}, folder.path);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / report), kPlainOpening + closingBlock(0, 0, 0));
}

// Exact halves go to the even neighbour: 2.5 gives 2 but 3.5 gives 4, and 0.5 gives 0. Negative
// totals mirror this, so -2.5 gives -2. The cases one byte to either side of a half show that only
// the exact half is treated so.
TEST(RoundMegabytes, HalfwayGoesToEven) {
    const std::int64_t mb = kMegabyte;
    struct {
        std::int64_t bytes, megabytes;
    } cases[] = {
        {0, 0},
        {mb * 5 / 2, 2},      // 2.5
        {mb * 7 / 2, 4},      // 3.5
        {mb * 3 / 2 - 1, 1},  // just under 1.5
        {mb * 3 / 2, 2},
        {mb / 2, 0},
        {mb / 2 + 1, 1},
        {mb - 1, 1},
        {-mb * 5 / 2, -2},
        {-mb * 7 / 2, -4},
        {-mb / 2 - 1, -1},
        {-mb / 2, 0},
        {-1, 0},
        {30LL * 99999999, 2861},  // past 32 bits: 2861.02 megabytes
    };
    // The products are formed in 64 bits before the division, so mb * 5 / 2 is exactly 2621440
    // bytes; the byte count is printed on failure to tell the cases apart.
    for (const auto& c : cases) EXPECT_EQ(roundMegabytes(c.bytes), c.megabytes) << c.bytes;
}

// Megabytes are rounded once, over the exact byte total of all directories.
TEST(Run, MegabyteTotals) {
    // The cases with several directories tell one rounding from many. Three halves make 1.5 and
    // give 2, where rounding each first would give 0. Three times 99999999 bytes is 286.10 and
    // gives 286, where three rounded directories of 95 would give 285.
    const std::int64_t mb = kMegabyte;
    struct {
        std::vector<std::int64_t> directoryBytes;
        int megabytes;
    } cases[] = {
        {{mb * 5 / 2}, 2},
        {{mb * 7 / 2}, 4},
        {{mb * 3 / 2 - 1}, 1},
        {{mb / 2, mb / 2, mb / 2}, 2},
        {{mb / 4, mb / 4}, 0},
        {{-mb * 5 / 2}, -2},
        {{99999999, 99999999, 99999999}, 286},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::vector<std::string> entries;
        // One listing and one entry for each byte count, named d0.lst, d1.lst and so on, so the
        // directory and file totals both equal the number of counts.
        for (std::size_t i = 0; i < c.directoryBytes.size(); ++i) {
            std::string name = "d" + std::to_string(i) + ".lst";
            writeFile(folder / name, oneFileListing(c.directoryBytes[i]));
            entries.push_back(entryLine(name, "d"));
        }
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines(entries));
        ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string report = readFile(folder / "r.bbs");
        int count = static_cast<int>(c.directoryBytes.size());
        // Only the end of the report is compared, as many bytes as the expected closing block has.
        // A report shorter than that makes the start position wrap, and substr throws, which also
        // fails the test.
        EXPECT_EQ(report.substr(report.size() - closingBlock(count, count, c.megabytes).size()),
                  closingBlock(count, count, c.megabytes))
            << c.directoryBytes[0];
    }
}

// Thirty files of 99999999 bytes make 2999999970, more than a signed 32-bit number can hold but
// less than 4 GiB. The sum still fits the 15-column byte field, with five blanks before it.
TEST(Run, AListingPast32BitsShowsItsTrueTotal) {
    TempFolder folder;
    std::vector<std::string> lines(30, "HUGE.ISO     99999999 01-01-99  a disc image");
    writeFile(folder / "big.lst", dosLines(lines));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("big.lst", "Images")}));
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A        30@X0C     2999999970  @X0BImages\r\n" +
                  closingBlock(1, 30, 2861));
}

// Sums past 4 GiB in a directory and in the run's total, where a 32-bit
// count would have wrapped.
TEST(Run, TotalsPast32BitsStayExact) {
    // Each directory adds up to 4999999950 bytes, above 4294967296, and the run to 9999999900,
    // which is 9536.74 megabytes and rounds to 9537. Two directories are needed to show that the
    // run's total is as wide as a directory's.
    TempFolder folder;
    std::vector<std::string> lines(50, "HUGE.ISO     99999999 01-01-99  a disc image");
    writeFile(folder / "one.lst", dosLines(lines));
    writeFile(folder / "two.lst", dosLines(lines));
    writeFile(folder / "a.cfg",
              kPlainHeaders + dosLines({entryLine("one.lst", "One"), entryLine("two.lst", "Two")}));
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A        50@X0C     4999999950  @X0BOne\r\n" +
                  "@X0F    2@X0A        50@X0C     4999999950  @X0BTwo\r\n" +
                  closingBlock(2, 100, 9537));
}

#ifndef _WIN32  // made with POSIX's own calls
// A listing of 3 GiB, past where 32-bit file offsets end: one file line whose
// description runs on through a hole of 3 GiB, then the last lines. The hole
// takes no disk space, but the whole of it is read.
TEST(Run, AListingOfThreeGigabytesIsReadToItsEnd) {
    TempFolder folder;
    // The constant is made an off_t before the shift, because 3 shifted by 30 does not fit an int.
    const off_t hole = off_t{3} << 30;
    // The text stops in the middle of the description without a line end, so the zero bytes read
    // from the hole belong to this same line. Its size, in columns 14 to 21, must be kept while
    // gigabytes of description pass by.
    std::string head = "BIG.ISO      99999999 01-01-99  and then ";
    // The first line end closes the giant line. Then come a file, a continuation line that starts
    // with blanks and so is not counted, and another file: 99999999 + 123 + 4567 = 100004689 bytes
    // in 3 files.
    std::string tail = "\r\n" + dosLines({test::listingLine("LAST.ZIP", "123", " 01-01-99  a"),
                                          "                      | more of it",
                                          test::listingLine("END.ZIP", "4567", " 01-01-99  b")});
    int fd = ::open((folder / "big.lst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // The second write lands far past the end of the first, which is what leaves the hole. It is
    // tried only if the first succeeded, and a short write counts as a failure.
    bool written =
        ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        ::pwrite(fd, tail.data(), tail.size(), hole) == static_cast<ssize_t>(tail.size());
    struct stat info;
    ASSERT_EQ(::fstat(fd, &info), 0);
    ::close(fd);
    // Blocks are 512 bytes here, so 2048 of them are 1 MiB. More than that means the file system
    // filled the hole with real data, and the test is skipped, as it is when a write failed.
    if (!written || info.st_blocks > 2048) {
        GTEST_SKIP() << "this file system has no room for a sparse 3 GiB file";
    }
    // Checks the file itself before the run, so that a listing of the wrong length is not taken
    // for an error of the tool.
    ASSERT_EQ(info.st_size, hole + static_cast<off_t>(tail.size()));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("big.lst", "Big")}));
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         3@X0C      100004689  @X0BBig\r\n" +
                  closingBlock(1, 3, 95));
}

// Files dated after 2038, as a wrong clock or an old archive's dates make
// them: the folder and listing found the DOS way, the old report replaced
// with its permission bits kept.
TEST(Run, FilesDatedAfter2038AreUsed) {
    TempFolder folder;
    // The folder and file are made in mixed case while the configuration names them in capitals
    // with a backslash, so finding them takes a search of the folders. That search has to cope
    // with the dates too.
    ASSERT_EQ(::mkdir((folder / "Areas").c_str(), 0755), 0);
    writeFile(folder / "Areas/Util.Lst", oneFileListing(1234));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("AREAS\\UTIL.LST", "Util")}));
    writeFile(folder / "r.bbs", "old");
    // Set explicitly, as the bits of a newly written file depend on the umask. 0640 differs from
    // the usual 0644, so a report made anew with default permissions would be noticed.
    ASSERT_EQ(::chmod((folder / "r.bbs").c_str(), 0640), 0);
    // The first second of 2040 in UTC, for both access and modification time. A signed 32-bit time
    // ends at 2147483647, in January 2038.
    const timespec in2040[2] = {{2208988800, 0}, {2208988800, 0}};
    // The dates are set after all files are written, because writing would set them back to the
    // present, for the folder as well as for the files.
    for (const char* name : {"Areas/Util.Lst", "r.bbs", "Areas"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), in2040, 0), 0) << name;
    }
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         1@X0C           1234  @X0BUtil\r\n" +
                  closingBlock(1, 1, 0));
    struct stat info;
    ASSERT_EQ(::stat((folder / "r.bbs").c_str(), &info), 0);
    // The mask drops the file type and leaves the permission bits with set-user, set-group and
    // sticky.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
#endif

// Every failure: its code and location on standard output, the file named on
// standard error, and the earlier report byte for byte as it was.
TEST(Run, FailuresKeepTheOldReport) {
    // Differs from anything these runs would write, so even a replacement by a complete new report
    // would be noticed.
    const std::string oldReport = "@CLS@\r\nyesterday's bulletin\r\n";
    // The status is the DOS Pascal run-time error number: 2 for a file not found, 3 for a path not
    // found, 5 for access denied, 101 for a failed disk write. The location tells the step: 0010
    // creating the report, 0020 opening the configuration, 0050 opening a listing, 0060 reading
    // it, 0080 writing the report. When both report folder and configuration are missing, the
    // report's error comes out, which fixes the order of the two steps.
    struct {
        const char* what;
        std::vector<std::string> arguments;
        int status;
        const char* location;
        std::string errorText;
    } cases[] = {
        {"missing configuration",
         {"missing.cfg", "r.bbs"},
         2,
         "0001:0020",
         "cannot open configuration 'missing.cfg': No such file or directory"},
        {"configuration in a missing folder",
         {"nodir/a.cfg", "r.bbs"},
         3,
         "0001:0020",
         "cannot open configuration 'nodir/a.cfg'"},
        {"missing report folder, checked before the configuration",
         {"missing.cfg", "nodir/r.bbs"},
         3,
         "0001:0010",
         "cannot create report 'nodir/r.bbs'"},
        {"missing listing after earlier ones",
         {"lost.cfg", "r.bbs"},
         2,
         "0001:0050",
         "cannot open listing 'areas/lost.lst': No such file or directory"},
        {"listing in a missing folder",
         {"lostdir.cfg", "r.bbs"},
         3,
         "0001:0050",
         "cannot open listing 'gone/x.lst'"},
        {"listing that is a folder",
         {"folder.cfg", "r.bbs"},
         5,
         "0001:0060",
         "cannot read listing 'areas'"},
        {"report path that is a folder",
         {"a.cfg", "areas"},
         5,
         "0001:0010",
         "cannot create report 'areas'"},
#ifndef _WIN32
        {"report on a full disk",
         {"a.cfg", "/dev/full"},
         101,
         "0001:0080",
         "cannot write report '/dev/full': No space left on device"},
#endif
    };
    for (const auto& c : cases) {
        TempFolder folder;
        // This folder has two further uses: it is the listing that cannot be read and the report
        // path that cannot be replaced.
        ASSERT_EQ(test::makeFolder(folder / "areas"), 0);
        writeFile(folder / "areas/one.lst", oneFileListing(100));
        std::string good = entryLine("areas/one.lst", "One");
        // The good listing comes before each bad one, so those runs fail after directories have
        // already been counted, when a partly made report could be left behind.
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({good, good}));
        writeFile(folder / "lost.cfg",
                  kPlainHeaders + dosLines({good, good, entryLine("areas/lost.lst", "Lost")}));
        writeFile(folder / "lostdir.cfg", kPlainHeaders + dosLines({good, "gone/x.lst"}));
        writeFile(folder / "folder.cfg", kPlainHeaders + dosLines({good, "areas"}));
        writeFile(folder / "r.bbs", oldReport);
        // Taken after all files are in place and before the run, so that any difference afterwards
        // is the tool's doing.
        std::vector<std::string> before = folderEntries(folder.path);

        ToolRun run = runTool(c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << c.what;
        // The number is always three digits, so 2 prints as 002 and 101 as it is. The padding here
        // covers one-digit and three-digit codes, which is all the table has; a two-digit code
        // would need one zero.
        EXPECT_EQ(run.out, "Runtime error " + std::string(c.status < 10 ? "00" : "") +
                               std::to_string(c.status) + " at " + c.location + ".\r\n")
            << c.what;
        // Searching backwards from position 0 can match only at the start, so this is a test for a
        // prefix. Cases that leave out the system's own reason accept whatever wording follows.
        EXPECT_EQ(run.err.rfind("zel_cnt: " + c.errorText, 0), 0u) << c.what << ": " << run.err;
        // Exactly one line end: the message is a single line and nothing else is told.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(readFile(folder / "r.bbs"), oldReport) << c.what;
        // Catches a temporary file that was not removed, which the comparison of the old report
        // alone would miss.
        EXPECT_EQ(folderEntries(folder.path), before) << c.what << ": no file left behind";
    }
}

#ifndef _WIN32
// Ctrl-C or SIGTERM in the middle of a run: status 255, no message, and the
// earlier report untouched.
TEST(Run, InterruptKeepsTheOldReport) {
    // Both signals must give the same outcome, so each gets a fresh folder and a run of its own.
    for (int signal : {SIGINT, SIGTERM}) {
        TempFolder folder;
        writeFile(folder / "one.lst", oneFileListing(100));
        // Reading a FIFO waits until someone writes to it. The run is thus held at its second
        // listing, and the signal arrives in the middle of the work instead of racing against its
        // end.
        ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
        writeFile(folder / "a.cfg",
                  kPlainHeaders + dosLines({entryLine("one.lst", "One"), "slow.lst"}));
        writeFile(folder / "r.bbs", "old bulletin");
        std::vector<std::string> before = folderEntries(folder.path);
        ToolRun run =
            test::runToolAndSignal({"a.cfg", "r.bbs"}, folder.path, folder / "slow.lst", signal);
        // An exit status, not death by the signal: the tool ends itself and clears up, which the
        // folder comparison below confirms.
        EXPECT_EQ(run.status, 255) << signal;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readFile(folder / "r.bbs"), "old bulletin");
        EXPECT_EQ(folderEntries(folder.path), before);
    }
}
#endif

#ifndef _WIN32
// Pipes and sockets by name, and symbolic links, are POSIX's (the same on
// Windows is in windows_test.cpp).

// The options: a table of argument lists and what each gives. A wrong call
// names what is wrong (and the choices), points at --help the GNU way, and
// writes no file.
TEST(Run, OptionsAndTheirOutcomes) {
    // The table fixes the order of reading. Words are taken left to right, so --help before a bad
    // --format still gives the help, while a bad --format before it is a complaint. Of two
    // --format options the later counts, and an option that needs a value takes the next word even
    // if that is --help.
    const std::string help = helpText(), version = "zel_cnt " ZEL_VERSION "\n";
    // The choices in the order the complaint prints them. The message is compared whole, so a new
    // dialect or a new order has to be entered here too.
    const std::string formats =
        "; valid arguments are 'pcboard', 'ansi', 'pipe', 'ctrl-a', 'ascii', 'json'";
    const std::string styles = "; valid arguments are 'pcboard', 'entries', 'files-bbs'";
    const std::string usage = "Syntax:      ZEL_CNT <cfgfile> <outfile>";
    // Names and values are treated differently: an option name may be shortened, as in --form for
    // --format, but a value must be spelled exactly, so ANSI is refused. A lone "-" is a file of
    // that name, and after "--" even --format=ansi is a plain argument, here the report's name.
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;          // a complaint is followed by the pointer to --help
        std::string report;       // the report file written, if any
        std::string reportStart;  // how it starts: which dialect it is in
    } cases[] = {
        // clang-format off
        {{"--help"}, 0, help, "", "", ""},
        {{"-h"}, 0, help, "", "", ""},
        {{"a.cfg", "r.bbs", "--help"}, 0, help, "", "", ""},
        {{"--help", "--format=nope"}, 0, help, "", "", ""},
        {{"--version"}, 0, version, "", "", ""},
        {{"--version", "a.cfg", "r.bbs"}, 0, version, "", "", ""},
        {{"a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"--format=pcboard", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"--format=ansi", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "\x1b[2J"},
        {{"--format", "pipe", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "|CL\r\n"},
        {{"a.cfg", "--format=ctrl-a", "r.bbs"}, 0, "", "", "r.bbs", "\001L\r\n"},
        {{"a.cfg", "r.bbs", "--format", "ascii"}, 0, "", "", "r.bbs", "\r\nh1\r\n"},
        {{"--format=ascii", "a.cfg", "r.bbs", "--format=json"}, 0, "", "", "r.bbs", "{\"headers\""},
        {{"--form=json", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "{\"headers\""},
        {{"a.cfg", "r.bbs", "extra", "-", "more"}, 0, "", "", "r.bbs", "@CLS@"},
        {{"-", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\nfrom-"},
        {{"--", "-dash.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\ndash"},
        {{"--format=json", "a.cfg", "--", "--format=ansi"}, 0, "", "", "--format=ansi", "{"},
        {{"--listing=entries", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"a.cfg", "--listing", "files-bbs", "--format=ascii", "r.bbs"}, 0, "", "", "r.bbs", "\r\nh1\r\n"},
        {{"--format=nope", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'nope' for '--format'" + formats, "", ""},
        {{"--listing=files.bbs", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'files.bbs' for '--listing'" + styles, "", ""},
        {{"a.cfg", "r.bbs", "--listing"}, 1, "", "option '--listing' requires an argument" + styles, "", ""},
        {{"--format=ANSI", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'ANSI' for '--format'" + formats, "", ""},
        {{"--format=", "a.cfg", "r.bbs"}, 1, "", "invalid argument '' for '--format'" + formats, "", ""},
        {{"--format", "--help", "a.cfg", "r.bbs"}, 1, "", "invalid argument '--help' for '--format'" + formats, "", ""},
        {{"a.cfg", "r.bbs", "--format"}, 1, "", "option '--format' requires an argument" + formats, "", ""},
        {{"--nope", "a.cfg", "r.bbs"}, 1, "", "unrecognized option '--nope'", "", ""},
        {{"--frmat=json", "a.cfg", "b"}, 1, "", "unrecognized option '--frmat=json'", "", ""},
        {{"--form=JSON", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'JSON' for '--format'" + formats, "", ""},
        {{"a.cfg", "r.bbs", "--nope=3"}, 1, "", "unrecognized option '--nope=3'", "", ""},
        {{"-x", "a.cfg", "r.bbs"}, 1, "", "invalid option -- 'x'", "", ""},
        {{"--format=nope", "--help"}, 1, "", "invalid argument 'nope' for '--format'" + formats, "", ""},
        {{"--help=yes"}, 1, "", "option '--help' doesn't allow an argument", "", ""},
        {{"--format=json"}, 1, "", usage, "", ""},
        {{"--", "a.cfg"}, 1, "", usage, "", ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        // The words of the call, joined to label a failure, since the cases have no names.
        std::string call;
        for (const std::string& word : c.arguments) call += " " + word;
        TempFolder folder;
        writeFile(folder / "a.cfg", kPlainHeaders);
        // This file and the next carry a first header of their own. A report that starts with
        // "from-" or "dash" shows which configuration was read, and not only that some report was
        // written.
        writeFile(folder / "-", dosLines({"from-", "", "", "", ""}));
        writeFile(folder / "-dash.cfg", dosLines({"dash", "", "", "", ""}));
        std::vector<std::string> before = folderEntries(folder.path);

        ToolRun run = runTool(c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << call;
        EXPECT_EQ(run.out, c.out) << call;
        // Three kinds of expectation: the usage text is compared by its start only, a complaint is
        // compared whole together with the pointer to --help, and otherwise standard error must be
        // empty.
        if (c.err.rfind(usage, 0) == 0) {
            EXPECT_EQ(run.err.rfind(usage, 0), 0u) << call << ": " << run.err;
        } else if (!c.err.empty()) {
            EXPECT_EQ(run.err, "zel_cnt: " + c.err + "\nTry 'zel_cnt --help' for more information.\n")
                << call;
        } else {
            EXPECT_EQ(run.err, "") << call;
        }
        // The expected folder is what was there plus the report, if the case writes one. It is
        // sorted again because names such as "--format=ansi" do not belong at the end of the
        // sorted list.
        std::vector<std::string> after = before;
        if (!c.report.empty()) {
            after.push_back(c.report);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(readFile(folder / c.report).rfind(c.reportStart, 0), 0u) << call;
        }
        EXPECT_EQ(folderEntries(folder.path), after) << call;
    }
}

// Every dialect is written through the same temporary file: a run that
// fails leaves the earlier report as it was and nothing beside it.
TEST(Run, EveryDialectKeepsTheOldReportWhenARunFails) {
    // The second listing is missing, so each dialect fails at the same place, after one directory
    // has been counted. The error text on standard output is the same whatever the dialect.
    for (const char* dialect : {"pcboard", "ansi", "pipe", "ctrl-a", "ascii", "json"}) {
        TempFolder folder;
        writeFile(folder / "one.lst", oneFileListing(100));
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("one.lst", "One"),
                                                              entryLine("lost.lst", "Lost")}));
        writeFile(folder / "r.bbs", "yesterday's bulletin");
        std::vector<std::string> before = folderEntries(folder.path);
        ToolRun run = runTool({"--format", dialect, "a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 2) << dialect;
        EXPECT_EQ(run.out, "Runtime error 002 at 0001:0050.\r\n") << dialect;
        EXPECT_EQ(readFile(folder / "r.bbs"), "yesterday's bulletin") << dialect;
        EXPECT_EQ(folderEntries(folder.path), before) << dialect;
    }
}

// On a terminal, the help, the version and a wrong call draw no console:
// the screen gets their text alone, line feeds made CR LF by the terminal.
TEST(Run, HelpVersionAndWrongCallsDrawNoConsole) {
    // Written out in full here, as the terminal receives standard error along with standard output
    // and the comparison is of the whole text.
    const std::string complaint =
        "zel_cnt: invalid argument 'x' for '--format'; valid arguments are 'pcboard', 'ansi', "
        "'pipe', 'ctrl-a', 'ascii', 'json'\nTry 'zel_cnt --help' for more information.\n";
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string text;
    } cases[] = {
        {{"--help"}, 0, helpText()},
        {{"--version"}, 0, "zel_cnt " ZEL_VERSION "\n"},
        {{"--format=x", "a.cfg", "r.bbs"}, 1, complaint},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeFile(folder / "a.cfg", kPlainHeaders);
        test::TerminalRun run = test::runOnTerminal(c.arguments, folder.path, 25, 80);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        // Equality with the plain text leaves no room for a single escape sequence, so it also
        // shows that no console was drawn or cleared. The terminal itself puts the CR before each
        // line feed.
        EXPECT_EQ(run.screenBytes, std::regex_replace(c.text, std::regex("\n"), "\r\n"))
            << c.arguments[0];
        EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
    }
}

// Options after the plain arguments, even where getopt would stop at the
// first plain argument.
TEST(Run, OptionsAfterPlainArgumentsWithPosixlyCorrect) {
    TempFolder folder;
    writeFile(folder / "a.cfg", kPlainHeaders);
    ::setenv("POSIXLY_CORRECT", "1", 1);
    // The variable is set in the test's own environment, from which the tool takes it over, and is
    // removed straight after the run so that later tests do not see it.
    ToolRun run = runTool({"a.cfg", "r.bbs", "--format=json"}, folder.path);
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs").rfind("{\"headers\"", 0), 0u);
}

// The section of `text` from the line `heading` to the next line starting
// with `nextHeading`.
std::string section(const std::string& text, const std::string& heading,
                    const std::string& nextHeading) {
    // The search includes the line ends on both sides, so only a whole line counts as the heading,
    // and it cannot be the very first line of the text.
    std::size_t start = text.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    // The function returns a value, so an ASSERT cannot be used; the failure is recorded above and
    // an empty section lets the caller go on.
    if (start == std::string::npos) return "";
    // Starts after the heading's own line, since that heading also begins with `nextHeading` and
    // would otherwise end the section at once. A deeper heading such as "###" does not end it,
    // because "## " has a blank after two signs.
    std::size_t end = text.find("\n" + nextHeading, start + heading.size() + 2);
    // Without a next heading the section runs to the end of the text.
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "--format", "-h" and the like, not the "-a" of "ctrl-a".
std::set<std::string> optionWords(const std::string& text) {
    std::set<std::string> words;
    // The first group asks for the start of the text or a character that is no letter, digit or
    // dash before the option; this is what rules out the dash inside a word. The second group
    // stops at "=", so "--format=json" gives "--format".
    std::regex option(R"((^|[^A-Za-z0-9-])(--?[a-z][a-z-]*))");
    for (std::sregex_iterator at(text.begin(), text.end(), option), end; at != end; ++at) {
        // Only the second group is kept, without the character before it. The set drops repeats,
        // so an option may be mentioned any number of times.
        words.insert((*at)[2]);
    }
    return words;
}

// --help, the README and the manual page name the same options and the same
// dialects, and the version is the build's.
TEST(Run, HelpReadmeAndManualPageAgree) {
    ToolRun run = runTool({"--help"}, ".");
    ASSERT_EQ(run.status, 0);
    // Cut off before the options so that words in the syntax part above do not count. If the
    // heading is gone, substr throws and the test fails.
    std::string help = run.out.substr(run.out.find("\nOptions:\n"));
    std::set<std::string> options = optionWords(help);
    EXPECT_EQ(options,
              (std::set<std::string>{"--format", "--listing", "-h", "--help", "--version"}));
    // The values each option takes, as --help lists them under it.
    auto choicesOf = [&help](const std::string& option) {
        // An option's block runs from its own line, indented by two blanks, to the next line that
        // starts the same way. Searching from one character further on keeps the option from
        // finding itself, and for the last option the block extends to the end.
        std::size_t from = help.find("\n  " + option + "=");
        std::size_t to = help.find("\n  -", from + 1);
        std::string block = help.substr(from, to - from);
        std::vector<std::string> names;
        // A choice is a name after exactly six blanks, with a blank behind it, so the layout of
        // the help text is part of this test. The expression is a named variable because the
        // iterator keeps a pointer to it.
        std::regex choice(R"(\n      ([a-z-]+) )");
        for (std::sregex_iterator at(block.begin(), block.end(), choice), end; at != end; ++at) {
            names.push_back((*at)[1]);
        }
        return names;
    };
    std::vector<std::string> dialects = choicesOf("--format");
    EXPECT_EQ(dialects,
              (std::vector<std::string>{"pcboard", "ansi", "pipe", "ctrl-a", "ascii", "json"}));
    std::vector<std::string> styles = choicesOf("--listing");
    EXPECT_EQ(styles, (std::vector<std::string>{"pcboard", "entries", "files-bbs"}));
    // From here on the listing styles are looked for in the documents just as the dialects are.
    // "pcboard" is in both lists and is simply checked twice.
    dialects.insert(dialects.end(), styles.begin(), styles.end());

    std::string readme = readFile(std::string(ZEL_SOURCE_DIR) + "/README.md");
    std::string manual = readFile(std::string(ZEL_SOURCE_DIR) + "/doc/zel_cnt.1");
    std::string manualOptions = section(manual, ".SH OPTIONS", ".SH ");
    // The manual page's source writes a dash as a backslash and a dash. Without this step --format
    // would not be recognised as an option, nor "ctrl-a" as a dialect.
    manualOptions = std::regex_replace(manualOptions, std::regex(R"(\\-)"), "-");
    struct {
        const char* where;
        std::string text;
    } documents[] = {
        {"README", section(readme, "## Options", "## ")},
        {"manual page", manualOptions},
    };
    for (const auto& document : documents) {
        // The sets must be equal, so a document fails both for an option it leaves out and for one
        // it names that --help does not.
        EXPECT_EQ(optionWords(document.text), options) << document.where;
        for (const std::string& dialect : dialects) {
            EXPECT_TRUE(std::regex_search(document.text, std::regex("\\b" + dialect + "\\b")))
                << document.where << " says nothing of " << dialect;
        }
    }
    // The manual page and the README each carry the version in their text, so raising the build's
    // version means changing both documents.
    EXPECT_NE(manual.find("\"zel_cnt " ZEL_VERSION "\""), std::string::npos)
        << "manual page version";
    EXPECT_NE(readme.find("zel-cnt_" ZEL_VERSION "_amd64.deb"), std::string::npos);
}

// A FILES.BBS area named the DOS way: the sizes come from the folder, a
// listed file that is not there counts 0 bytes and is told of on standard
// error, and the run still completes.
TEST(Run, FilesBbsAreaTakesItsSizesFromTheFolder) {
    TempFolder folder;
    ASSERT_EQ(test::makeFolder(folder / "areas"), 0);
    ASSERT_EQ(test::makeFolder(folder / "areas/util"), 0);
    // Three of the five lines name files: the indented line continues a description and the one
    // starting with dashes is a comment. GONE.ZIP is deliberately not created.
    writeFile(folder / "areas/util/files.bbs",
              dosLines({"PKZ204G.EXE  PKZIP 2.04g", " | Creates .ZIP", "GONE.ZIP     Offline",
                        "-- comment", "Tde32.zip    Thomson-Davis"}));
    // On disk the names differ in case from the listing, in both directions: small letters for
    // PKZ204G.EXE and capitals for Tde32.zip. Found sizes add up to 1234 + 66 = 1300, while the
    // missing file still counts as the third.
    writeFile(folder / "areas/util/pkz204g.exe", std::string(1234, 'x'));
    writeFile(folder / "areas/util/TDE32.ZIP", std::string(66, 'y'));
    writeFile(folder / "a.cfg",
              kPlainHeaders + dosLines({entryLine("AREAS\\UTIL\\FILES.BBS", "Util")}));

    ToolRun run = runTool({"--listing=files-bbs", "a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    // The area is named as the configuration spells it, with backslashes, and not by the path that
    // was found.
    EXPECT_EQ(run.err, "zel_cnt: 'AREAS\\UTIL\\FILES.BBS': 1 listed file not found\n");
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         3@X0C           1300  @X0BUtil\r\n" +
                  closingBlock(1, 3, 0));

    // The same area counted the default way: every line not starting with a
    // blank is a file, and no size is in columns 14 to 21; nothing is told.
    ToolRun plain = runTool({"a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_NE(readFile(folder / "r.bbs").find("@X0A         4@X0C              0"),
              std::string::npos);
}

// On a terminal the line of listed files not found waits until the console
// is finished, so that it cannot tear the picture.
TEST(Run, NotesWaitForTheConsoleToFinish) {
    TempFolder folder;
    writeFile(folder / "files.bbs", dosLines({"GONE.ZIP     Offline"}));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("files.bbs", "Gone")}));
    test::TerminalRun run =
        test::runOnTerminal({"--listing=files-bbs", "a.cfg", "r.bbs"}, folder.path, 25, 80);
    EXPECT_EQ(run.status, 0);
    std::size_t note = run.screenBytes.find("zel_cnt: 'files.bbs': 1 listed file not found");
    ASSERT_NE(note, std::string::npos) << run.screenBytes;
    // No escape sequence may follow the note. If none was sent at all, rfind gives npos, the
    // largest value, and the check fails as well, so the test also requires that a console was
    // drawn.
    EXPECT_LT(run.screenBytes.rfind('\x1b'), note) << "the note came before the console ended";
}

// --help or --version that cannot be written is a failure, not a success.
TEST(Run, HelpIntoAFullDiskFails) {
    for (const char* option : {"--help", "--version"}) {
        // The tool is started by hand here, as its standard output has to be a device of the
        // test's choosing.
        pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            // On Linux each write to this device fails as if the disk were full, though opening it
            // succeeds. The tool can therefore notice the failure only by checking its writes.
            int full = ::open("/dev/full", O_WRONLY);
            int none = ::open("/dev/null", O_WRONLY);
            ::dup2(full, 1);
            ::dup2(none, 2);
            // The child must not come back from this call, or it would go on with the parent's
            // part of the test.
            test::execTool({option});
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // The exit status has a meaning only if the child ended by itself, so this is checked
        // first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 101) << option;
    }
}

// Runs the tool in `folder` with standard output or error (`fd`) writing
// into a pipe or a socket, and gives what came through it; the other of the
// two goes to `run.err`.
ToolRun runIntoStream(const std::vector<std::string>& arguments, const std::string& folder, int fd,
                      bool socket) {
    // The parent reads from ends[0] and the tool writes into ends[1], for a pipe and a socket
    // alike. Both are marked close-on-exec; the copies made by dup2 are not, so the tool inherits
    // only its standard streams.
    int ends[2];
    int made = socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                      : ::pipe2(ends, O_CLOEXEC);
    EXPECT_EQ(made, 0);
    // A folder apart from the one the tool works in, so that the captured file does not appear
    // when the caller lists that folder.
    TempFolder capture;
    std::string otherPath = capture / "other";
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        // A status of its own for a failed start, which the caller sees as an unexpected result
        // instead of a run in the wrong folder.
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        int none = ::open("/dev/null", O_RDONLY);
        int other = ::open(otherPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(none, 0);
        ::dup2(other, fd == 1 ? 2 : 1);
        ::dup2(ends[1], fd);
        ::close_range(3, ~0u, 0);
        test::execTool(arguments);
    }
    ::close(ends[1]);
    // The parent has given up its copy of the writing end above; while it held one, reading would
    // never come to an end. Everything is read before the child is waited for, since a tool facing
    // a full pipe would block and never exit.
    ToolRun run;
    char block[4096];
    ssize_t got;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) run.out.append(block, got);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // An ended child gives its exit status; one killed by a signal gives 128 plus the signal's
    // number, as shells do, so the two are not confused with ordinary codes.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // Read only after the child has ended, when the other stream is complete.
    run.err = readFile(otherPath);
    return run;
}

// A report path behind which stands the tool's own standard output or
// error, a pipe or a socket: the whole report goes through it.
TEST(Run, ReportIntoAPipeOrASocket) {
    TempFolder folder;
    writeFile(folder / "one.lst", oneFileListing(345));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("one.lst", "Games")}));
    // The links reach the tool's own output by one step, by the /proc name, and by a link to a
    // link, so the path has to be followed to its end. Comparing the name with a few known ones
    // would not be enough.
    ASSERT_EQ(::symlink("/dev/stdout", (folder / "to-stdout").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/fd/1", (folder / "to-proc").c_str()), 0);
    ASSERT_EQ(::symlink("to-stdout", (folder / "to-link").c_str()), 0);
    const std::string expected = kPlainOpening +
                                 "@X0F    1@X0A         1@X0C            345  @X0BGames\r\n" +
                                 closingBlock(1, 1, 0);
    struct {
        const char* path;
        int fd;
    } cases[] = {
        {"/dev/stdout", 1}, {"/dev/stderr", 2}, {"/dev/fd/1", 1}, {"/proc/self/fd/1", 1},
        {"/dev/fd/2", 2},   {"to-stdout", 1},   {"to-proc", 1},   {"to-link", 1},
    };
    std::vector<std::string> before = folderEntries(folder.path);
    // Linux does not let a socket be opened by name, even through /proc/self/fd, so the socket
    // cases work only if the tool writes to the descriptor it already has.
    for (bool socket : {false, true}) {
        for (const auto& c : cases) {
            std::string what = std::string(c.path) + (socket ? " on a socket" : " on a pipe");
            // The chosen stream comes back in `out` even when it is standard error, and the other
            // one in `err`. Both must be exact: the report alone on one, nothing on the other.
            ToolRun run = runIntoStream({"a.cfg", c.path}, folder.path, c.fd, socket);
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            EXPECT_EQ(run.out, expected) << what;
            EXPECT_EQ(run.err, "") << what;
            // The links count as entries too, so this also notices one that was removed, as well
            // as a temporary file left beside them.
            EXPECT_EQ(folderEntries(folder.path), before) << what << ": nothing made beside";
        }
    }
}

// However the report path reaches the configuration, the run stops before
// anything is written, and the configuration keeps every byte.
TEST(Run, TheConfigurationIsNeverReplaced) {
    TempFolder folder;
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
    writeFile(folder / "one.lst", oneFileListing(345));
    const std::string config = kPlainHeaders + dosLines({entryLine("one.lst", "Games")});
    writeFile(folder / "zel_cnt.cfg", config);
    writeFile(folder / "copy.cfg", config);
    ASSERT_EQ(::symlink("zel_cnt.cfg", (folder / "link.bbs").c_str()), 0);
    // A link's target is taken from the folder the link is in, hence the "../". From the working
    // folder the same text would lead elsewhere.
    ASSERT_EQ(::symlink("../link.bbs", (folder / "sub/link.bbs").c_str()), 0);
    // A hard link has a path of its own and no target to follow, so it can be recognised only by
    // the file's identity, not by comparing resolved paths.
    ASSERT_EQ(::link((folder / "zel_cnt.cfg").c_str(), (folder / "hard.bbs").c_str()), 0);
    ASSERT_EQ(::symlink("later.bbs", (folder / "dangling.bbs").c_str()), 0);
    // In each pair the two names lead to one file, so the run must refuse. The last pair turns it
    // round: the configuration is given by the link and the report by the plain name.
    struct {
        const char* what;
        std::string configPath, reportPath;
    } same[] = {
        {"the same path", "zel_cnt.cfg", "zel_cnt.cfg"},
        {"a ./ prefix", "zel_cnt.cfg", "./zel_cnt.cfg"},
        {"a folder and back", "zel_cnt.cfg", "sub/../zel_cnt.cfg"},
        {"the whole path", "zel_cnt.cfg", folder / "zel_cnt.cfg"},
        {"a symlink", "zel_cnt.cfg", "link.bbs"},
        {"a symlink to a symlink", "zel_cnt.cfg", "sub/link.bbs"},
        {"a hard link", "zel_cnt.cfg", "hard.bbs"},
        {"the configuration by a symlink", "link.bbs", "zel_cnt.cfg"},
    };
    std::vector<std::string> before = folderEntries(folder.path);
    for (const auto& c : same) {
        ToolRun run = runTool({c.configPath, c.reportPath}, folder.path);
        // Reported like a report that cannot be created, with access denied at the first step, but
        // with a reason of its own on standard error.
        EXPECT_EQ(run.status, 5) << c.what;
        EXPECT_EQ(run.out, "Runtime error 005 at 0001:0010.\r\n") << c.what;
        EXPECT_EQ(run.err, "zel_cnt: cannot create report '" + c.reportPath +
                               "': it is the configuration file\n")
            << c.what;
        // Read by its plain name whichever path the case used, as every one of them leads to this
        // file.
        EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config) << c.what;
        EXPECT_EQ(folderEntries(folder.path), before) << c.what << ": nothing written";
    }

    const std::string report = kPlainOpening +
                               "@X0F    1@X0A         1@X0C            345  @X0BGames\r\n" +
                               closingBlock(1, 1, 0);
    // Here the paths lead to different files and the run must go through. The copy has the same
    // bytes as the configuration, yet it is another file and is replaced. For the dangling link,
    // the report has to appear at the link's target, so replacing the link itself would fail.
    struct {
        const char* what;
        std::string reportPath, writtenAt;
    } different[] = {
        {"a report beside it", "r.bbs", "r.bbs"},
        {"a report that does not exist yet", "new.bbs", "new.bbs"},
        {"a copy of the configuration", "copy.cfg", "copy.cfg"},
        {"a symlink to no file yet", "dangling.bbs", "later.bbs"},
    };
    // Made only now, after the refused runs, so that it is not part of the folder list they were
    // compared with.
    writeFile(folder / "r.bbs", "old");
    for (const auto& c : different) {
        ToolRun run = runTool({"zel_cnt.cfg", c.reportPath}, folder.path);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(readFile(folder / c.writtenAt), report) << c.what;
        EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config) << c.what;
    }
}
#endif

}  // namespace
}  // namespace zel
