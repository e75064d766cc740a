// A build of the tool without SQLite: an SQLite file base is recognised by
// its header, and fails the run with the reason.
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

int sqliteTablesOf(const BaseSource& source, std::string_view) { failWithoutSqlite(source); }

void readEnigma(const BaseSource& source, BaseTally&, const BaseFileVisit&) {
    failWithoutSqlite(source);
}

void readTalisman(const BaseSource& source, BaseTally&, const BaseFileVisit&) {
    failWithoutSqlite(source);
}

}  // namespace zel
