// Maximus' lists of areas: lists the board itself could not load, a FILES.BBS
// whose files are sized in another folder, and whole runs and checks of
// Maximus 3.x and Maximus NG boards built here, their figures checked.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "areas/areas.h"
#include "run_support.h"
#include "tally/tally.h"
#include "test_support.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::directoryLine;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

void writeFiles(const TempFolder& folder,
                const std::vector<std::pair<std::string, std::string>>& files) {
    for (const auto& [name, bytes] : files) {
        std::size_t slash = name.rfind('/');
        if (slash != std::string::npos) test::makeFolders(folder / name.substr(0, slash));
        writeFile(folder / name, bytes);
    }
}

// A list the board could not load stops the run where the configuration is
// read, never 0 areas and a run that succeeds; what the board passes over
// is a finding, and the areas it still gives are read.
struct BadListCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string list;
    std::string failure;  // part of the run error's detail; empty: the list reads
    std::size_t areas;
    std::vector<AreaProblem> listProblems;
};

const std::string kNgList = "ng/config/areas/file/areas.toml";

const BadListCase kBadListCases[] = {
    {"a FileArea with no End at the end of the list",
     {{"m/filearea.ctl", "FileArea 1\n Desc A\n Download a\n"}}, "m/filearea.ctl",
     "line 1: FileArea '1' has no End", 0, {}},
    {"a FileArea with no End before the next",
     {{"m/filearea.ctl", "\nFileArea 1\n Download a\nFileArea 2\n Download b\nEnd FileArea\n"}},
     "m/filearea.ctl", "line 2: FileArea '1' has no End", 0, {}},
    {"a FileArea with no End before a division",
     {{"m/filearea.ctl", "FileArea 1\n Download a\nFileDivisionBegin x\n"}}, "m/filearea.ctl",
     "line 1: FileArea '1' has no End", 0, {}},
    {"a division never ended, one ended twice, an End of no area: findings",
     {{"m/filearea.ctl", "FileDivisionBegin x\nFileArea 1\n Download a\nEnd\nFileDivisionEnd\n"
                         "FileDivisionEnd\nEnd FileArea\nFileDivisionBegin y\n"}},
     "m/filearea.ctl", "", 1,
     {AreaProblem::syntaxError, AreaProblem::syntaxError, AreaProblem::syntaxError}},
    {"a TOML syntax error", {{kNgList, "[[area]]\nname = \"0\"\ndownload = \n"}}, kNgList,
     "line 3: ", 0, {}},
    {"areas that are not tables", {{kNgList, "area = [1, 2]\n"}}, kNgList,
     "'area' is not a list of [[area]] tables", 0, {}},
    {"an area key that is no list", {{kNgList, "area = \"download\"\n"}}, kNgList,
     "'area' is not a list of [[area]] tables", 0, {}},
    {"config/maximus.toml that does not parse",
     {{kNgList, "[[area]]\ndownload = \"a\"\n"}, {"ng/config/maximus.toml", "[maximus\n"}},
     kNgList, "/config/maximus.toml': line 1: ", 0, {}},
    {"a sys_path that is not text: a finding, the install root taken",
     {{kNgList, "[[area]]\ndownload = \"a\"\n"},
      {"ng/config/maximus.toml", "[maximus]\nsys_path = 1\n"}},
     kNgList, "", 1, {AreaProblem::syntaxError}},
    {"an empty list of areas", {{kNgList, "area = []\n"}}, kNgList, "", 0, {}},
};

TEST(MaximusLists, ListsTheBoardCouldNotLoadAreRunErrors) {
    for (const BadListCase& c : kBadListCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        writeFiles(folder, c.files);
        AreaList list;
        try {
            ASSERT_TRUE(readAreaList(folder / c.list, list));
            EXPECT_TRUE(c.failure.empty()) << "read, " << list.areas.size() << " areas";
            EXPECT_EQ(list.areas.size(), c.areas);
            std::vector<AreaProblem> problems;
            for (const AreaFinding& finding : list.findings) problems.push_back(finding.problem);
            EXPECT_EQ(problems, c.listProblems);
        } catch (const RunError& error) {
            EXPECT_FALSE(c.failure.empty()) << error.detail;
            EXPECT_EQ(error.point, FailurePoint::readConfig);
            EXPECT_EQ(error.code, kDosGeneralFailure);
            EXPECT_EQ(error.detail.find("cannot load area list '" + folder.path), 0u)
                << error.detail;
            EXPECT_NE(error.detail.find(c.failure), std::string::npos) << error.detail;
        }
    }
}

// A FILES.BBS kept apart from its files is read with their sizes from the
// entry's folder of them; without one, from the listing's own folder.
TEST(MaximusLists, AFilesBbsListingTakesItsSizesFromTheEntrysFolder) {
    TempFolder folder;
    writeFiles(folder, {{"lists/FILES.BBS", "A.ZIP first\n  more\nB.ZIP second\nC.ZIP gone\n"},
                        {"lists/a.zip", "1"},
                        {"files/a.zip", std::string(1000, 'a')},
                        {"files/b.zip", std::string(24, 'b')}});
    ListingScanner scanner;
    DirectoryEntry entry = writtenEntry(folder / "lists/FILES.BBS", "Apart");
    DirectoryTally own = scanListing(scanner, entry, ListingStyle::filesBbs);
    EXPECT_EQ(own.fileCount, 3);
    EXPECT_EQ(own.byteTotal, 1);
    EXPECT_EQ(own.filesNotFound, 2);
    entry.sizesFolder = folder / "files";
    DirectoryTally apart = scanListing(scanner, entry, ListingStyle::filesBbs);
    EXPECT_EQ(apart.fileCount, 3);
    EXPECT_EQ(apart.byteTotal, 1024);
    EXPECT_EQ(apart.filesNotFound, 1);
    ListingSurvey survey = surveyListing(scanner, entry, ListingStyle::filesBbs);
    EXPECT_EQ(survey.filesBbs.tally.byteTotal, 1024);
    EXPECT_EQ(survey.filesBbs.notFound.count, 1);
}

// A Maximus 3.x board made under DOS: its areas' folders in capitals, one
// area's FILES.BBS on a CD-ROM's list apart from its files, one area with no
// FILES.BBS yet.
void makeMaximusBoard(const TempFolder& folder) {
    writeFiles(folder,
               {{"zel_cnt.cfg", test::kPlainHeaders},
                {"max/filearea.ctl",
                 "FileArea 1\r\n\tDesc\tUtilities\r\n\tDownload\tFILE\\UTIL\\\r\nEnd FileArea\r\n"
                 "FileArea 2\r\n\tDesc\tCD-ROM\r\n\tDownload\tFILE\\UTIL\r\n"
                 "\tFileList\tCD\\UTIL.LST\r\nEnd FileArea\r\n"
                 "FileArea 3\r\n\tDesc\tNew\r\n\tDownload\tFILE\\NEW\r\nEnd FileArea\r\n"},
                {"max/file/util/files.bbs", "PKZ204G.EXE PKZIP\r\n more\r\nTDE.ZIP Editor\r\n"
                                            "GONE.ZIP not there\r\n"},
                {"max/file/util/pkz204g.exe", std::string(1000, 'p')},
                {"max/file/util/tde.zip", std::string(234, 't')},
                {"max/cd/util.lst", "TDE.ZIP Editor\r\n"},
                {"max/file/new/.keep", ""}});
}

// Each area from its FILES.BBS, sized in its download folder: the report's
// figures, the notes of what was not found, the JSON's kind of list.
TEST(MaximusRuns, AMaximusBoardsAreasAreCountedFromTheirFilesBbs) {
#ifdef _WIN32
    GTEST_SKIP() << "the DOS way of finding names is for systems whose names have a case";
#endif
    TempFolder folder;
    makeMaximusBoard(folder);
    ToolRun run = runTool({"--areas=max/filearea.ctl", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              test::kPlainOpening + directoryLine(1, 3, 1234, "Utilities") +
                  directoryLine(2, 1, 234, "CD-ROM") + directoryLine(3, 0, 0, "New") +
                  test::closingBlock(3, 4, 0));
    // Area 3, never uploaded to (its folder holds no FILES.BBS yet), is an empty area.
    EXPECT_EQ(run.err, "zel_cnt: 'max/file/util/files.bbs': 1 listed file not found\n");

    run = runTool({"--areas=max/filearea.ctl", "--format=json", "zel_cnt.cfg", "r.json"},
                  folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(folder / "r.json").find(
                  "{\"number\": 2, \"listing\": \"max/cd/util.lst\", \"description\": \"CD-ROM\", "
                  "\"files\": 1, \"bytes\": 234, \"style\": \"files-bbs\", \"areas\": \"maximus\"}"),
              std::string::npos) << readFile(folder / "r.json");

    // Under --listing=folder the download folders count, each its own files.
    run = runTool({"--areas=max/filearea.ctl", "--listing=folder", "zel_cnt.cfg", "F.BBS"},
                  folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "F.BBS"),
              test::kPlainOpening + directoryLine(1, 3, 1296, "Utilities") +
                  directoryLine(2, 3, 1296, "CD-ROM") + directoryLine(3, 0, 0, "New") +
                  test::closingBlock(3, 6, 0));
    EXPECT_EQ(run.err, "");
}

// The check: each FILES.BBS's summary line, the files it lists that are not
// there, and an area with no FILES.BBS yet: never uploaded to, no finding.
TEST(MaximusRuns, TheCheckGivesEachListingsSummary) {
#ifdef _WIN32
    GTEST_SKIP() << "the DOS way of finding names is for systems whose names have a case";
#endif
    TempFolder folder;
    makeMaximusBoard(folder);
    ToolRun run = runTool({"--check", "--areas=max/filearea.ctl", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.out,
              "max/filearea.ctl: read as maximus: 3 areas\n"
              "max/filearea.ctl: area 3 'New': never uploaded to: no file list "
              "'max/file/new/FILES.BBS'; 0 files\n"
              "max/file/util/files.bbs: read as files-bbs: 4 lines, 3 files, 1234 bytes; not "
              "counted: 1 continuation, 0 comment, 0 empty, 0 not an entry\n"
              "max/file/util/files.bbs:4: listed file not found: GONE.ZIP\n"
              "max/cd/util.lst: read as files-bbs: 1 lines, 1 files, 234 bytes; not counted: 0 "
              "continuation, 0 comment, 0 empty, 0 not an entry\n"
              "zel_cnt: 3 directories, 4 files, 1468 bytes, 0 megabytes; 1 finding\n");
}

// Maximus NG: paths under the install root; two areas of one folder each
// count its files; a list it could not load is the run error, no report.
TEST(MaximusRuns, AMaximusNgBoardsAreasAreCountedEachOfOneFolderToo) {
    TempFolder folder;
    writeFiles(folder,
               {{"zel_cnt.cfg", test::kPlainHeaders},
                {"max/config/areas/file/areas.toml",
                 "[[area]]\nname = \"2\"\ndescription = \"|14Utilities\"\n"
                 "download = \"data/files/util\"\nfilelist = \"\"\n\n"
                 "[[area]]\nname = \"3\"\ndescription = \"Maximus\"\n"
                 "download = \"data/files/util\"\n"},
                {"max/data/files/util/files.bbs", "MAX.ZIP Maximus\nNG.ZIP NG\n"},
                {"max/data/files/util/max.zip", std::string(3000, 'm')},
                {"max/data/files/util/ng.zip", std::string(45, 'n')}});
    ToolRun run = runTool(
        {"--areas=max/config/areas/file/areas.toml", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              test::kPlainOpening + directoryLine(1, 2, 3045, "@X0EUtilities") +
                  directoryLine(2, 2, 3045, "Maximus") + test::closingBlock(2, 4, 0));

    writeFile(folder / "max/config/areas/file/areas.toml", "[[area]]\ndownload = 5\n[area\n");
    run = runTool({"--areas=max/config/areas/file/areas.toml", "zel_cnt.cfg", "R.BBS"},
                  folder.path);
    EXPECT_EQ(run.status, kDosGeneralFailure);
    EXPECT_EQ(run.out, "Runtime error 162 at 0001:0030.\r\n");
    EXPECT_NE(run.err.find("line 3: "), std::string::npos) << run.err;
    EXPECT_FALSE(test::fileExists(folder / "R.BBS"));
}

}  // namespace
}  // namespace zel
