// Talisman's file base: one SQLite database per area, a row of `files` per
// file, holding the file's whole path and its size at upload.
#include <sqlite3.h>

#include "bases/records.h"
#include "bases/sqlite.h"

namespace zel {

void readTalisman(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit) {
    openDatabase(source, tally);
    Statement rows;
    prepare(source, rows, "SELECT id, filename, filesize FROM files ORDER BY id");
    std::string why;
    while (stepRow(source, rows)) {
        tally.records += 1;
        std::int64_t id = sqlite3_column_int64(rows.handle, 0);
        std::string_view path = columnText(rows.handle, 1);
        std::string_view name = lastName(path);
        std::string_view folder = path.substr(0, path.size() - name.size());
        if (!folder.empty()) folder.remove_suffix(1);  // its separator
        if (source.forCheck) checkName(tally, id, name);
        std::int64_t size;
        if (!columnSize(rows.handle, 2, size, why) && source.forCheck)
            addFinding(tally, BaseFindingKind::badSize, id, "filesize " + why + "; 0 bytes");
        countFile(tally, visit, {id, name, folder, size, false, {}});
    }
}

}  // namespace zel
