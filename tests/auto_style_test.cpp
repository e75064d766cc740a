// --listing=auto: each of its four steps, with a listing made to reach it and
// one just short of it; its folders read once per run; its choice in the
// JSON report and on standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>

#include "tally/listing_survey.h"
#include "tally/listing_reader.h"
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
    // A FILES.BBS of more names than are looked up at a time.
    std::vector<std::string> longFilesBbs;
    for (int i = 0; i < 300; ++i) {
        longFilesBbs.push_back(i % 3 == 2 ? "GONE.ZIP  offline" : i % 3 ? "B.ZIP  b" : "A.ZIP  a");
    }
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
        {"2: 300 names listed, 200 found", longFilesBbs, "AB", 2, 300, 100 * (5 + 7)},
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
        DirectoryEntry entry = writtenEntry(folder / "LIST.DIR", "");
        ListingScanner listing;
        ListingSurvey survey = surveyListing(listing, entry, ListingStyle::automatic);
        AutoStep step = static_cast<AutoStep>(c.step);
        EXPECT_EQ(survey.choice.step, step) << c.what;
        EXPECT_EQ(survey.style, styleOfStep(step)) << c.what;
        ListingScanner another;
        DirectoryTally tally = scanListing(another, entry, ListingStyle::automatic);
        EXPECT_EQ(tally.style, styleOfStep(step)) << c.what;
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
        EXPECT_EQ(tally.sizesMissing, c.step == 4) << c.what;
        if (c.step == 4) {
            EXPECT_EQ(tally.filesNotFound, c.files) << c.what;
        }
    }
}

// A listing read in all three styles with every line taken one at a time,
// its findings kept: what the batches of auto and of the check must give.
ListingSurvey surveyLineByLine(const DirectoryEntry& entry, ListingScanner& scanner) {
    ListingPlace place = placeListing(scanner, entry, PathWanted::text);
    Survey survey = startSurvey(*scanner.cache, ListingStyle::automatic, true);
    survey.batchFigures = false;
    surveyLines(survey, scanner.text, parentFolder(place.path));
    closeText(scanner.text, FailurePoint::closeListing);
    return survey.result;
}

void expectSameSamples(const LineSamples& got, const LineSamples& expected,
                       const std::string& what) {
    EXPECT_EQ(got.count, expected.count) << what;
    EXPECT_EQ(got.first, expected.first) << what;
}

// Everything the check shows of a listing.
void expectSameSurvey(const ListingSurvey& got, const ListingSurvey& expected,
                      const std::string& what) {
    EXPECT_EQ(got.lines, expected.lines) << what;
    EXPECT_EQ(got.style, expected.style) << what;
    EXPECT_EQ(got.choice.step, expected.choice.step) << what;
    EXPECT_EQ(got.choice.entries, expected.choice.entries) << what;
    EXPECT_EQ(got.choice.namesListed, expected.choice.namesListed) << what;
    EXPECT_EQ(got.choice.namesFound, expected.choice.namesFound) << what;
    EXPECT_EQ(got.choice.filesFromFirstEntry, expected.choice.filesFromFirstEntry) << what;
    EXPECT_EQ(got.choice.pcboardFiles, expected.choice.pcboardFiles) << what;
    EXPECT_EQ(got.choice.pcboardSized, expected.choice.pcboardSized) << what;
    const ListingStyle styles[] = {ListingStyle::pcboard, ListingStyle::entries,
                                   ListingStyle::filesBbs};
    for (std::size_t i = 0; i < std::size(styles); ++i) {
        const StyleReading& a = got.reading(styles[i]);
        const StyleReading& b = expected.reading(styles[i]);
        std::string reading = what + ", reading " + std::to_string(i);
        EXPECT_EQ(a.tally.fileCount, b.tally.fileCount) << reading;
        EXPECT_EQ(a.tally.byteTotal, b.tally.byteTotal) << reading;
        EXPECT_EQ(a.tally.filesNotFound, b.tally.filesNotFound) << reading;
        EXPECT_EQ(a.lineKinds, b.lineKinds) << reading;
        expectSameSamples(a.notCounted, b.notCounted, reading + ", not counted");
        expectSameSamples(a.sizeNotRead, b.sizeNotRead, reading + ", size not read");
        expectSameSamples(a.notFound, b.notFound, reading + ", not found");
    }
}

// Auto reads a long listing in batches, past its first entry without the
// findings the check keeps, and the check in batches where no line of them
// is a finding: their figures and findings must be those of the
// line-by-line reading. Listings put together at random from heading,
// entry, continuation, comment and FILES.BBS lines, some of them files in
// the folder; some rounds of entries and continuation lines alone, where
// the check takes whole batches; every other round read in blocks of 4 KiB,
// so that batches and lines are split across reads.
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
    // Entries (by their columns, by their shape, shorter than the columns,
    // with a tab or "-" first) whose size field reads too, continuation and
    // empty lines.
    const std::vector<std::string> entriesAlone = {
        "README.TXT     123183  01-27-94  x",
        listingLine("S.ZIP", "9", " 01-01-94"),
        listingLine("PKZ204G.EXE", "202574", " 02-01-93  PKZIP"),
        listingLine("\tT.ZIP", "4096", "  12/31/99  tab first"),
        listingLine("-DASH.ZIP", "777", "  01-01-94  dash first"),
        std::string(31, ' ') + "| more",
        "   short more",
        ""};
    const std::vector<std::string> oddOnes = {"MID.ZIP       12,345  01-01-94  grouped",
                                              listingLine("NIL.ZIP", "0", "  01-01-94"),
                                              "A.ZIP 100 01-01-94",
                                              "Z.ZIP      0  01-01-94",
                                              "NAME",
                                              "NAME.ZIP     12"};
    TempFolder folder;
    writeAreaFiles(folder, "ABC");
    std::uint64_t state = 18;
    std::set<int> steps;
    for (int round = 0; round < 64; ++round) {
        std::vector<std::string> lines;
        std::size_t count = 200 + static_cast<std::size_t>(round) * 23;
        for (std::size_t i = 0; i < count; ++i) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // Rounds of mostly entries, of any line, and of no file in the folder.
            std::size_t pick = (state >> 33) % pieces.size();
            if (round % 3 == 0 && (state >> 40) % 3 != 0) pick = (state >> 42) % 2 ? 0 : 11;
            if (round % 3 == 2 && pick < 4) pick = 5 + (state >> 40) % 6;
            if (round < 40) {
                lines.push_back(pieces[pick]);
            } else if (round % 4 != 0 || (state >> 36) % 256 != 0) {
                lines.push_back(entriesAlone[(state >> 33) % entriesAlone.size()]);
            } else {  // now and then a line that is a finding, in a group of four entries
                lines.insert(lines.end(), 3, entriesAlone[0]);
                lines.push_back(oddOnes[static_cast<std::size_t>(round / 4) % oddOnes.size()]);
                lines.insert(lines.end(), 3, entriesAlone[0]);
            }
        }
        writeFile(folder / "LIST", dosLines(lines));
        DirectoryEntry entry = writtenEntry(folder / "LIST", "");
        ListingScanner listing(round % 2 ? 4096 : 128 * 1024);
        ListingSurvey byLine = surveyLineByLine(entry, listing);
        ListingSurvey checked = surveyListing(listing, entry, ListingStyle::automatic);
        expectSameSurvey(checked, byLine, "round " + std::to_string(round));
        DirectoryTally batched = scanListing(listing, entry, ListingStyle::automatic);
        const DirectoryTally& expected = byLine.chosen().tally;
        steps.insert(static_cast<int>(byLine.choice.step));
        EXPECT_EQ(batched.style, expected.style) << "round " << round;
        EXPECT_EQ(batched.fileCount, expected.fileCount) << "round " << round;
        EXPECT_EQ(batched.byteTotal, expected.byteTotal) << "round " << round;
        EXPECT_EQ(batched.filesNotFound, expected.filesNotFound) << "round " << round;
        EXPECT_EQ(batched.sizesMissing, expected.sizesMissing) << "round " << round;
        for (ListingStyle style : {ListingStyle::pcboard, ListingStyle::entries}) {
            DirectoryTally alone = scanListing(listing, entry, style);
            const DirectoryTally& read = byLine.reading(style).tally;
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
// read once more. A listing's last batch of entries alone is taken whole only
// where that settles the choice, so that a short listing is read once. The
// figures are always those of the line-by-line reading.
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
        {"entries in their columns outnumbered by names, a few of them found",
         joined({repeated("A.ZIP  found", 30), repeated("GONE.ZIP  offline", 100),
                 repeated(listingLine("X.ZIP", "1000", "  01-01-94  x"), 3000)}),
         ListingStyle::entries, 1},
        {"a short listing of entries alone", repeated(entry, 100), ListingStyle::entries, 1},
        {"a short listing under a heading",
         joined({{"Heading", "Rule ----"}, repeated(entry, 100)}), ListingStyle::entries, 1},
        {"a short listing of a few names found, then more entries",
         joined({repeated("A.ZIP  found", 3), repeated(entry, 10)}), ListingStyle::entries, 1},
        {"a short listing of names found, then entries",
         joined({repeated("A.ZIP  found", 20), repeated(entry, 10)}), ListingStyle::filesBbs, 1},
        {"a FILES.BBS with a long run of entries",
         joined({repeated("A.ZIP  found", 1000), repeated("A.ZIP 5 01-01-94 x", 600),
                 repeated("B.ZIP  found", 1000)}),
         ListingStyle::filesBbs, 2},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeAreaFiles(folder, "AB");
        writeFile(folder / "LIST", dosLines(c.lines));
        DirectoryEntry entryOf = writtenEntry(folder / "LIST", "");
        ListingScanner listing;
        ListingSurvey byLine = surveyLineByLine(entryOf, listing);
        expectSameSurvey(surveyListing(listing, entryOf, ListingStyle::automatic), byLine, c.what);
        fileServices.open = countingOpen;
        listingOpens = 0;
        DirectoryTally batched = scanListing(listing, entryOf, ListingStyle::automatic);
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

// A listing that is no regular file (a pipe, a device) cannot be read
// twice: auto keeps every name of it, and reads it once with the figures of
// the line-by-line reading.
TEST(AutoStyle, AListingThatCannotBeReadAgainKeepsItsNames) {
    std::vector<std::string> lines(200, "A.ZIP  found");
    lines.insert(lines.end(), 3000, "X.ZIP          1000  01-01-94  x");
    TempFolder folder;
    writeAreaFiles(folder, "A");
    writeFile(folder / "LIST", dosLines(lines));
    DirectoryEntry entry = writtenEntry(folder / "LIST", "");
    ListingScanner listing;
    ListingSurvey byLine = surveyLineByLine(entry, listing);
    fileServices.open = countingOpen;
    fileServices.descriptorStatus = [](int fd, struct stat* info) {
        int status = systemFileServices().descriptorStatus(fd, info);
        info->st_mode = (info->st_mode & ~S_IFMT) | S_IFIFO;
        return status;
    };
    listingOpens = 0;
    DirectoryTally batched = scanListing(listing, entry, ListingStyle::automatic);
    fileServices = systemFileServices();
    EXPECT_EQ(listingOpens, 1);
    EXPECT_EQ(byLine.style, ListingStyle::entries);
    EXPECT_EQ(batched.style, byLine.style);
    EXPECT_EQ(batched.fileCount, byLine.chosen().tally.fileCount);
    EXPECT_EQ(batched.byteTotal, byLine.chosen().tally.byteTotal);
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
    ListingScanner listing;
    std::int64_t bytes = 0;
    for (ListingStyle style : {ListingStyle::automatic, ListingStyle::filesBbs}) {
        for (const char* name : {"ONE.BBS", "TWO.BBS"}) {
            bytes += scanListing(listing, writtenEntry(folder / name, ""), style).byteTotal;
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
