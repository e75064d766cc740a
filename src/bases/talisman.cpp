// Talisman's file base: one SQLite database per area, a row of `files` per
// file, holding the file's whole path and its size at upload.
#include "bases/records.h"
#include "bases/sqlite.h"

namespace zel {

namespace {

BaseFit recogniseTalisman(const BaseSource& source, std::string_view head, std::int64_t) {
    return sqliteHasTables(source, head, {"files"}) ? BaseFit::marked : BaseFit::no;
}

// SQLite reads the database itself: the file open at its start is not read on.
void readTalisman(const BaseSource& source, RecordStream&, BaseTally& tally,
                  const BaseFileVisit& visit) {
    openDatabase(source, tally);
    Statement rows;
    prepare(source, rows, "SELECT id, filename, filesize FROM files ORDER BY id");
    std::string why;
    while (stepRow(source, rows)) {
        tally.records += 1;
        std::int64_t id = columnInteger(rows.handle, 0);
        std::string_view path = columnText(rows.handle, 1);
        std::string_view name = nameAfterSeparators(path);
        std::string_view folder = path.substr(0, path.size() - name.size());
        if (!folder.empty()) folder.remove_suffix(1);  // its separator
        if (source.forCheck) checkName(tally, id, name);
        std::int64_t size;
        if (!columnSize(rows.handle, 2, size, why) && source.forCheck)
            addFinding(tally, BaseFindingKind::badSize, id, "filesize " + why + "; 0 bytes");
        countFile(tally, visit, {id, name, folder, size, false, {}});
    }
}

}  // namespace

extern const BaseKindRow kTalismanKind = {"talisman", recogniseTalisman, readTalisman};

}  // namespace zel
