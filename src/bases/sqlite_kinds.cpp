// The boards that keep their file bases in SQLite: ENiGMA½ (one database,
// db/file.sqlite3, for every area; an area is named by its tag) and
// Talisman (one database per area). The databases are read with SQLite
// itself, opened read-only (sqlite_open.cpp), so that a board writing at the
// same moment, WAL mode included, neither blocks the run nor breaks it.
#include <cstring>

#include "bases/records.h"
#include "bases/sqlite.h"

namespace zel {

namespace {

constexpr char kSqliteMagic[] = "SQLite format 3";  // and its NUL: 16 bytes

bool hasSqliteHeader(std::string_view head) {
    return head.size() >= sizeof kSqliteMagic &&
           std::memcmp(head.data(), kSqliteMagic, sizeof kSqliteMagic) == 0;
}

BaseFit recogniseEnigma(const BaseSource& source, std::string_view head, std::int64_t) {
    if (!hasSqliteHeader(head)) return BaseFit::no;
    int tables = sqliteTablesOf(source, head);
    return (tables & kTableFile) && (tables & kTableFileMeta) ? BaseFit::marked : BaseFit::no;
}

BaseFit recogniseTalisman(const BaseSource& source, std::string_view head, std::int64_t) {
    if (!hasSqliteHeader(head)) return BaseFit::no;
    return sqliteTablesOf(source, head) & kTableFiles ? BaseFit::marked : BaseFit::no;
}

// SQLite reads the database itself: the file open at its start is not read on.
void readEnigmaBase(const BaseSource& source, RecordStream&, BaseTally& tally,
                    const BaseFileVisit& visit) {
    readEnigma(source, tally, visit);
}

void readTalismanBase(const BaseSource& source, RecordStream&, BaseTally& tally,
                      const BaseFileVisit& visit) {
    readTalisman(source, tally, visit);
}

}  // namespace

const BaseKindRow kEnigmaKind = {"enigma", recogniseEnigma, readEnigmaBase};
const BaseKindRow kTalismanKind = {"talisman", recogniseTalisman, readTalismanBase};

}  // namespace zel
