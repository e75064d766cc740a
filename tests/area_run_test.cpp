// Whole runs with --areas: the board's own areas after the configuration's
// entries, what a run says of an area it could not read, a file that is no
// list of areas, and the check's findings of the list and of each area.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base_fixtures.h"
#include "cnf_fixtures.h"
#include "run_support.h"
#include "test_support.h"
#include "textio/paths.h"

namespace zel {
namespace {

using test::directoryLine;
using test::dosLines;
using test::entryLine;
using test::kPlainHeaders;
using test::kPlainOpening;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// A WWIV 5 board: its list, and the folders of two of its three areas.
void makeWwivBoard(const TempFolder& folder) {
    test::makeFolders(folder / "bbs/data");
    test::makeFolders(folder / "bbs/dloads/red");
    test::makeFolders(folder / "bbs/dloads/plain");
    writeFile(folder / "bbs/data/dirs.json",
              "{\"dirs\": [\n"
              " {\"name\": \"|12Red Files\", \"filename\": \"red\", \"path\": \"dloads/red/\"},\n"
              " {\"name\": \"Plain\", \"filename\": \"plain\", \"path\": \"dloads/plain/\"},\n"
              " {\"name\": \"Never Uploaded\", \"filename\": \"never\", \"path\": \"dloads/never/\"}\n"
              "]}\n");
    writeFile(folder / "bbs/dloads/red/A.ZIP", std::string(1000, 'a'));
    writeFile(folder / "bbs/dloads/red/B.ZIP", std::string(234, 'b'));
    writeFile(folder / "bbs/dloads/plain/C.ZIP", "c");
    test::makeFolders(folder / "own");
    writeFile(folder / "own/D.ZIP", "d");
}

// The configuration's own entry first, then the board's areas in its order,
// their names in the report's colours; an area never uploaded to, its folder
// not made in the folder of the others, has its line, 0 files, and no note.
TEST(AreasRun, TheBoardsAreasFollowTheConfigurationsEntries) {
    TempFolder folder;
    makeWwivBoard(folder);
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders + dosLines({entryLine("own", "Own")}));
    ToolRun run = runTool({"--listing=folder", "--areas=bbs/data/dirs.json", "zel_cnt.cfg",
                           "FILECNT.BBS"},
                          folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              kPlainOpening + directoryLine(1, 1, 1, "Own") +
                  directoryLine(2, 2, 1234, "@X0CRed Files") + directoryLine(3, 1, 1, "Plain") +
                  directoryLine(4, 0, 0, "Never Uploaded") + test::closingBlock(4, 4, 0));
    EXPECT_EQ(run.err, "");

    // Every dialect writes the board's colours in its own codes.
    run = runTool({"--listing=folder", "--areas", "bbs/data/dirs.json", "--format=pipe",
                   "zel_cnt.cfg", "FILECNT.PIPE"},
                  folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(folder / "FILECNT.PIPE").find("  |11|16|12|16Red Files\r\n"), std::string::npos);
}

// Each area counted from its own base, what callers are offered; an area
// with no base yet has 0 files and its line, and nothing on standard error.
// The bases of the board's first two areas, by the names given, and a run
// with no configuration but the header lines: each counted from its base,
// the third, never uploaded to, 0 files and no note.
void expectWwivBasesCounted(const TempFolder& folder, const std::string& red,
                            const std::string& plain) {
    writeFile(folder / ("bbs/data/" + red), test::wwivHeader(2) + test::wwivRecord("A       .ZIP", 1000) +
                                                test::wwivRecord("B       .ZIP", 234));
    writeFile(folder / ("bbs/data/" + plain), test::wwivHeader(1) + test::wwivRecord("C       .ZIP", 7));
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=bbs/data/dirs.json", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              kPlainOpening + directoryLine(1, 2, 1234, "@X0CRed Files") +
                  directoryLine(2, 1, 7, "Plain") + directoryLine(3, 0, 0, "Never Uploaded") +
                  test::closingBlock(3, 3, 0));
    EXPECT_EQ(run.err, "");
}

TEST(AreasRun, TheBoardsAreasAreCountedFromTheirBases) {
    TempFolder folder;
    makeWwivBoard(folder);
    ASSERT_NO_FATAL_FAILURE(expectWwivBasesCounted(folder, "red.dir", "plain.dir"));

    // The check compares each folder with its base: C.ZIP is 1 byte on the
    // disk, 7 in the base; the third, never uploaded to, is no finding.
    writeFile(folder / "bbs/dloads/red/EXTRA.ZIP", "e");
    ToolRun run = runTool({"--check", "--areas=bbs/data/dirs.json", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_NE(run.out.find("bbs/dloads/red/: not listed in 'bbs/data/red.dir': EXTRA.ZIP\n"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bbs/data/plain.dir:1: C.ZIP: 7 bytes in the base, 1 in the folder\n"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bbs/data/dirs.json: area 3 'Never Uploaded': never uploaded to: no "
                           "file base 'bbs/data/never.dir'; 0 files\n"),
              std::string::npos) << run.out;
    EXPECT_NE(run.out.find("; 2 findings\n"), std::string::npos) << run.out;
}

// A Mystic 1.12 A49 board: mystic.dat beside its fbases.dat (640-byte
// records as before) says so, and each area is read as 1.12 A49's bases are,
// the empty one (its .des beside it) too, which no length could tell.
TEST(AreasRun, AMysticA49BoardsAreasAreReadAsItsBases) {
    TempFolder folder;
    test::makeFolders(folder / "mystic/data");
    auto area = [](const std::string& name, const std::string& fileName) {
        std::string record(640, '\0');
        test::putPascal(record, 2, name);
        test::putPascal(record, 124, fileName);
        test::putPascal(record, 424, "files/" + fileName + "/");
        return record;
    };
    writeFile(folder / "mystic/data/fbases.dat", area("New", "new") + area("Empty", "empty"));
    writeFile(folder / "mystic/data/mystic.dat", test::mysticDat("1.12 A49"));
    writeFile(folder / "mystic/data/new.dir", test::mysticA49Record("A.ZIP", 5000000000u) +
                                                  test::mysticA49Record("B.ZIP", 100, 0x01) +
                                                  test::mysticA49Record("C.ZIP", 7, 0x04));
    writeFile(folder / "mystic/data/empty.dir", "");
    writeFile(folder / "mystic/data/empty.des", "");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=mystic/data/fbases.dat", "--format=json", "zel_cnt.cfg",
                           "r.json"},
                          folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string report = readFile(folder / "r.json");
    for (const char* line : {"\"description\": \"New\", \"files\": 2, \"bytes\": 5000000100, "
                             "\"style\": \"base\", \"base\": \"mystic-1.12a49\", \"areas\": \"mystic\"}",
                             "\"description\": \"Empty\", \"files\": 0, \"bytes\": 0, "
                             "\"style\": \"base\", \"base\": \"mystic-1.12a49\", \"areas\": \"mystic\"}"}) {
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    }
}

// A run opens each base where the list puts it; one not there as written
// (a board made under DOS, its names in capitals) is found the DOS way.
TEST(AreasRun, ABaseNotThereAsWrittenIsFoundTheDosWay) {
    TempFolder folder;
    makeWwivBoard(folder);
    expectWwivBasesCounted(folder, "RED.DIR", "Plain.Dir");
}

// Synchronet 3.18's index keeps no sizes: the area's folder gives them, as
// Synchronet's own listings show them, and a listed file not there is 0 bytes.
TEST(AreasRun, ABaseThatKeepsNoSizesTakesThemFromTheFolder) {
    TempFolder folder;
    test::makeFolders(folder / "sbbs/ctrl");
    test::makeFolders(folder / "sbbs/data/dirs");
    test::makeFolders(folder / "sbbs/files/old");
    writeFile(folder / "sbbs/ctrl/file.ini",
              "[lib:Main]\n\tparent_path=../files\n\tcode_prefix=\n"
              "[dir:Main:OLD]\n\tdescription=Old Files\n\tpath=\n");
    writeFile(folder / "sbbs/data/dirs/old.ixb", test::ixbRecord("A", "ZIP", 0) +
                                                    test::ixbRecord("B", "ZIP", 118) +
                                                    test::ixbRecord("C", "ZIP", 236));
    writeFile(folder / "sbbs/data/dirs/old.dat", std::string(3 * 118, ' '));
    writeFile(folder / "sbbs/files/old/a.zip", std::string(100, 'a'));
    writeFile(folder / "sbbs/files/old/B.ZIP", std::string(20, 'b'));
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=sbbs/ctrl/file.ini", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              kPlainOpening + directoryLine(1, 3, 120, "Old Files") + test::closingBlock(1, 3, 0));
    // The paths as messages show them: Synchronet's "../data" from ctrl/
    // taken out by the names alone.
    EXPECT_EQ(run.err,
              "zel_cnt: 'sbbs/data/dirs/old.ixb': 1 listed file not in the folder "
              "'sbbs/files/old', counted as 0 bytes\n");
}

// The real Synchronet 3.18 area of the shared folder, named by a file.ini of
// the test's own: 6 files listed, their 29,000 bytes from the folder, and the
// 2 files the folder holds that its index no longer lists.
TEST(AreasRun, TheRealSynchronet318AreaTakesItsSizesFromItsFolder) {
    const std::string boards = test::boardsFolder();
    if (!test::fileExists(boards + "/synchronet-3.18/data/dirs/removed318.ixb"))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    TempFolder folder;
    test::makeFolders(folder / "ctrl");
    writeFile(folder / "ctrl/file.ini",
              "[lib:Old]\n\tparent_path=" + boards + "/synchronet-3.18/data/dirs\n"
              "[dir:Old:REMOVED318]\n\tdescription=Removed\n\tdata_dir=" + boards +
                  "/synchronet-3.18/data/\n");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=ctrl/file.ini", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              kPlainOpening + directoryLine(1, 6, 29000, "Removed") + test::closingBlock(1, 6, 0));
    run = runTool({"--check", "--areas=ctrl/file.ini", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_NE(run.out.find("removed318: not listed in '"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("zel_cnt: 1 directory, 6 files, 29000 bytes, 0 megabytes; 2 findings\n"),
              std::string::npos) << run.out;
}

// The real Synchronet 3.19 and 3.18 boards of the shared folder, read by
// their own ctrl/file.cnf: each area's figures as SOURCES.md gives them, a
// 3.18 area's bytes from its folder, and the directories never uploaded to,
// of which the run says nothing.
struct RealCnfRun {
    const char* board;
    std::vector<std::string> lines;  // the report's directory lines
    std::string err;                 // all of it; "%" for the board's folder, "#" for it as shown
};

TEST(AreasRun, TheRealSynchronet319And318BoardsByTheirFileCnf) {
    const std::string boards = test::boardsFolder();
    if (!test::fileExists(boards + "/synchronet-3.18/ctrl/file.cnf"))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    // 3.18's mixed area holds files of 4 GiB and more only where payload.py made them.
    bool payload = test::fileExists(boards + "/synchronet-3.18/data/dirs/mixed318/OVER4G.ISO");
    const RealCnfRun cases[] = {
        {"synchronet-3.19",
         {directoryLine(1, 0, 0, "Empty Files"), directoryLine(2, 13, 3344581, "Mixed Files"),
          directoryLine(3, 6, 29000, "Removed Files"), directoryLine(4, 5, 150000, "Drift Files"),
          directoryLine(5, 0, 0, "Spare Files")},
         ""},
        {"synchronet-3.18",
         {directoryLine(1, 0, 0, "Empty Files"),
          payload ? directoryLine(2, 12, 8593277125, "Mixed Files") : "",
          directoryLine(3, 6, 29000, "Removed Files"), directoryLine(4, 0, 0, "Spare Files")},
         payload ? "" : "zel_cnt: '#/data/dirs/mixed318.ixb': 5 listed files not in the "
                        "folder '#/data/dirs/mixed318/', counted as 0 bytes\n"},
    };
    for (const RealCnfRun& c : cases) {
        SCOPED_TRACE(c.board);
        TempFolder folder;
        writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
        std::string board = boards + "/" + c.board;
        ToolRun run = runTool({"--areas=" + board + "/ctrl/file.cnf", "zel_cnt.cfg", "FILECNT.BBS"},
                              folder.path);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string report = readFile(folder / "FILECNT.BBS");
        for (const std::string& line : c.lines) {
            EXPECT_NE(report.find(line), std::string::npos) << line << report;
        }
        std::string err = c.err;
        for (std::size_t mark; (mark = err.find('%')) != std::string::npos;) err.replace(mark, 1, board);
        // A path a message shows has no "." or ".." ("ctrl/../data" is "data").
        for (std::size_t mark; (mark = err.find('#')) != std::string::npos;)
            err.replace(mark, 1, shownPathOf(board));
        EXPECT_EQ(run.err, err);
    }
}

// A file.cnf cut short is a list the board could not load: the run stops
// where the configuration is read, before any report, and so does the check.
TEST(AreasRun, AFileCnfCutShortStopsTheRun) {
    TempFolder folder;
    test::makeFolders(folder / "ctrl");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    std::string whole = test::synchronetCnf({{"Main", "", ""}}, {{0, "Games", "", "GAMES", ""}});
    writeFile(folder / "ctrl/file.cnf", whole.substr(0, whole.size() - 200));
    for (bool check : {false, true}) {
        ToolRun run = check ? runTool({"--check", "--areas=ctrl/file.cnf", "zel_cnt.cfg"}, folder.path)
                            : runTool({"--areas=ctrl/file.cnf", "zel_cnt.cfg", "FILECNT.BBS"},
                                      folder.path);
        EXPECT_EQ(run.status, 162);
        EXPECT_EQ(run.out, "Runtime error 162 at 0001:0030.\r\n");
        EXPECT_NE(run.err.find("cannot load area list 'ctrl/file.cnf': it ends in its directories, "
                               "record 1 of 1 (488 of 579 bytes)"),
                  std::string::npos) << run.err;
        EXPECT_FALSE(test::fileExists(folder / "FILECNT.BBS"));
    }
}

// The check's first line of a file.cnf says what was read: its libraries,
// its directories and the data folder main.cnf names.
TEST(AreasRun, TheCheckSummarisesAFileCnf) {
    TempFolder folder;
    test::makeFolders(folder / "ctrl");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    writeFile(folder / "ctrl/file.cnf",
              test::synchronetCnf({{"Main", "", ""}, {"More", "", ""}},
                                  {{0, "Games", "", "GAMES", ""}, {1, "Tools", "", "TOOLS", ""}}));
    ToolRun run = runTool({"--check", "--areas=ctrl/file.cnf", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "ctrl/file.cnf: read as synchronet-cnf: 2 libraries, 2 directories; the data "
              "folder 'data/'")
        << run.out;
}

// A board's name too long for callers' screens is cut so that its line
// keeps to 79 columns (47 characters after the figures' 32), its colour
// codes kept whole, in every screen dialect; a name of exactly 47 is whole;
// JSON keeps the whole name; the check names the cut.
TEST(AreasRun, ABoardsLongNameIsCutToFitCallersScreens) {
    TempFolder folder;
    test::makeFolders(folder / "bbs/data");
    test::makeFolders(folder / "bbs/dloads/long");
    test::makeFolders(folder / "bbs/dloads/fits");
    const std::string red(40, 'R'), fits(47, 'F');
    writeFile(folder / "bbs/data/dirs.json",
              "{\"dirs\": [\n"
              " {\"name\": \"|12" + red + "|14YYYYYYYYYY\", \"filename\": \"long\", "
              "\"path\": \"dloads/long/\"},\n"
              " {\"name\": \"" + fits + "\", \"filename\": \"fits\", \"path\": \"dloads/fits/\"}\n"
              "]}\n");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    struct {
        std::string format;
        std::string cutLine;  // the long name's line as the dialect ends it
    } cases[] = {
        {"pcboard", "  @X0B@X0C" + red + "@X0EYYYYYYY\r\n"},
        {"ansi", "  \x1b[0;1;36;40m\x1b[0;1;31;40m" + red + "\x1b[0;1;33;40mYYYYYYY\r\n"},
        {"pipe", "  |11|16|12|16" + red + "|14|16YYYYYYY\r\n"},
        {"ctrl-a", "  \x01N\x01H\x01" "C\x01N\x01H\x01R" + red + "\x01N\x01H\x01YYYYYYYY\r\n"},
        {"ascii", "  " + red + "YYYYYYY\r\n"},
        {"json", "\"description\": \"" + red + "YYYYYYYYYY\""},
    };
    for (const auto& c : cases) {
        ToolRun run = runTool({"--listing=folder", "--areas=bbs/data/dirs.json", "--format=" + c.format,
                               "zel_cnt.cfg", "REPORT"},
                              folder.path);
        ASSERT_EQ(run.status, 0) << run.err;
        std::string report = readFile(folder / "REPORT");
        EXPECT_NE(report.find(c.cutLine), std::string::npos) << c.format << "\n" << report;
        EXPECT_NE(report.find(fits), std::string::npos) << c.format;
    }
    auto folderSummary = [](const std::string& name) {
        return "bbs/dloads/" + name + "/: read as folder: 0 files, 0 bytes; left out: 0 "
               "sub-folders, 0 dot files, 0 links to no file, 0 others (FIFOs, sockets, devices)\n";
    };
    ToolRun run = runTool({"--check", "--listing=folder", "--areas=bbs/data/dirs.json", "zel_cnt.cfg"},
                          folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.out, "bbs/data/dirs.json: area 1 '" + red + "YYYYYYYYYY': name cut to fit 79 "
                       "columns on callers' screens: '" + red + "YYYYYYY'\n" +
                       folderSummary("long") + folderSummary("fits") +
                       "zel_cnt: 2 directories, 0 files, 0 bytes, 0 megabytes; 1 finding\n");
}

// The real Mystic area whose name made an 83-column line: cut to 79.
TEST(AreasRun, TheRealMysticLongNameIsCutToFitCallersScreens) {
    const std::string boards = test::boardsFolder();
    const std::string list = boards + "/mystic-1.12a45/fbases.dat";
    if (!test::fileExists(list))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    TempFolder folder;
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=" + list, "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(folder / "FILECNT.BBS")
                  .find(directoryLine(5, 2, 1003, "Five files, three gone from disk (removed by pa")),
              std::string::npos);
    run = runTool({"--check", "--areas=" + list, "zel_cnt.cfg"}, folder.path);
    EXPECT_NE(run.out.find(list + ": area 5 'Five files, three gone from disk (removed by pack)': "
                                  "name cut to fit 79 columns on callers' screens: 'Five files, "
                                  "three gone from disk (removed by pa'\n"),
              std::string::npos)
        << run.out;
}

// The list is looked at before anything is written: a file that is none of
// the boards' lists is a wrong call, and one that cannot be read a run error
// where the configuration is read; neither leaves a report.
TEST(AreasRun, AFileThatIsNoListAndAListThatCannotBeRead) {
    TempFolder folder;
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run = runTool({"--areas=zel_cnt.cfg", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "zel_cnt: 'zel_cnt.cfg' is no list of file areas: Synchronet's file.ini or file.cnf, "
              "WWIV's dirs.json or dirs.dat, Mystic's or Renegade's fbases.dat, Talisman's "
              "fileconfs.toml, ENiGMA's config.hjson, Maximus's filearea.ctl, Maximus NG's "
              "areas.toml\nTry 'zel_cnt --help' for more information.\n");
    EXPECT_FALSE(test::fileExists(folder / "FILECNT.BBS"));

    run = runTool({"--areas=gone/file.ini", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, "Runtime error 003 at 0001:0030.\r\n");
    EXPECT_NE(run.err.find("cannot read area list 'gone/file.ini'"), std::string::npos) << run.err;
    EXPECT_FALSE(test::fileExists(folder / "FILECNT.BBS"));

    run = runTool({"--check", "--areas=zel_cnt.cfg", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
}

// The check shows what the list's own syntax and each area's record met; a
// configuration of header lines alone is no finding where the board's list
// gives areas. A base whose folder is missing too (no data folder where the
// list puts it) is not known to be missing: its open is the finding.
TEST(AreasRun, TheCheckShowsTheListsFindings) {
    TempFolder folder;
    test::makeFolders(folder / "sbbs/ctrl");
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    writeFile(folder / "sbbs/ctrl/file.ini", "[lib:Main]\n\tcode_prefix=\n[dir:Main:A\n");
    ToolRun run = runTool({"--check", "--areas=sbbs/ctrl/file.ini", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.out,
              "zel_cnt.cfg: no entries: the report lists no directories\n"
              "sbbs/ctrl/file.ini: line 3: unmatched '['; passed over, as Synchronet does\n"
              "zel_cnt: 0 directories, 0 files, 0 bytes, 0 megabytes; 2 findings\n");

    writeFile(folder / "sbbs/ctrl/file.ini",
              "[lib:Main]\n\tcode_prefix=\n[dir:Main:GAMES]\n\tdescription=Games\n");
    run = runTool({"--check", "--areas=sbbs/ctrl/file.ini", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.out, "sbbs/data/dirs/games.sid: cannot open listing "
                       "'sbbs/data/dirs/games.sid': No such file or directory\n"
                       "zel_cnt: 1 directory, 0 files, 0 bytes, 0 megabytes; 1 finding\n");
}

// A list the board itself could not load, of every kind: a file half
// saved, cut short mid-record, or with a syntax error. Where the board
// refuses it, the run cannot know the areas: a run error where the
// configuration is read, the earlier report exactly as it was, and standard
// error naming the list, the line or record, and the reason; the check
// stops the same way. Where the board passes over what it cannot read, the
// run reads the areas around it as the board does, and the check names it.
// A record of `size` NULs with Pascal strings (or C strings) placed in it.
std::string record(std::size_t size, std::vector<std::pair<std::size_t, std::string>> pascal,
                   std::vector<std::pair<std::size_t, std::string>> text = {}) {
    std::string bytes(size, '\0');
    for (const auto& [at, field] : pascal)
        bytes.replace(at, field.size() + 1, std::string(1, char(field.size())) + field);
    for (const auto& [at, field] : text) bytes.replace(at, field.size(), field);
    return bytes;
}
std::string mystic112(const std::string& name) {
    return record(640, {{2, name}, {124, "a"}, {424, "files/a/"}});
}
std::string mystic110(const std::string& name) {
    return record(495, {{2, name}, {104, "a"}, {373, "files/a/"}});
}
std::string renegade(const std::string& name) {
    return record(221, {{0, name}, {41, "A"}, {50, "FILES\\A\\"}});
}
std::string wwivDat(const std::string& name) {
    return record(141, {}, {{0, name}, {41, "a"}, {50, "files/a/"}});
}

const std::string kDirsJson =
    "{\n \"dirs\": [\n  {\"name\": \"Uploads\", \"filename\": \"uploads\", \"path\": \"up/\"},\n"
    "  {\"name\": \"Games\", \"filename\": \"games\", \"path\": \"games/\"}\n ]\n}\n";
const std::string kFileConfs = "[[fileconf]]\nname = \"General\"\nconfig = \"fb_a\"\n";
const std::string kConference =
    "[[filearea]]\nname = \"Uploads\"\ndatabase = \"fb_up\"\nfile_path = \"up\"\n";

struct LoadCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    std::string list;
    int status;            // 0: the board loads it, and so does the run
    std::string errStart;  // standard error's one line, or its start (after "zel_cnt: ")
    int directories = 0;   // where the run completes
};

const LoadCase kLoadCases[] = {
    {"WWIV 5's dirs.json half saved",
     {{"w/data/dirs.json", kDirsJson.substr(0, 70)}},
     "w/data/dirs.json",
     162,
     "cannot load area list 'w/data/dirs.json': line 3: syntax error while parsing value - "
     "invalid string: missing closing quote; last read: '\"up/'\n"},
    {"WWIV 5's dirs.json with a syntax error",
     {{"w/data/dirs.json", "{\n \"dirs\": [\n  {\"name\": \"A\",}\n ]\n}\n"}},
     "w/data/dirs.json",
     162,
     "cannot load area list 'w/data/dirs.json': line 3: syntax error"},
    {"WWIV 5's dirs.json with no list of dirs",
     {{"w/data/dirs.json", "{\"dir\": []}\n"}},
     "w/data/dirs.json",
     162,
     "cannot load area list 'w/data/dirs.json': no \"dirs\" array at the top\n"},
    {"WWIV 5's dirs.json with a number past every number's range",
     {{"w/data/dirs.json", "{\"dirs\": [1" + std::string(400, '0') + "]}\n"}},
     "w/data/dirs.json",
     162,
     "cannot load area list 'w/data/dirs.json': number overflow parsing '1" + std::string(79, '0') +
         "...'\n"},
    {"WWIV 4's dirs.dat cut short mid-record: WWIV reads the whole records",
     {{"w/data/dirs.dat", wwivDat("Uploads") + wwivDat("Games").substr(0, 45)}},
     "w/data/dirs.dat",
     0,
     "'w/data/dirs.dat': record 2 cut short: 45 of 141 bytes; passed over, as WWIV does\n",
     1},
    {"Mystic 1.12's fbases.dat cut short mid-record",
     {{"m/data/fbases.dat", mystic112("Uploads") + mystic112("Games").substr(0, 100)}},
     "m/data/fbases.dat",
     162,
     "cannot load area list 'm/data/fbases.dat': record 2 cut short: 100 of 640 bytes\n"},
    {"Mystic 1.10's, told by mystic.dat, cut short mid-record",
     {{"m/data/mystic.dat", record(200, {{0, "1.10 A38"}})},
      {"m/data/fbases.dat", mystic110("Uploads") + mystic110("Games").substr(0, 200)}},
     "m/data/fbases.dat",
     162,
     "cannot load area list 'm/data/fbases.dat': record 2 cut short: 200 of 495 bytes\n"},
    {"Renegade's FBASES.DAT cut short mid-record",
     {{"r/DATA/FBASES.DAT", renegade("Uploads") + renegade("Games").substr(0, 50)}},
     "r/DATA/FBASES.DAT",
     162,
     "cannot load area list 'r/DATA/FBASES.DAT': record 2 cut short: 50 of 221 bytes\n"},
    {"Talisman's fileconfs.toml with a typo",
     {{"t/data/fileconfs.toml", "[[fileconf]\nname = \"General\"\n"}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fileconfs.toml': line 1: "},
    {"Talisman's fileconfs.toml half saved",
     {{"t/data/fileconfs.toml", kFileConfs.substr(0, 20)}, {"t/data/fb_a.toml", kConference}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fileconfs.toml': line 2: "},
    {"Talisman's fileconfs.toml half saved after a conference's name: no config",
     {{"t/data/fileconfs.toml", kFileConfs.substr(0, 30)}, {"t/data/fb_a.toml", kConference}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fileconfs.toml': conference 1 'General' names no config\n"},
    {"a Talisman conference's file that does not parse",
     {{"t/data/fileconfs.toml", kFileConfs},
      {"t/data/fb_a.toml", "[[filearea]]\nname = \"A\"\ndatabase = \n"}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fb_a.toml': line 3: "},
    {"a Talisman conference's file that is not there",
     {{"t/data/fileconfs.toml", kFileConfs}},
     "t/data/fileconfs.toml",
     2,
     "cannot read area list 't/data/fb_a.toml': No such file or directory\n"},
    {"a byte past ASCII where TOML takes only blanks (kept from toml++)",
     {{"t/data/fileconfs.toml", "[[fileconf]]\nname = \"a\" \xE9\n"}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fileconfs.toml': line 2: a character past ASCII outside "
     "a string or comment\n"},
    {"a UTF-8 character after a value, in a conference's file",
     {{"t/data/fileconfs.toml", kFileConfs},
      {"t/data/fb_a.toml", kConference + "a = 1 \xCE\x98\n"}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fb_a.toml': line 5: a character "
     "past ASCII outside a string or comment\n"},
    {"a table header of three brackets (kept from toml++)",
     {{"t/data/fileconfs.toml", "[[[fileconf]]\nname = \"a\"\n"}},
     "t/data/fileconfs.toml",
     162,
     "cannot load area list 't/data/fileconfs.toml': line 1: a table header that names no key\n"},
    {"Synchronet's file.ini with a section line of no ']': passed over as Synchronet does",
     {{"s/ctrl/file.ini", "[lib:Main]\ncode_prefix=\n[dir:Main:A\n[dir:Main:B]\n"},
      {"s/data/dirs/keep.txt", ""}},  // the folder of the bases, b.sid not in it yet
     "s/ctrl/file.ini",
     0,
     "'s/ctrl/file.ini': line 3: unmatched '['; passed over, as Synchronet does\n",
     1},
    {"Synchronet's file.ini with two sections of one name",
     {{"s/ctrl/file.ini", "[lib:Main]\n[dir:Main:A]\n[dir:Main:A]\n"}},
     "s/ctrl/file.ini",
     162,
     "cannot load area list 's/ctrl/file.ini': line 3: duplicate section name '[dir:Main:A]'\n"},
};

const std::string kEarlierReport = "@CLS@\r\nthe earlier report\r\n";

TEST(AreasLoad, AListTheBoardCouldNotLoadStopsTheRunAndKeepsTheEarlierReport) {
    for (const LoadCase& c : kLoadCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) {
            test::makeFolders(folder / name.substr(0, name.rfind('/')));
            writeFile(folder / name, bytes);
        }
        writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
        writeFile(folder / "FILECNT.BBS", kEarlierReport);
        ToolRun run = runTool({"--areas=" + c.list, "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
        ToolRun check = runTool({"--check", "--areas=" + c.list, "zel_cnt.cfg"}, folder.path);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_EQ(run.err.rfind("zel_cnt: " + c.errStart, 0), 0u) << run.err;
        std::string report = readFile(folder / "FILECNT.BBS");
        if (c.status != 0) {
            EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;  // one line
            char code[4];
            std::snprintf(code, sizeof code, "%03d", c.status);
            EXPECT_EQ(run.out, "Runtime error " + std::string(code) + " at 0001:0030.\r\n");
            EXPECT_EQ(report, kEarlierReport);
            EXPECT_EQ(check.status, c.status);
            EXPECT_EQ(check.out, run.out);
            EXPECT_EQ(check.err, run.err);
            continue;
        }
        EXPECT_NE(report.find("Total Directories:  @X0D         " + std::to_string(c.directories)),
                  std::string::npos)
            << report;
        EXPECT_EQ(check.status, 10);
        std::string named =
            c.errStart.substr(1);  // the check's line: "s/ctrl/file.ini: line 3: ..."
        named.erase(named.find('\''), 1);
        EXPECT_NE(check.out.find(named), std::string::npos) << check.out;
    }
}

// A board made under DOS, its tree in capitals: the list named in lower case
// is found the DOS way, as listing paths are; its drive's paths, and the
// configuration's, are taken under the folder --dos-drive gives the drive
// (a DOSEMU or DOSBox drive), found the DOS way there too.
TEST(AreasRun, ADosMadeTreeAndItsDrive) {
    TempFolder folder;
    test::makeFolders(folder / "RG/DATA");
    test::makeFolders(folder / "drive_c/renegade/fa/1");
    test::makeFolders(folder / "drive_c/pcb/dir1");
    writeFile(folder / "RG/DATA/FBASES.DAT",
              record(221, {{0, "Uploads"}, {41, "UPLOADS"}, {50, "C:\\RENEGADE\\FA\\1\\"}}));
    writeFile(folder / "RG/DATA/UPLOADS.DIR", test::renegadeRecord("A       .ZIP", 300) +
                                                  test::renegadeRecord("B       .ZIP", 400));
    writeFile(folder / "drive_c/renegade/fa/1/A.ZIP", std::string(5, 'a'));
    writeFile(folder / "drive_c/pcb/dir1/C.ZIP", std::string(7, 'c'));
    writeFile(folder / "zel_cnt.cfg", kPlainHeaders);
    ToolRun run =
        runTool({"--areas=rg/data/fbases.dat", "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"),
              kPlainOpening + directoryLine(1, 2, 700, "Uploads") + test::closingBlock(1, 2, 0));

    writeFile(folder / "zel_cnt.cfg",
              kPlainHeaders + dosLines({entryLine("C:\\PCB\\DIR1", "PCB")}));
    run = runTool({"--listing=folder", "--dos-drive=c=drive_c", "--areas=rg/data/fbases.dat",
                   "zel_cnt.cfg", "FILECNT.BBS"},
                  folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(folder / "FILECNT.BBS"), kPlainOpening + directoryLine(1, 1, 7, "PCB") +
                                                    directoryLine(2, 1, 5, "Uploads") +
                                                    test::closingBlock(2, 2, 0));
    // A drive not mapped is looked for from the root, where it is not.
    run = runTool({"--listing=folder", "--dos-drive=D=drive_c", "zel_cnt.cfg", "FILECNT.BBS"},
                  folder.path);
    EXPECT_EQ(run.status, 3) << run.err;

    // A value that is not a letter, "=" and a folder is a wrong call.
    for (const char* wrong : {"--dos-drive=C", "--dos-drive=CD=x", "--dos-drive=C="}) {
        run = runTool({wrong, "zel_cnt.cfg", "FILECNT.BBS"}, folder.path);
        EXPECT_EQ(run.status, 1) << wrong;
        EXPECT_EQ(run.err, "zel_cnt: invalid argument '" + std::string(wrong).substr(12) +
                               "' for '--dos-drive'; a valid argument is a drive letter, '=' and a "
                               "folder, as 'C=/home/bbs/dosemu/drive_c'\nTry 'zel_cnt --help' for "
                               "more information.\n");
    }
}

}  // namespace
}  // namespace zel
