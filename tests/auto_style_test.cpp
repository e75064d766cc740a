// --listing=auto: each of its four steps, with a listing made to reach it and
// one just short of it; its folders read once per run; its choice in the
// JSON report and on standard error.
#include <gtest/gtest.h>

#include <set>

#include "tally/listing_survey.h"
#include "test_support.h"
#include "textio/file_services.h"

namespace zel {
namespace {

using test::dosLines;
using test::listingLine;
using test::TempFolder;
using test::writeFile;

// The files of the area: A.ZIP 5 bytes, B.ZIP 7, C.ZIP 11, as a case asks.
void writeAreaFiles(const TempFolder& folder, const std::string& names) {
    const std::pair<char, std::size_t> sizes[] = {{'A', 5}, {'B', 7}, {'C', 11}};
    for (const auto& [letter, size] : sizes) {
        if (names.find(letter) != std::string::npos) {
            writeFile(folder / (std::string(1, letter) + ".ZIP"), std::string(size, 'x'));
        }
    }
}

TEST(AutoStyle, EachStepReachedAndJustMissed) {
    const std::vector<std::string> heading = {"CP/M.  Sep. 1994.  Walnut Creek CDROM.",
                                              "Beehive collection",
                                              "path: \\cpm\\z280",
                                              std::string(38, '-'),
                                              "Name           Size      Date    Description",
                                              "============ ========  ========  ====="};
    std::vector<std::string> headed = heading;
    headed.push_back("README.TXT     123183  01-27-94  Read me");
    struct {
        const char* what;
        std::vector<std::string> lines;
        const char* filesThere;  // of A, B and C
        int step;
        std::int64_t files, bytes;
    } cases[] = {
        {"1: one file under a six-line heading", headed, "", 1, 1, 123183},
        {"1: entries on half the file lines from the first",
         {"A.ZIP 100 01-01-94 x", "B.ZIP  no date"},
         "",
         1,
         1,
         100},
        {"1 missed: entries on fewer than half, a FILES.BBS quoting a size and a date",
         {"A.ZIP 100 01-01-94 quoted", "B.ZIP  no date", "C.ZIP  no date"},
         "ABC",
         2,
         3,
         23},
        {"1: as many entries as names found",
         {"A.ZIP 100 01-01-94", "B.ZIP 200 01-01-94"},
         "AB",
         1,
         2,
         300},
        {"1 missed: fewer entries than names found",
         {"A.ZIP 100 01-01-94", "B.ZIP 200 01-01-94", "C.ZIP"},
         "ABC",
         2,
         3,
         23},
        {"2: one listed name found", {"A.ZIP  here", "GONE.ZIP  offline"}, "A", 2, 2, 5},
        {"2 missed: no listed name found", {"A.ZIP  here", "-- comment", " more"}, "", 4, 1, 0},
        {"3: half the file lines with a size",
         {listingLine("A.ZIP", "100", " x"), "TITLE LINE"},
         "",
         3,
         2,
         100},
        {"3 missed: fewer than half with a size",
         {listingLine("A.ZIP", "100", " x"), "TITLE LINE", "RULE LINE"},
         "",
         4,
         3,
         0},
        {"3: no file lines at all", {" only", " continuation lines"}, "", 3, 0, 0},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeAreaFiles(folder, c.filesThere);
        writeFile(folder / "LIST.DIR", dosLines(c.lines));
        DirectoryEntry entry{folder / "LIST.DIR", ""};
        TextLineReader listing;
        ScanCache folders;
        ListingSurvey survey = surveyListingFile(listing, entry, ListingStyle::automatic, folders);
        EXPECT_EQ(survey.choice.step, c.step) << c.what;
        EXPECT_EQ(survey.style, styleOfStep(c.step)) << c.what;
        DirectoryTally tally = scanListing(listing, entry, ListingStyle::automatic);
        EXPECT_EQ(tally.style, styleOfStep(c.step)) << c.what;
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
        EXPECT_EQ(tally.sizesMissing, c.step == 4) << c.what;
        if (c.step == 4) {
            EXPECT_EQ(tally.filesNotFound, c.files) << c.what;
        }
    }
}

// Auto reads a long listing in batches, past its first entry without the
// findings the check keeps: its figures must be those of the check's
// line-by-line reading. Listings put together at random from heading,
// entry, continuation, comment and FILES.BBS lines, some of them files in
// the folder.
TEST(AutoStyle, BatchesGiveTheFiguresOfTheLineByLineReading) {
    const std::vector<std::string> pieces = {"README.TXT     123183  01-27-94  x",
                                             "A.ZIP 100 01-01-94 x",
                                             "B.ZIP  here",
                                             "C.ZIP\tthere",
                                             listingLine("GONE.ZIP", "0", "  01-01-94"),
                                             listingLine("X.ZIP", "77"),
                                             std::string(31, ' ') + "| more",
                                             "\tmore",
                                             "-- comment",
                                             "",
                                             "A Title Line",
                                             "PKZ204G.EXE    202574 02-01-93  PKZIP"};
    TempFolder folder;
    writeAreaFiles(folder, "ABC");
    std::uint64_t state = 18;
    std::set<int> steps;
    for (int round = 0; round < 40; ++round) {
        std::vector<std::string> lines;
        std::size_t count = 200 + static_cast<std::size_t>(round) * 23;
        for (std::size_t i = 0; i < count; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Rounds of mostly entries, of any line, and of no file in the folder.
            std::size_t pick = (state >> 33) % pieces.size();
            if (round % 3 == 0 && (state >> 40) % 3 != 0) pick = (state >> 42) % 2 ? 0 : 11;
            if (round % 3 == 2 && pick < 4) pick = 5 + (state >> 40) % 6;
            lines.push_back(pieces[pick]);
        }
        writeFile(folder / "LIST", dosLines(lines));
        DirectoryEntry entry{folder / "LIST", ""};
        TextLineReader listing;
        ScanCache cache;
        ListingSurvey byLine = surveyListingFile(listing, entry, ListingStyle::automatic, cache);
        DirectoryTally batched = scanListing(listing, entry, ListingStyle::automatic, cache);
        const DirectoryTally& expected = byLine.chosen().tally;
        steps.insert(byLine.choice.step);
        EXPECT_EQ(batched.style, expected.style) << "round " << round;
        EXPECT_EQ(batched.fileCount, expected.fileCount) << "round " << round;
        EXPECT_EQ(batched.byteTotal, expected.byteTotal) << "round " << round;
        EXPECT_EQ(batched.filesNotFound, expected.filesNotFound) << "round " << round;
        EXPECT_EQ(batched.sizesMissing, expected.sizesMissing) << "round " << round;
        for (ListingStyle style : {ListingStyle::pcboard, ListingStyle::entries}) {
            DirectoryTally alone = scanListing(listing, entry, style);
            const DirectoryTally& read = byLine.readings[static_cast<std::size_t>(style)].tally;
            EXPECT_EQ(read.fileCount, alone.fileCount) << "round " << round;
            EXPECT_EQ(read.byteTotal, alone.byteTotal) << "round " << round;
        }
    }
    EXPECT_EQ(steps, (std::set<int>{1, 2, 4})) << "the rounds reach three of the steps";
}

int listingOpens = 0;

int countingOpen(const char* path, int flags) {
    ++listingOpens;
    return systemFileServices().open(path, flags);
}

// Long listings, where auto takes batches of entries alone whole without
// their names: where the choice needs those names after all, the listing is
// read once more. The figures are always those of the line-by-line reading.
TEST(AutoStyle, LongListingsTakenInBatches) {
    auto repeated = [](const std::string& line, int times) {
        return std::vector<std::string>(static_cast<std::size_t>(times), line);
    };
    auto joined = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> lines;
        for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
        return lines;
    };
    const std::string entry = "X.ZIP          1000  01-01-94  x";
    const std::string more = std::string(31, ' ') + "| more";
    struct {
        const char* what;
        std::vector<std::string> lines;
        ListingStyle style;
        int reads;
    } cases[] = {
        {"a PCBoard listing under a heading",
         joined({{"Heading", "Rule ----"},
                 repeated(entry, 700),
                 repeated(more, 300),
                 repeated(entry, 700)}),
         ListingStyle::entries, 1},
        {"entries outnumbered by names found, then batches of entries",
         joined({repeated("A.ZIP  found", 200), repeated(entry, 3000)}), ListingStyle::entries, 2},
        {"a FILES.BBS with a long run of entries",
         joined({repeated("A.ZIP  found", 1000), repeated("A.ZIP 5 01-01-94 x", 600),
                 repeated("B.ZIP  found", 1000)}),
         ListingStyle::filesBbs, 2},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeAreaFiles(folder, "AB");
        writeFile(folder / "LIST", dosLines(c.lines));
        DirectoryEntry entryOf{folder / "LIST", ""};
        TextLineReader listing;
        ScanCache cache;
        ListingSurvey byLine = surveyListingFile(listing, entryOf, ListingStyle::automatic, cache);
        fileServices.open = countingOpen;
        listingOpens = 0;
        DirectoryTally batched = scanListing(listing, entryOf, ListingStyle::automatic, cache);
        fileServices = systemFileServices();
        EXPECT_EQ(listingOpens, c.reads) << c.what;
        EXPECT_EQ(batched.style, c.style) << c.what;
        const DirectoryTally& expected = byLine.chosen().tally;
        EXPECT_EQ(byLine.style, c.style) << c.what;
        EXPECT_EQ(batched.fileCount, expected.fileCount) << c.what;
        EXPECT_EQ(batched.byteTotal, expected.byteTotal) << c.what;
        EXPECT_EQ(batched.filesNotFound, expected.filesNotFound) << c.what;
    }
}

int folderReads = 0;

int countingListFolder(const char* path, std::vector<std::string>& names) {
    ++folderReads;
    return systemFileServices().listFolder(path, names);
}

// A folder is read for its names alone, or entry by entry with their sizes.
FolderStream* countingOpenFolder(const char* path) {
    ++folderReads;
    return systemFileServices().openFolder(path);
}

// Many areas keep all their listings in one folder: it is read once in a run.
TEST(AutoStyle, AFolderIsReadOncePerRun) {
    TempFolder folder;
    writeAreaFiles(folder, "ABC");
    writeFile(folder / "ONE.BBS", dosLines({"A.ZIP  one", "GONE.ZIP"}));
    writeFile(folder / "TWO.BBS", dosLines({"B.ZIP  two", "C.ZIP  three"}));
    fileServices.listFolder = countingListFolder;
    fileServices.openFolder = countingOpenFolder;
    folderReads = 0;
    TextLineReader listing;
    ScanCache folders;
    std::int64_t bytes = 0;
    for (ListingStyle style : {ListingStyle::automatic, ListingStyle::filesBbs}) {
        for (const char* name : {"ONE.BBS", "TWO.BBS"}) {
            bytes += scanListing(listing, {folder / name, ""}, style, folders).byteTotal;
        }
    }
    fileServices = systemFileServices();
    EXPECT_EQ(folderReads, 1);
    EXPECT_EQ(bytes, 2 * (5 + 7 + 11));
}

// The JSON report names each directory's style; a listing auto finds no
// sizes for says so on standard error.
TEST(AutoStyle, TheReportNamesEachStyle) {
    TempFolder folder;
    ASSERT_EQ(test::makeFolder(folder / "apart"), 0);
    writeAreaFiles(folder, "A");
    writeFile(folder / "FILES.BBS", dosLines({"A.ZIP  here"}));
    writeFile(folder / "DIR1", dosLines({"Heading", "README.TXT     123183  01-27-94  x"}));
    writeFile(folder / "apart/FILES.BBS", dosLines({"GONE.ZIP  kept apart"}));
    auto entry = [](const std::string& path) { return path + std::string(32 - path.size(), ' '); };
    writeFile(folder / "a.cfg",
              dosLines({"h", "", "", "", "", entry("FILES.BBS") + "Beside",
                        entry("DIR1") + "Entries", entry("apart/FILES.BBS") + "Apart", ""}));
    test::ToolRun run =
        test::runTool({"--listing=auto", "--format=json", "a.cfg", "r.json"}, folder.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err,
              "zel_cnt: 'apart/FILES.BBS': 1 listed file not found; the listing gives "
              "no sizes\n");
    std::string json = test::readFile(folder / "r.json");
    for (const char* expected :
         {R"("files": 1, "bytes": 5, "style": "files-bbs"})",
          R"("files": 1, "bytes": 123183, "style": "entries"})",
          R"("files": 1, "bytes": 0, "style": "files-bbs"})",
          R"("listing": "", "description": "", "files": 0, "bytes": 0, "style": "pcboard"})"}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\n" << json;
    }
}

}  // namespace
}  // namespace zel
