// ENiGMA½'s file base: one database, db/file.sqlite3, for every area. Each
// file is a row of `file` with its area's tag; its size is the `byte_size`
// row of `file_meta`, text that may read "1234.0". The database keeps no list
// of areas (the board's configuration does): a tag with no rows is an area
// of no files. Named without a tag, the database is every area in it but the
// board's own two, and each area's figures are kept.
#include <sqlite3.h>

#include "tally/base_records.h"
#include "tally/sqlite_base.h"

namespace zel {

namespace {

// The columns every query gives: file_id, file_name, storage_tag,
// storage_tag_rel_path, the size's value, area_tag.
#define ZEL_ENIGMA_COLUMNS                                                                   \
    "SELECT f.file_id, f.file_name, f.storage_tag, f.storage_tag_rel_path, "                \
    "(SELECT m.meta_value FROM file_meta m WHERE m.file_id = f.file_id AND "                 \
    "m.meta_name = 'byte_size' LIMIT 1), f.area_tag FROM file f "

constexpr char kOneArea[] = ZEL_ENIGMA_COLUMNS "WHERE f.area_tag = ?1 ORDER BY f.file_id";
constexpr char kEveryArea[] = ZEL_ENIGMA_COLUMNS
    "WHERE f.area_tag NOT IN ('system_message_attachment', 'system_temporary_download') "
    "ORDER BY f.area_tag, f.file_id";
constexpr char kTags[] = "SELECT DISTINCT area_tag FROM file ORDER BY area_tag";

std::string_view columnText(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// One row counted: its name checked, its size read, its storage handed on.
// Returns the size counted.
std::int64_t countRow(sqlite3_stmt* row, BaseTally& tally, const BaseFileVisit& visit,
              std::string& folder) {
    tally.records += 1;
    std::int64_t id = sqlite3_column_int64(row, 0);
    std::string_view name = columnText(row, 1);
    checkName(tally, id, name);
    std::int64_t size;
    std::string why;
    if (!columnSize(row, 4, size, why) && keepsFinding(tally, BaseFindingKind::badSize))
        tally.findings.push_back({BaseFindingKind::badSize, id, "byte_size " + why + "; 0 bytes"});
    if (visit) {
        folder.assign(columnText(row, 2));
        std::string_view relative = columnText(row, 3);
        if (!relative.empty()) folder.append("/").append(relative);
    }
    countFile(tally, visit, {id, name, folder, size, false, columnText(row, 5)});
    return size;
}

// The tags the database holds, for a tag that has no rows.
std::string heldTags(Database& database) {
    Statement tags;
    prepare(database, tags, kTags);
    std::string list;
    int shown = 0;
    while (stepRow(database, tags)) {
        if (++shown > 40) {
            list += ", ...";
            break;
        }
        if (!list.empty()) list += ", ";
        list += std::string(columnText(tags.handle, 0));
    }
    return list.empty() ? "none" : list;
}

void readOneArea(Database& database, const BaseSource& source, BaseTally& tally,
                 const BaseFileVisit& visit) {
    Statement rows;
    prepare(database, rows, kOneArea);
    sqlite3_bind_text(rows.handle, 1, source.tag.data(), static_cast<int>(source.tag.size()),
                      SQLITE_TRANSIENT);
    std::string folder;
    while (stepRow(database, rows)) countRow(rows.handle, tally, visit, folder);
    if (tally.records == 0) {
        addFinding(tally, BaseFindingKind::emptyTag, 0,
                   "no file has the area tag '" + source.tag +
                       "' (a misspelt tag?); the database holds: " + heldTags(database));
    }
}

void readEveryArea(Database& database, BaseTally& tally, const BaseFileVisit& visit) {
    Statement rows;
    prepare(database, rows, kEveryArea);
    std::string folder;
    while (stepRow(database, rows)) {
        std::string_view tag = columnText(rows.handle, 5);
        if (tally.tags.empty() || tally.tags.back().tag != tag)
            tally.tags.push_back({std::string(tag)});
        BaseTagFigures& area = tally.tags.back();
        area.files += 1;
        area.bytes = saturatingAdd(area.bytes, countRow(rows.handle, tally, visit, folder));
    }
}

}  // namespace

void readEnigma(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit) {
    Database database;
    openDatabase(database, source, tally);
    if (source.tagGiven) {
        readOneArea(database, source, tally, visit);
    } else {
        readEveryArea(database, tally, visit);
    }
}

}  // namespace zel
