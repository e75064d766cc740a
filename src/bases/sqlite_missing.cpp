// A build of the tool without SQLite: an SQLite file base is recognised by
// its header, and fails the run with the reason. The kinds' readers are
// built all the same; what they would ask of SQLite is never reached.
#include "bases/records.h"
#include "bases/sqlite.h"

namespace zel {

namespace {

[[noreturn]] void failWithoutSqlite(const BaseSource& source) {
    failBase(FailurePoint::openListing, kDosGeneralFailure, source.written,
             "SQLite file bases need SQLite, and this zel_cnt was built without it");
}

}  // namespace

BaseCache::~BaseCache() = default;
Statement::~Statement() = default;
KeptStatement::~KeptStatement() = default;

bool sqliteHasTables(const BaseSource& source, std::string_view head,
                     std::initializer_list<const char*>) {
    if (!hasSqliteHeader(head)) return false;
    failWithoutSqlite(source);
}

sqlite3* openDatabase(const BaseSource& source, BaseTally&, std::string_view) {
    failWithoutSqlite(source);
}

void prepare(const BaseSource& source, Statement&, const char*) { failWithoutSqlite(source); }
void keepStatement(const BaseSource& source, const char*, KeptStatement&) {
    failWithoutSqlite(source);
}
bool stepRow(const BaseSource& source, Statement&) { failWithoutSqlite(source); }
bool stepRow(const BaseSource& source, sqlite3_stmt*) { failWithoutSqlite(source); }

// No statement is ever prepared: the columns are never asked for.
void bindText(sqlite3_stmt*, int, std::string_view) {}
std::int64_t columnInteger(sqlite3_stmt*, int) { return 0; }
std::string_view columnText(sqlite3_stmt*, int) { return {}; }
bool columnSize(sqlite3_stmt*, int, std::int64_t& size, std::string& why) {
    size = 0;
    why = "no value";
    return false;
}

}  // namespace zel
