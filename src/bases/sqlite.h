// The SQLite file bases' shared part: opening a database read-only (kept
// open in the run's BaseCache), whether it holds the tables a kind asks for,
// statements, rows and a size from a column. It knows no board's tables: each
// kind's file (enigma.cpp, talisman.cpp) names its own. sqlite_open.cpp is
// built where the tool has SQLite; without it, sqlite_missing.cpp, where an
// SQLite base fails the run.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

#include "bases/bases.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zel {

// Whether a file's first bytes are an SQLite database's header.
inline bool hasSqliteHeader(std::string_view head) {
    constexpr char kSqliteMagic[] = "SQLite format 3";  // and its NUL: 16 bytes
    return head.size() >= sizeof kSqliteMagic &&
           std::memcmp(head.data(), kSqliteMagic, sizeof kSqliteMagic) == 0;
}

// Whether the file is an SQLite database holding every one of `tables`;
// `head` is its first bytes, as the recogniser has them. A file with no
// SQLite header is none, and is not opened. The names the database holds
// are read once and kept in the cache, for every kind that asks.
bool sqliteHasTables(const BaseSource& source, std::string_view head,
                     std::initializer_list<const char*> tables);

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

// A statement kept prepared in the run's cache, by the address of its `sql`
// (fixed text), prepared there the first time it is wanted (the cache
// finalizes it with its database). Reset when it goes, so that it holds no
// read of the database open between areas.
struct KeptStatement {
    sqlite3_stmt* handle = nullptr;
    KeptStatement() = default;
    KeptStatement(const KeptStatement&) = delete;
    KeptStatement& operator=(const KeptStatement&) = delete;
    ~KeptStatement();
};
void keepStatement(const BaseSource& source, const char* sql, KeptStatement& statement);
bool stepRow(const BaseSource& source, sqlite3_stmt* statement);

// Binds text to the statement's parameter (from 1), copied.
void bindText(sqlite3_stmt* statement, int parameter, std::string_view text);

// A column's integer.
std::int64_t columnInteger(sqlite3_stmt* statement, int column);

// A column's text, empty where it holds none (NULL); valid until the row steps on.
std::string_view columnText(sqlite3_stmt* statement, int column);

// A column holding a size: an integer, or text of digits that may end in
// ".0" (ENiGMA keeps them so). False, with `why`, for anything else (a
// fraction, below 0, past 64 bits, no value); the size is then 0.
bool columnSize(sqlite3_stmt* statement, int column, std::int64_t& size, std::string& why);

}  // namespace zel
