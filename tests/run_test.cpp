// Whole runs of the built tool: the example area, the usage text, the totals,
// and every way a run can fail, with the earlier report left as it was.
// (What needs POSIX's own calls is in run_posix_test.cpp.)
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>

#include "run/options.h"
#include "run_support.h"
#include "tally/totals.h"
#include "test_support.h"

namespace zel {
namespace {

using test::blanks;
using test::closingBlock;
using test::dosLines;
using test::entryLine;
using test::folderEntries;
using test::kPlainHeaders;
using test::kPlainOpening;
using test::kRule;
using test::oneFileListing;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// The example area shipped with the tool, counted by hand: utils.lst has a
// title, a rule and four files (202574 + 88231 + 391067 + $3A2F0 = 238320);
// games.lst three files; docs.lst two files before its Ctrl-Z.
TEST(Run, ExampleAreaGivesTheHandCountedReport) {
    TempFolder out;
    ToolRun run = runTool({"examples/zel_cnt.cfg", out / "filecnt.bbs"}, ZEL_SOURCE_DIR);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "");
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

TEST(Run, UsageWithFewerThanTwoArguments) {
    for (std::vector<std::string> arguments : {std::vector<std::string>{}, {"only.cfg"}}) {
        TempFolder folder;
        ToolRun run = runTool(arguments, folder.path);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("Syntax:      ZEL_CNT <cfgfile> <outfile>"), std::string::npos)
            << run.err;
        EXPECT_NE(run.err.find("<outfile>  output file name"), std::string::npos);
        EXPECT_TRUE(folderEntries(folder.path).empty()) << "no file may be created";
    }
}

TEST(Run, ExtraArgumentsAreIgnored) {
    TempFolder folder;
    writeFile(folder / "a.cfg", kPlainHeaders);
    ToolRun run = runTool({"a.cfg", "r.bbs", "extra.bbs", "more"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"), kPlainOpening + closingBlock(0, 0, 0));
    EXPECT_EQ(folderEntries(folder.path), (std::vector<std::string>{"a.cfg", "r.bbs"}));
}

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
    for (const auto& c : cases) {
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({c.entry}));
        ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 0) << c.what << run.err;
        EXPECT_EQ(readFile(folder / "r.bbs"),
                  kPlainOpening + c.reportLine + closingBlock(1, c.files, 0))
            << c.what;
    }
}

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
    TempFolder folder;
    std::string deep = "a-folder-with-a-rather-long-name/and-another-one-below-it/and-a-third";
    test::makeFolders(folder / deep);
    std::string config = deep + "/the-configuration-file-of-the-file-areas.cfg";
    std::string report = deep + "/the-report-display-file-the-callers-see.bbs";
    ASSERT_GT(config.size(), 79u);
    writeFile(folder / deep + "/x.lst", oneFileListing(1));
    writeFile(folder / config, kPlainHeaders);
    ToolRun run = runTool({config, report}, folder.path);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / report), kPlainOpening + closingBlock(0, 0, 0));
}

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
    for (const auto& c : cases) EXPECT_EQ(roundMegabytes(c.bytes), c.megabytes) << c.bytes;
}

// Megabytes are rounded once, over the exact byte total of all directories.
TEST(Run, MegabyteTotals) {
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
        EXPECT_EQ(report.substr(report.size() - closingBlock(count, count, c.megabytes).size()),
                  closingBlock(count, count, c.megabytes))
            << c.directoryBytes[0];
    }
}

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

// The system's reason where a file stands for a folder on the way.
#ifdef _WIN32
constexpr const char* kNotAFolderReason = "No such file or directory";
#else
constexpr const char* kNotAFolderReason = "Not a directory";
#endif

// Every failure: its code and location on standard output, the file named on
// standard error, and the earlier report byte for byte as it was.
TEST(Run, FailuresKeepTheOldReport) {
    const std::string oldReport = "@CLS@\r\nyesterday's bulletin\r\n";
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
        {"empty report name, refused before the configuration",
         {"missing.cfg", ""},
         3,
         "0001:0010",
         "cannot create report '': No such file or directory"},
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
        {"listing written the DOS way that is a folder, named as written",
         {"dosfolder.cfg", "r.bbs"},
         5,
         "0001:0060",
         "cannot read listing 'AREAS\\'"},
        {"listing under a file",
         {"underfile.cfg", "r.bbs"},
         3,
         "0001:0050",
         "cannot open listing 'areas/one.lst/x': " + std::string(kNotAFolderReason)},
        {"report path that is a folder",
         {"a.cfg", "areas"},
         5,
         "0001:0010",
         "cannot create report 'areas'"},
        {"report on a full disk",
         {"a.cfg", "full"},
         101,
         "0001:0080",
         "cannot write report 'full': No space left on device"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.status == 101 && !test::makeFullDevice(folder / "full")) continue;  // none here
        ASSERT_EQ(test::makeFolder(folder / "areas"), 0);
        writeFile(folder / "areas/one.lst", oneFileListing(100));
        std::string good = entryLine("areas/one.lst", "One");
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({good, good}));
        writeFile(folder / "lost.cfg",
                  kPlainHeaders + dosLines({good, good, entryLine("areas/lost.lst", "Lost")}));
        writeFile(folder / "lostdir.cfg", kPlainHeaders + dosLines({good, "gone/x.lst"}));
        writeFile(folder / "folder.cfg", kPlainHeaders + dosLines({good, "areas"}));
        writeFile(folder / "dosfolder.cfg", kPlainHeaders + dosLines({good, "AREAS\\"}));
        writeFile(folder / "underfile.cfg", kPlainHeaders + dosLines({good, "areas/one.lst/x"}));
        writeFile(folder / "r.bbs", oldReport);
        std::vector<std::string> before = folderEntries(folder.path);

        ToolRun run = runTool(c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << c.what;
        EXPECT_EQ(run.out, "Runtime error " + std::string(c.status < 10 ? "00" : "") +
                               std::to_string(c.status) + " at " + c.location + ".\r\n")
            << c.what;
        EXPECT_EQ(run.err.rfind("zel_cnt: " + c.errorText, 0), 0u) << c.what << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(readFile(folder / "r.bbs"), oldReport) << c.what;
        EXPECT_EQ(folderEntries(folder.path), before) << c.what << ": no file left behind";
    }
}

}  // namespace
}  // namespace zel
