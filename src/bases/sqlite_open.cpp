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

// A file: URI for an immutable open. '%', '?' and '#' are escaped; on
// Windows the separators become '/' and a drive's path starts "///".
std::string immutableUri(const std::string& path) {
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
    return uri + "?immutable=1";
}

// WAL mode (bytes 18 and 19 of the header are 2) and no -wal beside it: no
// connection has it open, so nothing changes while it is read. The header is
// `head` where given (no SQLite file is empty), else read.
bool walWithoutWriter(const std::string& path, std::string_view head) {
    FileHead read;
    if (head.empty()) {
        read = readFileHead(path, 20);
        if (read.error != 0) return false;
        head = read.bytes;
    }
    if (head.size() < 20 || head[18] != 2 || head[19] != 2) return false;
    struct stat info;
    return fileServices.status((path + "-wal").c_str(), &info) != 0 && errno == ENOENT;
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

// Opens the database into the cache, in place of the one it held.
void openIntoCache(BaseCache& cache, const BaseSource& source, std::string_view head) {
    closeCached(cache);
    cache.path.clear();
    cache.tablesRead = false;
    cache.tables.clear();
    cache.immutableWhy.clear();
    bool immutable = walWithoutWriter(source.path, head);
    if (!immutable) {
        int result = openAs(cache.handle, source.path, SQLITE_OPEN_READONLY);
        if (result != SQLITE_OK && (result & 0xFF) != SQLITE_CANTOPEN &&
            (result & 0xFF) != SQLITE_READONLY)
            failSqlite(FailurePoint::openListing, cache.handle, result, source.written);
        if (result != SQLITE_OK) {
            cache.immutableWhy = sqlite3_errmsg(cache.handle);
            sqlite3_close(cache.handle);
            cache.handle = nullptr;
            immutable = true;
        }
    }
    if (immutable) {
        int result = openAs(cache.handle, immutableUri(source.path),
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
                   "read as a file no one writes (" + cache.immutableWhy +
                       "): changes still in its -wal are not counted");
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
