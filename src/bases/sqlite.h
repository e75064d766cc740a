// The SQLite file bases' shared part: opening a database read-only (kept
// open in the run's BaseCache), the tables it holds, a size from a column. Built only where the tool has
// SQLite; without it (sqlite_missing.cpp) an SQLite base fails the run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "bases/bases.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

constexpr int kTableFile = 1, kTableFileMeta = 2, kTableFiles = 4;

// Which of ENiGMA's and Talisman's tables the database holds; `head` is the
// file's first bytes (its SQLite header), as the recogniser has them.
int sqliteTablesOf(const BaseSource& source, std::string_view head);

void readEnigma(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit);
void readTalisman(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit);

// The source's database, opened read-only with a busy time-out, or the one
// its cache holds open already. A database in WAL mode with no -wal beside it
// has no writer: it is opened as immutable, so that SQLite makes no -shm
// beside it. Where the read-only open cannot make the -shm it wants (a folder
// the tool may not write), it is opened immutable too, and the finding says
// so. Failures fail the run at the listing-open point in SQLite's words.
// `head`, where given, is the file's first bytes, so that its header need
// not be read again.
sqlite3* openDatabase(const BaseSource& source, BaseTally& tally, std::string_view head = {});

// A statement, finalized when it goes; `sql` is fixed text, never input.
struct Statement {
    sqlite3_stmt* handle = nullptr;
    ~Statement();
};
void prepare(const BaseSource& source, Statement& statement, const char* sql);
// The next row: true for a row, false at the end; an error fails the run at
// the listing-read point.
bool stepRow(const BaseSource& source, Statement& statement);

// A statement kept prepared in the run's cache, in `slot`, prepared there the
// first time it is wanted (the cache finalizes it with its database). Reset
// when it goes, so that it holds no read of the database open between areas.
struct KeptStatement {
    sqlite3_stmt* handle = nullptr;
    KeptStatement() = default;
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
    ~KeptStatement();
};
void keepStatement(const BaseSource& source, sqlite3_stmt*& slot, const char* sql,
                   KeptStatement& statement);
bool stepRow(const BaseSource& source, sqlite3_stmt* statement);

// A column's text, empty where it holds none (NULL); valid until the row steps on.
std::string_view columnText(sqlite3_stmt* statement, int column);

// A column holding a size: an integer, or text of digits that may end in
// ".0" (ENiGMA keeps them so). False, with `why`, for anything else (a
// fraction, below 0, past 64 bits, no value); the size is then 0.
bool columnSize(sqlite3_stmt* statement, int column, std::int64_t& size, std::string& why);

}  // namespace zel
