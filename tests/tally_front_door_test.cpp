// The tally's front door: every style over every kind of listing path, read
// for the run (scanListing) and for the check (surveyListing), which must
// agree; and byte totals that would pass the largest value stay at it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "run_support.h"
#include "tally/tally.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::TempFolder;
using test::writeFile;

// Runs each row of a table through scanListing and then surveyListing on the same scanner, and
// compares both with the row's expected style, counts or failure point. The working folder is
// switched to a temporary tree first, as the table's paths are relative, and switched back at the
// end. The second test writes listings whose sizes overflow a 64-bit sum, checks the scanned
// totals, then runs the whole tool on a configuration naming them and searches its JSON report.
TEST(FrontDoor, EveryStyleOverEveryKindOfPath) {
    TempFolder folder;
    test::makeFolder(folder / "area");
    writeFile(folder / "area/A.ZIP", std::string(5, 'x'));
    // The line fits PCBoard's columns and has the shape of an entry, so pcboard and entries both
    // count 1 file of 5 bytes, while automatic must settle on entries.
    const std::string list = dosLines({test::listingLine("A.ZIP", "5", "  01-01-94  x")});
    writeFile(folder / "area/LIST.DIR", list);
    // Read as a folder, the area holds two files, A.ZIP and LIST.DIR itself, so the listing's own
    // length joins the 5 bytes.
    const std::int64_t folderBytes = 5 + static_cast<std::int64_t>(list.size());
    using S = ListingStyle;
    constexpr std::optional<FailurePoint> none;
    constexpr FailurePoint atOpen = FailurePoint::openListing, atRead = FailurePoint::readListing;
    struct {
        ListingStyle style;
        const char* path;
        // The style the result must name. It differs from the style asked for only under
        // automatic: pcboard for an empty path, entries for the list, folder for the area.
        ListingStyle read;
        std::int64_t files, bytes;
        std::optional<FailurePoint> failure;
    } cases[] = {
        // clang-format off
        {S::pcboard,   "",              S::pcboard,  0, 0, none},
        {S::pcboard,   "area/LIST.DIR", S::pcboard,  1, 5, none},
        {S::pcboard,   "area",          S::pcboard,  0, 0, atRead},
        {S::pcboard,   "AREA\\list.dir", S::pcboard, 1, 5, none},
        {S::pcboard,   "area/GONE.DIR", S::pcboard,  0, 0, atOpen},
        {S::entries,   "",              S::entries,  0, 0, none},
        {S::entries,   "area/LIST.DIR", S::entries,  1, 5, none},
        {S::entries,   "area",          S::entries,  0, 0, atRead},
        {S::entries,   "AREA\\list.dir", S::entries, 1, 5, none},
        {S::entries,   "area/GONE.DIR", S::entries,  0, 0, atOpen},
        {S::filesBbs,  "",              S::filesBbs, 0, 0, none},
        {S::filesBbs,  "area/LIST.DIR", S::filesBbs, 1, 5, none},
        {S::filesBbs,  "area",          S::filesBbs, 0, 0, atRead},
        {S::filesBbs,  "AREA\\list.dir", S::filesBbs, 1, 5, none},
        {S::filesBbs,  "area/GONE.DIR", S::filesBbs, 0, 0, atOpen},
        {S::folder,    "",              S::folder,   0, 0, none},
        {S::folder,    "area/LIST.DIR", S::folder,   0, 0, atOpen},
        {S::folder,    "area",          S::folder,   2, folderBytes, none},
        {S::folder,    "C:AREA\\",      S::folder,   2, folderBytes, none},
        {S::folder,    "area/GONE",     S::folder,   0, 0, atOpen},
        {S::automatic, "",              S::pcboard,  0, 0, none},
        {S::automatic, "area/LIST.DIR", S::entries,  1, 5, none},
        {S::automatic, "area",          S::folder,   2, folderBytes, none},
        {S::automatic, "AREA\\list.dir", S::entries, 1, 5, none},
        {S::automatic, "area/GONE.DIR", S::automatic, 0, 0, atOpen},
        // clang-format on
    };
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    for (const auto& c : cases) {
        std::string what = std::string(listingStyleName(c.style)) + " over '" + c.path + "'";
        DirectoryEntry entry = writtenEntry(c.path, "");
        ListingScanner scanner;
        // Both stay empty unless a RunError is caught, so a call that wrongly succeeds differs
        // from the row just as one that fails at the wrong point does.
        std::optional<FailurePoint> scanFailed, surveyFailed;
        DirectoryTally scanned;
        ListingSurvey surveyed;
        try {
            scanned = scanListing(scanner, entry, c.style);
        } catch (const RunError& error) {
            scanFailed = error.point;
        }
        try {
            surveyed = surveyListing(scanner, entry, c.style);
        } catch (const RunError& error) {
            surveyFailed = error.point;
        }
        EXPECT_EQ(scanFailed, c.failure) << what;
        EXPECT_EQ(surveyFailed, c.failure) << what;
        // After an expected failure the results are still default values, so there is nothing more
        // to compare.
        if (c.failure) continue;
        EXPECT_EQ(scanned.style, c.read) << what;
        EXPECT_EQ(scanned.fileCount, c.files) << what;
        EXPECT_EQ(scanned.byteTotal, c.bytes) << what;
        EXPECT_EQ(surveyed.named, !entry.listingPath.empty()) << what;
        EXPECT_EQ(surveyed.style, c.read) << what;
        EXPECT_EQ(surveyed.chosen().tally.style, c.read) << what;
        EXPECT_EQ(surveyed.chosen().tally.fileCount, c.files) << what;
        EXPECT_EQ(surveyed.chosen().tally.byteTotal, c.bytes) << what;
    }
    ASSERT_EQ(::chdir(here), 0);
}

// Nine sizes of 15 hexadecimal digits pass the largest 64-bit value: in one
// listing, in one area's total, and in the run's over nine areas the total
// stays at it in every dialect's figures.
TEST(FrontDoor, ByteTotalsStayAtTheLargestValue) {
    TempFolder folder;
    // The size is 16^15 - 1 = 1152921504606846975. Eight of them still fit in 64 signed bits; the
    // ninth passes 9223372036854775807.
    const std::string huge = "A.ZIP $FFFFFFFFFFFFFFF 12-31-99";
    writeFile(folder / "nine.dir", dosLines(std::vector<std::string>(9, huge)));
    writeFile(folder / "one.dir", dosLines({huge}));
    // The five h lines fill the header, so the entries start at the sixth line.
    std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5", test::entryLine("nine.dir", "Nine")};
    for (int i = 0; i < 9; ++i) lines.push_back(test::entryLine("one.dir", "One"));
    writeFile(folder / "a.cfg", dosLines(lines));
    for (ListingStyle style : {ListingStyle::entries, ListingStyle::automatic}) {
        ListingScanner scanner;
        DirectoryTally nine = scanListing(scanner, writtenEntry(folder / "nine.dir", ""), style);
        EXPECT_EQ(nine.byteTotal, kMostBytes);
        // The flag tells a total held at the limit from one that merely equals it.
        EXPECT_TRUE(nine.bytesSaturated);
        DirectoryTally one = scanListing(scanner, writtenEntry(folder / "one.dir", ""), style);
        EXPECT_EQ(one.byteTotal, 1152921504606846975);
        EXPECT_FALSE(one.bytesSaturated);
    }
    test::ToolRun run =
        test::runTool({"--listing=entries", "--format=json", "a.cfg", "r.json"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    std::string json = test::readFile(folder / "r.json");
    EXPECT_NE(json.find("\"bytes\": 9223372036854775807, \"style\": \"entries\"}"),
              std::string::npos)
        << json;
    // Nine such sizes wrapped to 64 bits would give -8070450532247928841, so a minus sign betrays
    // a sum that was not held.
    EXPECT_EQ(json.find("\"bytes\": -"), std::string::npos) << json;
    EXPECT_EQ(json.find("-8"), std::string::npos) << "no negative megabytes:\n" << json;
}

}  // namespace
}  // namespace zel
