// ENiGMA's config/config.hjson as the board's list of areas: what ENiGMA
// could not load stops the run, the storage tags give each area's folders,
// and whole runs and checks of a board built here and of the real one.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "areas/areas.h"
#include "base_fixtures.h"
#include "run_support.h"
#include "test_support.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// Reads `config` as bbs/config/config.hjson of a folder of its own.
AreaList readConfig(const TempFolder& folder, const std::string& config) {
    test::makeFolders(folder / "bbs/config");
    writeFile(folder / "bbs/config/config.hjson", config);
    AreaList list;
    // EXPECT, not ASSERT, because gtest's fatal assertions only work in functions returning void.
    // After a failed read the caller still gets the list as far as it was filled, so it must check
    // the size before indexing.
    EXPECT_TRUE(readAreaList(folder / "bbs/config/config.hjson", list));
    return list;
}

// One bad configuration: `what` labels the trace, `config` is the whole text of the file, and
// `detail` is looked for anywhere in the error's text, so it may leave out what comes before or
// after it.
struct UnloadableCase {
    const char* what;
    std::string config;
    std::string detail;  // a part of the run error's detail
};

const UnloadableCase kUnloadableCases[] = {
    {"a syntax error, by its line", "fileBase: {\n  areas: {\n    a: { name: \"x }\n  }\n}\n",
     "line 3: a quoted string runs past the end of its line"},
    {"an unclosed object", "fileBase: {\n  areas: {\n", "line 2: the { of line 2 is not closed"},
    {"the whole file no object", "[ \"fileBase\" ]\n", "the configuration is no object"},
    {"fileBase no object", "fileBase: [ 1 ]\n", "fileBase is no object"},
    {"its areas no object", "fileBase: { areas: [ { name: \"A\" } ] }\n", "fileBase.areas is no object"},
    {"its storage tags no object", "fileBase: {\n  storageTags: files\n  areas: {}\n}\n",
     "fileBase.storageTags is no object"},
    {"the storage prefix no text", "fileBase: { areaStoragePrefix: 5, areas: {} }\n",
     "fileBase.areaStoragePrefix is no text"},
    {"paths no object", "paths: db\nfileBase: { areas: {} }\n", "paths is no object"},
    {"the database folder no text", "paths: { db: [] }\nfileBase: { areas: {} }\n",
     "paths.db is no text"},
};

TEST(EnigmaList, WhatEnigmaCouldNotLoadIsARunErrorNamingTheFile) {
    for (const UnloadableCase& c : kUnloadableCases) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        test::makeFolders(folder / "config");
        std::string path = folder / "config/config.hjson";
        writeFile(path, c.config);
        AreaList list;
        try {
            readAreaList(path, list);
            // Reached only when nothing was thrown. ADD_FAILURE records that without leaving the
            // test, so the remaining cases still run.
            ADD_FAILURE() << "read, " << list.areas.size() << " areas";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, kDosGeneralFailure);
            EXPECT_EQ(error.point, FailurePoint::readConfig);
            // A position of 0 means the detail must begin with this text, with the path exactly as
            // it was passed in. The next check then finds the case's own reason somewhere in the
            // same string.
            EXPECT_EQ(error.detail.find("cannot load area list '" + path + "': "), 0u) << error.detail;
            EXPECT_NE(error.detail.find(c.detail), std::string::npos) << error.detail;
        }
    }
}

// Each storage tag's folder: relative ones under the prefix (itself under the
// board's root), absolute ones as written, "/*" with its subfolders; the
// prefix where none is set is file_base under the root.
TEST(EnigmaList, StorageTagsGiveEachAreasFolders) {
    // Each prefix is a whole line with its line end, put into the configuration as it stands. The
    // empty one therefore leaves the setting out altogether, which is not the same as setting it
    // to nothing.
    struct {
        const char* prefix;  // the line that sets it, or ""
        std::string folder;  // the first tag's, "%" for the board's root
    } cases[] = {{"", "%/file_base/retro"},
                 {"areaStoragePrefix: store/\n", "%/store/retro"},
                 {"areaStoragePrefix: /srv/files/\n", "/srv/files/retro"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix);
        TempFolder folder;
        AreaList list = readConfig(
            folder, std::string("fileBase: {\n") + c.prefix +
                        "storageTags: { st_retro: retro\n st_tree: \"/srv/tree/*\"\n st_x: \"x/*\" }\n"
                        "areas: { a: { name: \"A\", storageTags: [ \"st_retro\", \"st_tree\", \"st_x\" ] } }\n}\n");
        ASSERT_EQ(list.areas.size(), 1u);
        const BoardArea& area = list.areas[0];
        std::string root = folder / "bbs";
        // The root is the folder above config/. With the board at T/bbs, "%/store/retro" becomes
        // T/bbs/store/retro, while "/srv/files/retro" has no % and is compared as written.
        std::string first = c.folder[0] == '%' ? root + c.folder.substr(1) : c.folder;
        // Fatal, since the lines below index all three folders. They are expected in the order in
        // which the area lists its tags, and folderPath is the first of them.
        ASSERT_EQ(area.folders.size(), 3u);
        EXPECT_EQ(area.folderPath, first);
        EXPECT_EQ(area.folders[0].path, first);
        EXPECT_FALSE(area.folders[0].withSubfolders);
        EXPECT_EQ(area.folders[0].storage, "st_retro");
        EXPECT_EQ(area.folders[1].path, "/srv/tree");
        EXPECT_TRUE(area.folders[1].withSubfolders);
        EXPECT_EQ(area.folders[2].path.substr(area.folders[2].path.size() - 2), "/x");
        EXPECT_TRUE(area.folders[2].withSubfolders);
        EXPECT_NE(list.summary.find("read as enigma: 1 area, 3 storage tags"), std::string::npos)
            << list.summary;
    }
}

// Runs one or more statements separated by semicolons; SQLite stops at the first that fails. The
// ASSERT returns from this helper only, so the caller carries on with its next statement after a
// failure.
void execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

// A board as ENiGMA lays it out: config/config.hjson, db/file.sqlite3, and
// the storage folders under files/. Areas: retro (2 files, one of them not
// on the disk, one on the disk not listed), empty (no rows), multi (a flat
// folder and a tree: a file in tree/sub1, one in tree/sub1/sub2 of another
// size, one in tree/sub1/sub2 not listed).
void makeBoard(const TempFolder& folder) {
    test::makeFolders(folder / "bbs/config");
    // SQLite creates a missing database file but not a missing folder, so db/ has to exist before
    // the open below.
    test::makeFolders(folder / "bbs/db");
    writeFile(folder / "bbs/config/config.hjson",
              "{\n  fileBase: {\n    areaStoragePrefix: files\n"
              "    storageTags: { st_retro: \"retro\", st_empty: \"empty\", st_flat: \"flat\", st_tree: \"tree/*\" }\n"
              "    areas: {\n"
              "      retro: { name: \"|12Retro\", storageTags: [ \"st_retro\" ] }\n"
              "      empty: { name: \"Empty\", storageTags: [ \"st_empty\" ] }\n"
              "      multi: { name: \"Multi\", storageTags: [ \"st_flat\", \"st_tree\" ] }\n"
              "    }\n  }\n}\n");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder / "bbs/db/file.sqlite3").c_str(), &db), SQLITE_OK);
    execute(db, "CREATE TABLE file (file_id INTEGER PRIMARY KEY, area_tag VARCHAR NOT NULL, "
                "file_sha256 VARCHAR NOT NULL, file_name, storage_tag VARCHAR NOT NULL, "
                "storage_tag_rel_path VARCHAR DEFAULT NULL, desc, desc_long, "
                "upload_timestamp DATETIME NOT NULL);"
                "CREATE TABLE file_meta (file_id INTEGER NOT NULL, meta_name VARCHAR NOT NULL, "
                "meta_value VARCHAR NOT NULL);");
    // `rel` is null for a file directly in its storage folder. `size` is what the base claims, not
    // what is on the disk: row 5 says 9 bytes where the file written below has 2, and row 2 has no
    // file at all.
    struct { int id; const char* tag; const char* name; const char* storage; const char* rel; int size; }
        rows[] = {{1, "retro", "a.zip", "st_retro", nullptr, 100},
                  {2, "retro", "gone.zip", "st_retro", nullptr, 7},
                  {3, "multi", "flat.txt", "st_flat", nullptr, 3},
                  {4, "multi", "deep1.txt", "st_tree", "sub1", 5},
                  {5, "multi", "deep2.txt", "st_tree", "sub1/sub2", 9}};
    for (const auto& r : rows) {
        // NULL must go in without quotes, or the column would hold the text 'NULL'. The null test
        // also has to come first, since a std::string cannot be built from a null pointer.
        std::string rel = r.rel ? "'" + std::string(r.rel) + "'" : "NULL";
        // The size goes to file_meta as byte_size, tied to its file by file_id. Values are joined
        // in unescaped, so a name added to the table above must not contain a single quote.
        execute(db, "INSERT INTO file VALUES (" + std::to_string(r.id) + ", '" + r.tag + "', 'x', '" +
                        r.name + "', '" + r.storage + "', " + rel + ", 'd', '', 0);"
                        "INSERT INTO file_meta VALUES (" + std::to_string(r.id) + ", 'byte_size', '" +
                        std::to_string(r.size) + "');");
    }
    sqlite3_close(db);
    for (const char* sub : {"retro", "empty", "flat", "tree/sub1/sub2"})
        test::makeFolders(folder / ("bbs/files/" + std::string(sub)));
    // On the disk retro holds 100 + 3 = 103 bytes in two files, and multi 3 + 5 + 2 + 1 = 11 bytes
    // in four. The tests below rely on these differing from the base's figures.
    writeFile(folder / "bbs/files/retro/a.zip", std::string(100, 'a'));
    writeFile(folder / "bbs/files/retro/new.zip", "new");
    writeFile(folder / "bbs/files/flat/flat.txt", "fff");
    writeFile(folder / "bbs/files/tree/sub1/deep1.txt", "55555");
    writeFile(folder / "bbs/files/tree/sub1/sub2/deep2.txt", "99");
    writeFile(folder / "bbs/files/tree/sub1/sub2/extra.txt", "e");
    writeFile(folder / "zel_cnt.cfg", test::kPlainHeaders);
}

TEST(EnigmaList, ARunCountsEachAreaByItsTagAndAnEmptyTagQuietly) {
    TempFolder folder;
    makeBoard(folder);
    ToolRun run = runTool({"--format=json", "--areas=bbs/config/config.hjson", "zel_cnt.cfg", "r.json"},
                          folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string report = readFile(folder / "r.json");
    // These are the base's figures: retro is 100 + 7 = 107, with gone.zip counted though it is not
    // on the disk and new.zip left out; multi is 3 + 5 + 9 = 17.
    for (const char* line : {"\"description\": \"Retro\", \"files\": 2, \"bytes\": 107, \"style\": \"base\", \"base\": \"enigma\"",
                             "\"description\": \"Empty\", \"files\": 0, \"bytes\": 0",
                             "\"description\": \"Multi\", \"files\": 3, \"bytes\": 17"})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
    // By their folders: the tree's subfolders counted too.
    run = runTool({"--format=json", "--listing=folder", "--areas=bbs/config/config.hjson", "zel_cnt.cfg",
                   "r.json"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    report = readFile(folder / "r.json");
    // Now the disk decides: gone.zip drops out and new.zip comes in, giving 103 bytes, and multi
    // gains extra.txt as its fourth file.
    for (const char* line : {"\"description\": \"Retro\", \"files\": 2, \"bytes\": 103, \"style\": \"folder\"",
                             "\"description\": \"Multi\", \"files\": 4, \"bytes\": 11, \"style\": \"folder\""})
        EXPECT_NE(report.find(line), std::string::npos) << line << "\n" << report;
}

TEST(EnigmaList, TheCheckComparesEachStorageFolderWithTheBase) {
    TempFolder folder;
    makeBoard(folder);
    ToolRun run = runTool({"--check", "--areas=bbs/config/config.hjson", "zel_cnt.cfg"}, folder.path);
    EXPECT_EQ(run.status, 10);
    // The four findings are gone.zip missing, new.zip and extra.txt unlisted, and deep2.txt's
    // size. The number after the area tag is the file_id: deep2.txt is multi's third row but shows
    // as 5. The totals are the base's, 2 + 0 + 3 files and 107 + 17 = 124 bytes.
    for (const std::string& line :
         {std::string("bbs/config/config.hjson: read as enigma: 3 areas, 4 storage tags; the database '"),
          std::string("file.sqlite3#retro:2: not in the folder '"),
          std::string("files/retro: not listed in '"),
          std::string("files/tree/sub1/sub2: not listed in '"),
          std::string("file.sqlite3#multi:5: deep2.txt: 9 bytes in the base, 2 in the folder\n"),
          std::string("zel_cnt: 3 directories, 5 files, 124 bytes, 0 megabytes; 4 findings\n")})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    // The area without rows must not be reported as a tag that matches nothing.
    EXPECT_EQ(run.out.find("no file has the area tag"), std::string::npos) << run.out;
    // The colon and space right after sub1 keep the expected line about tree/sub1/sub2 from
    // matching here.
    EXPECT_EQ(run.out.find("tree/sub1: "), std::string::npos) << run.out;  // its one file is there
    // By the folders: each folder's line, the tree's subfolders each with its own.
    run = runTool({"--check", "--listing=folder", "--areas=bbs/config/config.hjson", "zel_cnt.cfg"},
                  folder.path);
    // In sub2, deep2.txt's 2 bytes and extra.txt's 1 make 3. The totals are now the disk's: 2 + 0
    // + 4 files and 103 + 11 = 114 bytes.
    for (const std::string& line : {std::string("files/tree/sub1/sub2: read as folder: 2 files, 3 bytes"),
                                    std::string("files/flat: read as folder: 1 file, 3 bytes"),
                                    std::string("zel_cnt: 3 directories, 6 files, 114 bytes")})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
}

// A configuration that does not parse stops the run where the configuration
// is read, naming the file and the line, and the report made before stays.
TEST(EnigmaList, ASyntaxErrorStopsTheRunAndKeepsTheReport) {
    TempFolder folder;
    makeBoard(folder);
    writeFile(folder / "bbs/config/config.hjson", "fileBase: {\n  areas: {\n    a: { name: 'A }\n");
    writeFile(folder / "FILECNT.BBS", "yesterday's");
    for (bool check : {false, true}) {
        std::vector<std::string> arguments = {"--areas=bbs/config/config.hjson", "zel_cnt.cfg"};
        // A check is given no report name, yet FILECNT.BBS is compared after both runs, so neither
        // kind may touch it.
        if (check) arguments.insert(arguments.begin(), "--check");
        else arguments.push_back("FILECNT.BBS");
        ToolRun run = runTool(arguments, folder.path);
        EXPECT_EQ(run.status, kDosGeneralFailure) << check;
        // Both streams are compared whole, so nothing more may be printed: the runtime error goes
        // to standard output with a DOS line end, the explanation to standard error with the path
        // as given in the arguments.
        EXPECT_EQ(run.out, "Runtime error 162 at 0001:0030.\r\n") << check;
        EXPECT_EQ(run.err, "zel_cnt: cannot load area list 'bbs/config/config.hjson': line 3: a "
                           "quoted string runs past the end of its line (''' strings may)\n");
        EXPECT_EQ(readFile(folder / "FILECNT.BBS"), "yesterday's");
    }
}

// The real board: each area's figures as ENiGMA's own tools made them.
TEST(EnigmaList, TheRealBoardsAreasGiveTheirFigures) {
    const std::string boards = test::boardsFolder();
    // SOURCES.md stands for the whole folder: without it the test is skipped, not failed.
    if (!test::fileExists(boards + "/SOURCES.md"))
        GTEST_SKIP() << "no real boards at " << boards << "; this test needs that folder";
    TempFolder folder;
    writeFile(folder / "zel_cnt.cfg", test::kPlainHeaders);
    std::string areas = "--areas=" + boards + "/enigma-0.5/config/config.hjson";
    ToolRun run = runTool({"--format=json", areas, "zel_cnt.cfg", "r.json"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::string report = readFile(folder / "r.json");
    // The last area's 5000000010 bytes are more than 32 bits can hold, so sizes and sums have to
    // be 64-bit all the way to the report.
    struct { const char* name; const char* figures; } expected[] = {
        {"Empty area", "0, \"bytes\": 0"}, {"Mixed sizes", "12, \"bytes\": 4501770"},
        {"Two removed", "3, \"bytes\": 1506"}, {"One missing", "4, \"bytes\": 8006"},
        {"Two storage tags", "5, \"bytes\": 1110"}, {"Five hundred", "500, \"bytes\": 51201673"},
        {"Edge cases", "2, \"bytes\": 5000000010"}};
    // Each search starts where the last area was found, so the areas must also come in this order.
    // After a miss `at` stays put, and the later areas are still looked for.
    std::size_t at = 0;
    for (const auto& area : expected) {
        std::string line = "\"description\": \"" + std::string(area.name) + "\", \"files\": " + area.figures;
        std::size_t found = report.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << " after the one before\n" << report;
        if (found != std::string::npos) at = found;
    }
    // The sums of the seven areas above: 0 + 12 + 3 + 4 + 5 + 500 + 2 = 526 files, with the bytes
    // added the same way.
    EXPECT_NE(report.find("\"totals\": {\"directories\": 7, \"files\": 526, \"bytes\": 5055714075"),
              std::string::npos) << report;
    run = runTool({"--check", areas, "zel_cnt.cfg"}, folder.path);
    EXPECT_NE(run.out.find("config.hjson: read as enigma: 7 areas, 8 storage tags"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("no file has the area tag"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("/bbs/enigma/file_base/tree: cannot read the folder of the 3 files"),
              std::string::npos) << run.out;
}

}  // namespace
}  // namespace zel
