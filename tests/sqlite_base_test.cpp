// The SQLite file bases (ENiGMA's one database of every area, Talisman's one
// per area) on databases made here with SQLite itself: their figures, their
// findings, a board writing while they are read, and the real databases.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <csignal>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "base_fixtures.h"
#include "bases/bases.h"
#include "test_support.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::TempFolder;

void execute(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
}

sqlite3* openForWriting(const std::string& path) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    return db;
}

// ENiGMA's two tables as the board makes them, WAL mode as it runs them.
void makeEnigmaTables(sqlite3* db) {
    execute(db, "PRAGMA journal_mode = WAL;"
                "CREATE TABLE file (file_id INTEGER PRIMARY KEY, area_tag VARCHAR NOT NULL, "
                "file_sha256 VARCHAR NOT NULL, file_name, storage_tag VARCHAR NOT NULL, "
                "storage_tag_rel_path VARCHAR DEFAULT NULL, desc, desc_long, "
                "upload_timestamp DATETIME NOT NULL);"
                "CREATE INDEX file_by_area_tag_index ON file (area_tag);"
                "CREATE TABLE file_meta (file_id INTEGER NOT NULL, meta_name VARCHAR NOT NULL, "
                "meta_value VARCHAR NOT NULL, UNIQUE(file_id, meta_name, meta_value));");
}

void addEnigmaFile(sqlite3* db, int id, const std::string& tag, const std::string& name,
                   const std::string& size, const std::string& relative = "") {
    execute(db, "INSERT INTO file VALUES (" + std::to_string(id) + ", '" + tag + "', 'x', '" +
                    name + "', 'st_" + tag + "', " +
                    (relative.empty() ? "NULL" : "'" + relative + "'") + ", 'd', '', 0);");
    if (!size.empty()) {
        execute(db, "INSERT INTO file_meta VALUES (" + std::to_string(id) + ", 'byte_size', " +
                        size + "); INSERT INTO file_meta VALUES (" + std::to_string(id) +
                        ", 'dl_count', '7');");
    }
}

// Areas: retro (3 files, one size kept as "1234.0", one with two sizes, one
// above 4 GiB), tree
// (1 file in a sub-folder of its storage), bad (a size that is no number, a
// file with no size), and the board's own two.
std::string makeEnigma(const TempFolder& folder) {
    std::string path = folder / "file.sqlite3";
    sqlite3* db = openForWriting(path);
    makeEnigmaTables(db);
    addEnigmaFile(db, 1, "retro", "a.zip", "'1234.0'");
    addEnigmaFile(db, 2, "retro", "b.zip", "'100'");
    execute(db, "INSERT INTO file_meta VALUES (2, 'byte_size', '101');");  // a second: counts once
    addEnigmaFile(db, 3, "retro", "big.iso", "'5000000000'");
    addEnigmaFile(db, 4, "tree", "deep.txt", "'10'", "sub1/sub2");
    addEnigmaFile(db, 5, "bad", "c.zip", "'12 KB'");
    addEnigmaFile(db, 6, "bad", "d.zip", "");
    addEnigmaFile(db, 7, "system_temporary_download", "tmp.zip", "'999'");
    addEnigmaFile(db, 8, "system_message_attachment", "att.zip", "'999'");
    sqlite3_close(db);
    return path;
}

// A file handed on, kept: what a visit sees lasts only for the call.
struct Handed {
    std::string name, folder;
    std::int64_t size;
};

BaseTally readPath(const std::string& path, std::vector<Handed>* handed = nullptr) {
    BaseFileVisit visit;
    if (handed) {
        visit = [&](const BaseFile& file) {
            handed->push_back({std::string(file.name), std::string(file.folder), file.size});
        };
    }
    return readFileBase(baseSourceOf(path, path), visit);
}

TEST(EnigmaBase, CountsOneAreaByItsTag) {
    TempFolder folder;
    std::string path = makeEnigma(folder);
    std::vector<Handed> handed;
    BaseTally retro = readPath(path + "#retro", &handed);
    EXPECT_STREQ(retro.kind, "enigma");
    EXPECT_EQ(retro.counted, 3);
    EXPECT_EQ(retro.bytes, 1234 + 100 + 5000000000);
    EXPECT_TRUE(retro.findings.empty());
    ASSERT_EQ(handed.size(), 3u);
    EXPECT_EQ(handed[0].name, "a.zip");
    EXPECT_EQ(handed[0].size, 1234);
    EXPECT_EQ(handed[0].folder, "st_retro");

    handed.clear();
    BaseTally tree = readPath(path + "#tree", &handed);
    EXPECT_EQ(tree.counted, 1);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].folder, "st_tree/sub1/sub2");

    BaseTally bad = readPath(path + "#bad");
    EXPECT_EQ(bad.counted, 2);
    EXPECT_EQ(bad.bytes, 0);
    ASSERT_EQ(bad.findings.size(), 2u);
    EXPECT_EQ(bad.findings[0].record, 5);
    EXPECT_NE(bad.findings[0].text.find("'12 KB'"), std::string::npos) << bad.findings[0].text;
    EXPECT_EQ(bad.findings[1].record, 6);
    EXPECT_NE(bad.findings[1].text.find("no size"), std::string::npos) << bad.findings[1].text;
}

// A tag with no rows is an area of no files, and maybe a misspelt tag: the
// finding lists the tags the database holds. The tag is data, never SQL.
TEST(EnigmaBase, ATagWithNoRowsListsTheTagsHeld) {
    TempFolder folder;
    std::string path = makeEnigma(folder);
    for (std::string tag : {"Retro", "retro' OR '1' = '1", ""}) {
        BaseTally tally = readPath(path + "#" + tag);
        EXPECT_EQ(tally.counted, 0) << tag;
        ASSERT_EQ(tally.findings.size(), 1u) << tag;
        EXPECT_EQ(tally.findings[0].kind, BaseFindingKind::emptyTag);
        EXPECT_NE(tally.findings[0].text.find("'" + tag + "'"), std::string::npos);
        EXPECT_NE(tally.findings[0].text.find("holds: bad, retro, system_message_attachment, "
                                              "system_temporary_download, tree"),
                  std::string::npos)
            << tally.findings[0].text;
    }
}

// Named without a tag, the database is every area but the board's own two,
// each with its figures.
TEST(EnigmaBase, TheWholeDatabaseGivesEachAreasFigures) {
    TempFolder folder;
    BaseTally tally = readPath(makeEnigma(folder));
    EXPECT_EQ(tally.counted, 6);
    EXPECT_EQ(tally.bytes, 1234 + 100 + 5000000000 + 10);
    ASSERT_EQ(tally.tags.size(), 3u);
    EXPECT_EQ(tally.tags[0].tag, "bad");
    EXPECT_EQ(tally.tags[0].files, 2);
    EXPECT_EQ(tally.tags[1].tag, "retro");
    EXPECT_EQ(tally.tags[1].files, 3);
    EXPECT_EQ(tally.tags[1].bytes, 5000001334);
    EXPECT_EQ(tally.tags[2].tag, "tree");
    EXPECT_EQ(tally.tags[2].bytes, 10);
}

// The board holds the database open in WAL mode and writes to it while it
// is read: the read is not held up, and counts what is committed.
TEST(EnigmaBase, ReadsWhileTheBoardWritesInWalMode) {
    TempFolder folder;
    std::string path = makeEnigma(folder);
    sqlite3* board = openForWriting(path);
    execute(board, "BEGIN IMMEDIATE;");
    addEnigmaFile(board, 20, "retro", "new.zip", "'1'");
    EXPECT_EQ(readPath(path + "#retro").counted, 3);  // not yet committed
    execute(board, "COMMIT;");
    EXPECT_EQ(readPath(path + "#retro").counted, 4);
    sqlite3_close(board);
}

// The run reads each area for its figures only, through one cache as a run
// reads a board's every area: they are the check's; a commit between two
// areas is seen (the query kept prepared holds no read open); and another
// database read through the same cache gives its own.
TEST(EnigmaBase, TheRunsReadingOfEachAreaGivesTheChecksFigures) {
    TempFolder folder;
    std::string path = makeEnigma(folder);
    sqlite3* board = openForWriting(path);
    execute(board, "BEGIN IMMEDIATE;");
    addEnigmaFile(board, 20, "retro", "new.zip", "'1'");
    BaseCache cache;
    for (std::string named : {"#retro", "#tree", "#bad", "#system_temporary_download", "#Retro",
                              "#", ""}) {
        EXPECT_EQ(test::figuresOf(test::readForTheRun(path + named, &cache)),
                  test::figuresOf(readPath(path + named)))
            << named;
    }
    execute(board, "COMMIT;");
    BaseTally committed = test::readForTheRun(path + "#retro", &cache);
    EXPECT_EQ(committed.counted, 4);
    EXPECT_EQ(test::figuresOf(committed), test::figuresOf(readPath(path + "#retro")));
    sqlite3_close(board);

    TempFolder otherFolder;
    std::string other = makeEnigma(otherFolder);
    board = openForWriting(other);
    addEnigmaFile(board, 20, "retro", "other.zip", "'7'");
    sqlite3_close(board);
    EXPECT_EQ(test::readForTheRun(other + "#retro", &cache).bytes, 1234 + 100 + 5000000000 + 7);
    EXPECT_EQ(test::readForTheRun(path + "#retro", &cache).bytes, 1234 + 100 + 5000000000 + 1);
}

// A WAL database no one has open is read without a file made beside it.
TEST(EnigmaBase, AClosedWalDatabaseIsReadLeavingNothingBesideIt) {
    TempFolder folder;
    std::string path = makeEnigma(folder);
    std::vector<std::string> before = test::folderEntries(folder.path);
    ASSERT_EQ(before, std::vector<std::string>{"file.sqlite3"});
    EXPECT_EQ(readPath(path + "#retro").counted, 3);
    EXPECT_EQ(test::folderEntries(folder.path), before);
}

TEST(TalismanBase, CountsTheRowsOfItsArea) {
    TempFolder folder;
    std::string path = folder / "fb_general.sqlite3";
    sqlite3* db = openForWriting(path);
    execute(db, "CREATE TABLE files(id INTEGER PRIMARY KEY, filename TEXT, filesize INTEGER, "
                "dlcount INTEGER, uldate INTEGER, ulname TEXT, descr TEXT);"
                "INSERT INTO files VALUES (1, '/bbs/dl/a.zip', 100, 0, 0, 'Sysop', 'a');"
                "INSERT INTO files VALUES (2, '/bbs/dl/big.iso', 5000000000, 0, 0, 'Sysop', 'b');"
                "INSERT INTO files VALUES (3, '/bbs/dl/neg.zip', -4, 0, 0, 'Sysop', 'c');"
                "INSERT INTO files VALUES (4, 'bare.zip', NULL, 0, 0, 'Sysop', 'd');");
    std::vector<Handed> handed;
    BaseTally tally = readPath(path, &handed);
    EXPECT_STREQ(tally.kind, "talisman");
    EXPECT_EQ(tally.counted, 4);
    EXPECT_EQ(tally.bytes, 5000000100);
    ASSERT_EQ(tally.findings.size(), 2u);
    EXPECT_EQ(tally.findings[0].record, 3);
    EXPECT_NE(tally.findings[0].text.find("below 0"), std::string::npos);
    EXPECT_EQ(tally.findings[1].record, 4);
    ASSERT_EQ(handed.size(), 4u);
    EXPECT_EQ(handed[1].name, "big.iso");
    EXPECT_EQ(handed[1].folder, "/bbs/dl");
    EXPECT_EQ(handed[1].size, 5000000000);
    EXPECT_EQ(handed[3].name, "bare.zip");
    EXPECT_EQ(handed[3].folder, "");

    // While the board holds a write lock past the busy time-out, the run
    // fails at the listing-open point in SQLite's words.
    execute(db, "BEGIN EXCLUSIVE;");
    try {
        readPath(path);
        ADD_FAILURE() << "no run error";
    } catch (const RunError& error) {
        EXPECT_EQ(error.point, FailurePoint::openListing);
        EXPECT_EQ(error.code, kDosAccessDenied);
        EXPECT_EQ(error.detail, "cannot open listing '" + path + "': database is locked");
    }
    sqlite3_close(db);
}


// Every file of a folder and its bytes: what the reading of a base must
// leave as it found it.
std::map<std::string, std::string> contentsOf(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const std::string& name : test::folderEntries(folder))
        contents[name] = test::readFile(folder + "/" + name);
    return contents;
}

// A Talisman area of 12 files, its rows in the database file itself.
void makeTalismanDozen(sqlite3* db) {
    execute(db, "CREATE TABLE files(id INTEGER PRIMARY KEY, filename TEXT, filesize INTEGER);"
                "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 12) "
                "INSERT INTO files SELECT i, 'f' || i || '.zip', 100 FROM r;");
}

void expectRunError(const std::string& path, int code, const std::string& words) {
    try {
        BaseTally tally = readPath(path);
        ADD_FAILURE() << path << ": no run error, " << tally.counted << " counted";
    } catch (const RunError& error) {
        EXPECT_EQ(error.point, FailurePoint::openListing) << error.detail;
        EXPECT_EQ(error.code, code) << error.detail;
        EXPECT_NE(error.detail.find(words), std::string::npos) << error.detail;
    }
}

#ifndef _WIN32

// A writer that died in a transaction leaves a hot journal: its committed
// state is the database rolled back, a write the tool never makes. The run
// stops (5, where the listing is opened), names the journal, and keeps the
// earlier report; nothing beside the database changes.
TEST(SqliteBase, AHotJournalStopsTheRun) {
    TempFolder folder;
    std::string path = folder / "fb_general.sqlite3";
    pid_t child = ::fork();
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db,
                     "PRAGMA journal_mode = DELETE;"
                     "CREATE TABLE files(id INTEGER PRIMARY KEY, filename TEXT, filesize INTEGER);"
                     "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 12) "
                     "INSERT INTO files SELECT i, 'f' || i || '.zip', 100 FROM r;"
                     "PRAGMA cache_size = 1; BEGIN; DELETE FROM files;"
                     "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 3000) "
                     "INSERT INTO files SELECT i, hex(randomblob(200)), 1 FROM r;",
                     nullptr, nullptr, nullptr);
        ::raise(SIGKILL);  // mid-transaction, its pages spilled into the database
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_TRUE(test::fileExists(path + "-journal"));
    auto before = contentsOf(folder.path);
    expectRunError(path, kDosAccessDenied, "a hot journal '" + path + "-journal' lies beside it");
    test::writeFile(folder / "a.cfg", test::dosLines({"h1", "h2", "h3", "h4", "h5",
                                                      test::entryLine("fb_general.sqlite3", "G")}));
    test::writeFile(folder / "r.bbs", "earlier");
    before["a.cfg"] = test::readFile(folder / "a.cfg");
    before["r.bbs"] = "earlier";
    test::ToolRun run = test::runTool({"--listing=base", "a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(run.status, 5) << run.err;
    EXPECT_EQ(run.out, "Runtime error 005 at 0001:0050.\r\n");
    EXPECT_EQ(contentsOf(folder.path), before);  // the report, the database, its journal
    // What was committed is 12 rows, as a writer's rollback shows.
    sqlite3* db = openForWriting(path);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM files", -1, &count, nullptr);
    ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(count, 0), 12);
    sqlite3_finalize(count);
    sqlite3_close(db);
}

#endif  // _WIN32

// Whatever lies beside a WAL database, reading it makes no file there and
// changes none: a -wal with no -shm (empty, garbage, or holding a commit), a
// -wal with the -shm a crashed writer left, and a header whose byte 19 says
// WAL while byte 18 does not.
TEST(SqliteBase, NothingIsMadeOrChangedBesideTheDatabase) {
    TempFolder source;
    std::string original = source / "o.sqlite3";
    sqlite3* writer = openForWriting(original);
    execute(writer, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0;");
    makeTalismanDozen(writer);
    execute(writer, "PRAGMA wal_checkpoint(TRUNCATE);"
                    "INSERT INTO files VALUES (13, 'g.zip', 5);");  // committed, in the -wal only
    std::string db = test::readFile(original), wal = test::readFile(original + "-wal"),
                shm = test::readFile(original + "-shm");
    ASSERT_FALSE(wal.empty());
    struct Case {
        const char* what;
        std::map<std::string, std::string> beside;
        std::int64_t counted;  // -1: the run stops
    };
    std::string legacyHeader = db;
    legacyHeader[18] = 1;  // write version 1, read version 2
    const Case kCases[] = {
        {"an empty -wal", {{"-wal", ""}}, 12},
        {"a garbage -wal", {{"-wal", std::string(5000, '\x5A')}}, 12},
        {"a -wal holding a commit, no -shm", {{"-wal", wal}}, -1},
        {"a crashed writer's -wal and -shm", {{"-wal", wal}, {"-shm", shm}}, 13},
        {"byte 18 not 2, byte 19 2", {}, 12},
    };
    for (const Case& c : kCases) {
        TempFolder folder;
        std::string path = folder / "fb.sqlite3";
        test::writeFile(path, c.counted == 12 && c.beside.empty() ? legacyHeader : db);
        for (const auto& [suffix, bytes] : c.beside) test::writeFile(path + suffix, bytes);
        auto before = contentsOf(folder.path);
        if (c.counted < 0) {
            expectRunError(path, kDosAccessDenied, "holds committed changes and no -shm");
        } else {
            BaseTally tally = readPath(path);
            EXPECT_EQ(tally.counted, c.counted) << c.what;
        }
        EXPECT_EQ(contentsOf(folder.path), before) << c.what;
    }
    sqlite3_close(writer);
}

// An SQLite database with neither board's tables is no base the tool knows.
TEST(SqliteBase, OtherTablesAreNoKnownBase) {
    TempFolder folder;
    std::string path = folder / "other.db";
    sqlite3* db = openForWriting(path);
    execute(db, "CREATE TABLE things (a);");
    sqlite3_close(db);
    BaseTally tally = readPath(path);
    EXPECT_STREQ(tally.kind, "");
    ASSERT_EQ(tally.findings.size(), 1u);
    EXPECT_EQ(tally.findings[0].kind, BaseFindingKind::unknownBinary);
}

TEST(RealSqliteBases, GiveTheirKnownFigures) {
    const std::string boards = test::boardsFolder();
    if (!test::fileExists(boards + "/SOURCES.md"))
        GTEST_SKIP() << "no real bases at " << boards << "; this test needs that folder";
    struct {
        const char* path;
        std::int64_t counted, bytes;
    } cases[] = {
        {"enigma-0.5/db/file.sqlite3#mixed_area", 12, 4501770},
        {"enigma-0.5/db/file.sqlite3#removed_area", 3, 1506},
        {"enigma-0.5/db/file.sqlite3#missing_area", 4, 8006},
        {"enigma-0.5/db/file.sqlite3#multi_area", 5, 1110},
        {"enigma-0.5/db/file.sqlite3#big_area", 500, 51201673},
        {"enigma-0.5/db/file.sqlite3#edge_area", 2, 5000000010},
        {"enigma-0.5/db/file.sqlite3", 526, 5055714075},
        {"talisman/fb_emptied.sqlite3", 0, 0},
        {"talisman/fb_mixed.sqlite3", 12, 4501770},
        {"talisman/fb_trimmed.sqlite3", 3, 1506},
        {"talisman/fb_missing.sqlite3", 4, 8006},
        {"talisman/fb_misc.sqlite3", 2, 111},
        {"talisman/fb_big500.sqlite3", 500, 51201673},
        {"talisman/fb_edge.sqlite3", 2, 5000000010},
    };
    for (const auto& c : cases) {
        BaseTally tally = readPath(boards + "/" + c.path);
        EXPECT_EQ(tally.counted, c.counted) << c.path;
        EXPECT_EQ(tally.bytes, c.bytes) << c.path;
        EXPECT_TRUE(tally.findings.empty()) << c.path << ": " << tally.findings[0].text;
    }
    // The area with no files is one the database holds no rows of.
    BaseTally empty = readPath(boards + "/enigma-0.5/db/file.sqlite3#empty_area");
    EXPECT_EQ(empty.counted, 0);
    ASSERT_EQ(empty.findings.size(), 1u);
    EXPECT_EQ(empty.findings[0].kind, BaseFindingKind::emptyTag);
}

}  // namespace
}  // namespace zel
