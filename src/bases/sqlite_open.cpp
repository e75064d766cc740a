// Opening an SQLite file base read-only, and what its failures mean for the
// run. The databases are the boards' own: the tool never writes them, never
// makes a file beside them where it can help it, and waits a little for a
// board that is committing before it gives up.
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "bases/records.h"
#include "bases/sqlite.h"
#include "textio/file_services.h"
#include "textio/paths.h"
#include "textio/interrupt.h"

namespace zel {

namespace {

constexpr int kBusyMilliseconds = 5000;

// The run-error code for what SQLite says, as near as DOS has one.
int sqliteRunCode(int result, int systemError) {
    switch (result & 0xFF) {
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            return systemError != 0 ? runErrorCode(systemError) : kDosFileNotFound;
        case SQLITE_PERM:
        case SQLITE_AUTH:
        case SQLITE_READONLY:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return kDosAccessDenied;
        default:
            return kDosGeneralFailure;  // malformed, no database, and the rest
    }
}

[[noreturn]] void failSqlite(FailurePoint point, sqlite3* handle, int result,
                             const std::string& written) {
    int systemError = handle ? sqlite3_system_errno(handle) : 0;
    std::string reason = handle ? sqlite3_errmsg(handle) : sqlite3_errstr(result);
    failBase(point, sqliteRunCode(result, systemError), written, reason);
}

// A file: URI with a query ("immutable=1"). '%', '?' and '#' are escaped;
// on Windows the separators become '/' and a drive's path starts "///".
std::string uriOf(const std::string& path, const char* query) {
    std::string uri = "file:";
    if (kSystemHasDrives && startsWithDrive(path)) uri += "///";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
            uri += escaped;
        } else {
            uri += kSystemHasDrives && c == '\\' ? '/' : c;
        }
    }
    return uri + "?" + query;
}

std::string readOnlyShmUri(const std::string& path) { return uriOf(path, "readonly_shm=1"); }

// WAL mode: byte 19 of the header (the read version) is 2, the test SQLite
// itself makes, whatever byte 18 holds. The header is `head` where given (no
// SQLite file is empty), else read.
bool walMode(const std::string& path, std::string_view head) {
    FileHead read;
    if (head.empty()) {
        read = readFileHead(path, 20);
        if (read.error != 0) return false;
        head = read.bytes;
    }
    return head.size() >= 20 && head[19] == 2;
}

bool besideThere(const std::string& path, const char* suffix) {
    struct stat info;
    return fileServices.status((path + suffix).c_str(), &info) == 0;
}

std::uint32_t be32(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | at[3];
}

// SQLite's WAL checksum over `bytes` (a multiple of 8), going on from `sum`:
// words in the byte order the magic number chose.
void walChecksum(const unsigned char* bytes, std::size_t size, bool bigEndian,
                 std::uint32_t sum[2]) {
    for (std::size_t at = 0; at + 8 <= size; at += 8) {
        std::uint32_t x0 = bigEndian ? be32(bytes + at) : le32(bytes + at);
        std::uint32_t x1 = bigEndian ? be32(bytes + at + 4) : le32(bytes + at + 4);
        sum[0] += x0 + sum[1];
        sum[1] += x1 + sum[0];
    }
}

// Whether a -wal holds a commit SQLite would read: a valid header, then
// frames whose salts and running checksums hold up to one that ends a
// transaction. An empty -wal, a garbage one or one of stale frames holds none.
bool walHoldsCommit(const std::string& wal) {
    WholeFile whole = readWholeFile(wal, std::size_t(1) << 30);
    if (whole.error != 0 || whole.tooLarge) return true;  // not known: as if it held one
    const auto* bytes = reinterpret_cast<const unsigned char*>(whole.bytes.data());
    std::size_t size = whole.bytes.size();
    if (size < 32) return false;
    std::uint32_t magic = be32(bytes);
    if ((magic & 0xFFFFFFFE) != 0x377F0682 || be32(bytes + 4) != 3007000) return false;
    bool bigEndian = (magic & 1) != 0;
    std::uint32_t page = be32(bytes + 8);
    if (page < 512 || page > 65536 || (page & (page - 1)) != 0) return false;
    std::uint32_t sum[2] = {0, 0};
    walChecksum(bytes, 24, bigEndian, sum);
    if (sum[0] != be32(bytes + 24) || sum[1] != be32(bytes + 28)) return false;
    for (std::size_t at = 32; at + 24 + page <= size; at += 24 + page) {
        const unsigned char* frame = bytes + at;
        if (be32(frame) == 0 || be32(frame + 8) != be32(bytes + 16) ||
            be32(frame + 12) != be32(bytes + 20))
            return false;
        walChecksum(frame, 8, bigEndian, sum);
        walChecksum(frame + 24, page, bigEndian, sum);
        if (sum[0] != be32(frame + 16) || sum[1] != be32(frame + 20)) return false;
        if (be32(frame + 4) != 0) return true;  // the database's size after a commit
    }
    return false;
}

int openAs(sqlite3*& handle, const std::string& name, int flags) {
    int result = sqlite3_open_v2(name.c_str(), &handle, flags, nullptr);
    if (result == SQLITE_OK) {
        sqlite3_busy_timeout(handle, kBusyMilliseconds);
        sqlite3_extended_result_codes(handle, 1);
        // The first read of the schema opens what WAL mode wants beside it.
        result = sqlite3_exec(handle, "SELECT 1 FROM sqlite_master LIMIT 1", nullptr, nullptr,
                              nullptr);
    }
    return result;
}

// Closes the cache's database, the statement it keeps first: a connection
// with a statement left is not closed.
void closeCached(BaseCache& cache) {
    for (auto& kept : cache.kept) sqlite3_finalize(kept.second);
    cache.kept.clear();
    sqlite3_close(cache.handle);
    cache.handle = nullptr;
}

}  // namespace

BaseCache::~BaseCache() { closeCached(*this); }
Statement::~Statement() { sqlite3_finalize(handle); }
KeptStatement::~KeptStatement() { sqlite3_reset(handle); }

namespace {

// The run error for a database whose committed state the tool cannot read
// without writing beside it: access denied (5), at the listing-open point.
[[noreturn]] void failUnreadable(const BaseSource& source, const std::string& why) {
    failBase(FailurePoint::openListing, kDosAccessDenied, source.written, why);
}

// Opens the database into the cache, in place of the one it held. Nothing is
// ever made beside a board's database, and nothing it holds is waited on
// past the busy time-out:
// - rollback mode: opened read-only, which makes no journal; a hot journal
//   (a writer that died in a transaction) would have to be rolled back, a
//   write, so it stops the run: no state no one committed is counted;
// - WAL mode and no -wal: no connection has it open: opened immutable;
// - a -wal and its -shm: opened read-only with the -shm read-only too
//   (readonly_shm): nothing made, nothing written, no lock that holds a
//   writer up; where no writer keeps the -shm up to date, SQLite reads the
//   -wal into memory of its own;
// - a -wal and no -shm: SQLite would make one. A -wal that holds no commit
//   (empty, garbage, stale frames) leaves the database file as committed:
//   opened immutable, and the check says so; one that holds a commit stops
//   the run, since reading it would make a -shm.
void openIntoCache(BaseCache& cache, const BaseSource& source, std::string_view head) {
    closeCached(cache);
    cache.path.clear();
    cache.tablesRead = false;
    cache.tables.clear();
    cache.immutableWhy.clear();
    bool immutable = false;
    const bool wal = walMode(source.path, head);
    if (wal) {
        if (!besideThere(source.path, "-wal")) {
            immutable = true;
        } else if (!besideThere(source.path, "-shm")) {
            if (walHoldsCommit(source.path + "-wal")) {
                failUnreadable(source, "its '" + source.path +
                                           "-wal' holds committed changes and no -shm lies "
                                           "beside it: reading them would make one");
            }
            immutable = true;
            cache.immutableWhy = "its -wal holds no commit and no -shm lies beside it";
        }
    }
    if (!immutable) {
        // In WAL mode the -shm is read, never written: SQLite reads the -wal
        // into memory of its own where no writer keeps the -shm up to date.
        int result = wal ? openAs(cache.handle, readOnlyShmUri(source.path),
                                  SQLITE_OPEN_READONLY | SQLITE_OPEN_URI)
                         : openAs(cache.handle, source.path, SQLITE_OPEN_READONLY);
        if (result == SQLITE_READONLY_ROLLBACK) {
            failUnreadable(source, "a hot journal '" + source.path +
                                       "-journal' lies beside it: a writer died in a "
                                       "transaction, and the state before it cannot be read "
                                       "without rolling that back");
        }
        if (result != SQLITE_OK)
            failSqlite(FailurePoint::openListing, cache.handle, result, source.written);
    } else {
        int result = openAs(cache.handle, uriOf(source.path, "immutable=1"),
                            SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        if (result != SQLITE_OK)
            failSqlite(FailurePoint::openListing, cache.handle, result, source.written);
    }
    cache.path = source.path;
}

}  // namespace

sqlite3* openDatabase(const BaseSource& source, BaseTally& tally, std::string_view head) {
    BaseCache& cache = *source.cache;
    if (!cache.handle || cache.path != source.path) {
        // A failed open leaves the cache empty, not holding the database before.
        try {
            openIntoCache(cache, source, head);
        } catch (const RunError&) {
            closeCached(cache);  // the path is set only once it is open
            throw;
        }
    }
    if (!cache.immutableWhy.empty()) {
        addFinding(tally, BaseFindingKind::readImmutable, 0,
                   "read as a file no one writes: " + cache.immutableWhy +
                       "; its -wal is left out");
    }
    return cache.handle;
}

bool sqliteHasTables(const BaseSource& source, std::string_view head,
                     std::initializer_list<const char*> tables) {
    if (!hasSqliteHeader(head)) return false;
    BaseTally unused;
    openDatabase(source, unused, head);
    BaseCache& cache = *source.cache;
    if (!cache.tablesRead) {
        Statement names;
        prepare(source, names, "SELECT name FROM sqlite_master WHERE type = 'table'");
        while (stepRow(source, names)) {
            const char* name = reinterpret_cast<const char*>(sqlite3_column_text(names.handle, 0));
            if (name) cache.tables.emplace_back(name);
        }
        cache.tablesRead = true;
    }
    for (const char* table : tables) {
        if (std::find(cache.tables.begin(), cache.tables.end(), table) == cache.tables.end())
            return false;
    }
    return true;
}

void prepare(const BaseSource& source, Statement& statement, const char* sql) {
    sqlite3* handle = source.cache->handle;
    int result = sqlite3_prepare_v2(handle, sql, -1, &statement.handle, nullptr);
    if (result != SQLITE_OK) failSqlite(FailurePoint::openListing, handle, result, source.written);
}

bool stepRow(const BaseSource& source, Statement& statement) {
    return stepRow(source, statement.handle);
}

bool stepRow(const BaseSource& source, sqlite3_stmt* statement) {
    stopIfInterrupted();
    int result = sqlite3_step(statement);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    failSqlite(FailurePoint::readListing, source.cache->handle, result, source.written);
}

void keepStatement(const BaseSource& source, const char* sql, KeptStatement& statement) {
    std::vector<std::pair<const char*, sqlite3_stmt*>>& kept = source.cache->kept;
    auto found = std::find_if(kept.begin(), kept.end(),
                              [&](const auto& held) { return held.first == sql; });
    if (found == kept.end()) {
        sqlite3* handle = source.cache->handle;
        sqlite3_stmt* prepared = nullptr;
        int result =
            sqlite3_prepare_v3(handle, sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
        if (result != SQLITE_OK) {
            sqlite3_finalize(prepared);
            failSqlite(FailurePoint::openListing, handle, result, source.written);
        }
        found = kept.insert(kept.end(), {sql, prepared});
    }
    statement.handle = found->second;
}

void bindText(sqlite3_stmt* statement, int parameter, std::string_view text) {
    sqlite3_bind_text(statement, parameter, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
}

std::int64_t columnInteger(sqlite3_stmt* statement, int column) {
    return sqlite3_column_int64(statement, column);
}

namespace {

// Digits, and optionally "." and zeros: "1234", "1234.0".
bool sizeFromText(const unsigned char* text, std::int64_t& size, std::string& why) {
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    const unsigned char* at = text;
    for (; *at >= '0' && *at <= '9'; ++at) {
        int digit = *at - '0';
        if (value > (kMost - digit) / 10) {
            why = "past what 64 bits hold";
            return false;
        }
        value = value * 10 + digit;
    }
    bool digits = at != text;
    if (digits && *at == '.') {
        for (++at; *at == '0'; ++at) {
        }
    }
    if (!digits || *at != '\0') {
        why = std::string("not a whole number of bytes: '") +
              std::string(reinterpret_cast<const char*>(text)).substr(0, 40) + "'";
        return false;
    }
    size = value;
    return true;
}

}  // namespace

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

bool columnSize(sqlite3_stmt* statement, int column, std::int64_t& size, std::string& why) {
    size = 0;
    switch (sqlite3_column_type(statement, column)) {
        case SQLITE_INTEGER:
            size = sqlite3_column_int64(statement, column);
            if (size >= 0) return true;
            why = "below 0";
            break;
        case SQLITE_FLOAT: {
            double value = sqlite3_column_double(statement, column);
            if (value >= 0 && value < 9.2e18 && value == static_cast<double>(
                                                            static_cast<std::int64_t>(value))) {
                size = static_cast<std::int64_t>(value);
                return true;
            }
            why = "not a whole number of bytes";
            break;
        }
        case SQLITE_TEXT:
            if (sizeFromText(sqlite3_column_text(statement, column), size, why)) return true;
            break;
        case SQLITE_NULL:
            why = "no size";
            break;
        default:
            why = "not a number";
            break;
    }
    size = 0;
    return false;
}

}  // namespace zel
