// ENiGMA½'s file base: one database, db/file.sqlite3, for every area. Each
// file is a row of `file` with its area's tag; its size is the `byte_size`
// row of `file_meta`, text that may read "1234.0". The database keeps no list
// of areas (the board's configuration does): a tag with no rows is an area
// of no files. Named without a tag, the database is every area in it but the
// board's own two, and each area's figures are kept. The databases are read
// with SQLite itself, opened read-only (sqlite_open.cpp), so that a board
// writing at the same moment, WAL mode included, neither blocks the run nor
// breaks it.
#include <map>

#include "bases/records.h"
#include "bases/sqlite.h"
#include "textio/byte_sums.h"

namespace zel {

namespace {

// The columns every query gives: file_id, file_name, storage_tag,
// storage_tag_rel_path, the size's value, area_tag. In file_id order, so that
// a file with two byte_size rows comes twice in a row, and counts once.
#define ZEL_ENIGMA_FILES                                                                    \
    "FROM file f LEFT JOIN file_meta m ON m.file_id = f.file_id AND "                       \
    "m.meta_name = 'byte_size' "
#define ZEL_ENIGMA_COLUMNS                                                                  \
    "SELECT f.file_id, f.file_name, f.storage_tag, f.storage_tag_rel_path, m.meta_value, "  \
    "f.area_tag " ZEL_ENIGMA_FILES
// The run's: the same rows in the same order, without the name and the
// storage its figures do not need, so that SQLite reads less of each row
// (of one area, only the indexes).
#define ZEL_ENIGMA_FIGURES "SELECT f.file_id, NULL, NULL, NULL, m.meta_value, f.area_tag " ZEL_ENIGMA_FILES
#define ZEL_ENIGMA_ONE_AREA "WHERE f.area_tag = ?1 ORDER BY f.file_id"
#define ZEL_ENIGMA_EVERY_AREA                                                               \
    "WHERE f.area_tag NOT IN ('system_message_attachment', 'system_temporary_download') "   \
    "ORDER BY f.file_id"

constexpr char kOneArea[] = ZEL_ENIGMA_COLUMNS ZEL_ENIGMA_ONE_AREA;
constexpr char kEveryArea[] = ZEL_ENIGMA_COLUMNS ZEL_ENIGMA_EVERY_AREA;
constexpr char kOneAreaFigures[] = ZEL_ENIGMA_FIGURES ZEL_ENIGMA_ONE_AREA;
constexpr char kEveryAreaFigures[] = ZEL_ENIGMA_FIGURES ZEL_ENIGMA_EVERY_AREA;
constexpr char kTags[] = "SELECT DISTINCT area_tag FROM file ORDER BY area_tag";

// The rows of a query, each file once, counted: its name checked, its size
// read, its storage handed on. `each(tag, size)` is told of every file.
template <typename Each>
void countRows(const BaseSource& source, Statement& rows, BaseTally& tally,
               const BaseFileVisit& visit, Each each) {
    std::string folder, why;
    std::int64_t last = 0;
    bool first = true;
    while (stepRow(source, rows)) {
        sqlite3_stmt* row = rows.handle;
        std::int64_t id = columnInteger(row, 0);
        if (!first && id == last) continue;  // a second byte_size row
        first = false;
        last = id;
        tally.records += 1;
        std::string_view name = columnText(row, 1);
        if (source.forCheck) checkName(tally, id, name);
        std::int64_t size;
        if (!columnSize(row, 4, size, why) && source.forCheck)
            addFinding(tally, BaseFindingKind::badSize, id, "byte_size " + why + "; 0 bytes");
        if (visit) {
            folder.assign(columnText(row, 2));
            std::string_view relative = columnText(row, 3);
            if (!relative.empty()) folder.append("/").append(relative);
        }
        std::string_view tag = columnText(row, 5);
        countFile(tally, visit, {id, name, folder, size, false, tag});
        each(tag, size);
    }
}

// The tags the database holds, for a tag that has no rows.
std::string heldTags(const BaseSource& source) {
    Statement tags;
    prepare(source, tags, kTags);
    std::string list;
    int shown = 0;
    while (stepRow(source, tags)) {
        if (++shown > 40) {
            list += ", ...";
            break;
        }
        if (!list.empty()) list += ", ";
        list += std::string(columnText(tags.handle, 0));
    }
    return list.empty() ? "none" : list;
}

// The run's reading of one area, for its figures: each file once, its size
// read as the check reads it. The statement is kept prepared in the cache,
// since a board's every area is a tag of this one database.
// The run reads fewer columns than the check: the check's query is prepared
// too (once a database, kept), so that a table without a column the check
// reads fails the run as it fails the check, and no figure is given of a
// table that is not ENiGMA's.
void prepareChecksQuery(const BaseSource& source, const char* sql) {
    KeptStatement shape;
    keepStatement(source, sql, shape);
}

void countOneArea(const BaseSource& source, BaseTally& tally) {
    prepareChecksQuery(source, kOneArea);
    KeptStatement rows;
    keepStatement(source, kOneAreaFigures, rows);
    bindText(rows.handle, 1, source.tag);
    std::string why;
    std::int64_t last = 0;
    while (stepRow(source, rows.handle)) {
        std::int64_t id = columnInteger(rows.handle, 0);
        if (tally.counted > 0 && id == last) continue;  // a second byte_size row
        last = id;
        std::int64_t size;
        columnSize(rows.handle, 4, size, why);
        tally.counted += 1;
        if (addBytes(tally.bytes, size)) tally.bytesSaturated = true;
    }
    tally.records = tally.counted;
}

void readOneArea(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit) {
    if (!source.forCheck && !visit) return countOneArea(source, tally);
    Statement rows;
    prepare(source, rows, kOneArea);
    bindText(rows.handle, 1, source.tag);
    countRows(source, rows, tally, visit, [](std::string_view, std::int64_t) {});
    if (tally.records == 0) {
        addFinding(tally, BaseFindingKind::emptyTag, 0,
                   "no file has the area tag '" + source.tag +
                       "' (a misspelt tag?); the database holds: " + heldTags(source));
    }
}

// Every area's figures, kept by tag: as many as the board has areas,
// however many files they hold.
void readEveryArea(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit) {
    bool figuresOnly = !source.forCheck && !visit;
    if (figuresOnly) prepareChecksQuery(source, kEveryArea);
    Statement rows;
    prepare(source, rows, figuresOnly ? kEveryAreaFigures : kEveryArea);
    std::map<std::string, BaseTagFigures, std::less<>> areas;
    BaseTagFigures* area = nullptr;
    countRows(source, rows, tally, visit, [&](std::string_view tag, std::int64_t size) {
        if (!area || area->tag != tag) {
            auto found = areas.find(tag);
            if (found == areas.end()) found = areas.emplace(tag, BaseTagFigures{std::string(tag)}).first;
            area = &found->second;
        }
        area->files += 1;
        addBytes(area->bytes, size);
    });
    for (auto& [tag, figures] : areas) tally.tags.push_back(std::move(figures));
}

// SQLite reads the database itself: the file open at its start is not read on.
void readEnigma(const BaseSource& source, RecordStream&, BaseTally& tally,
                const BaseFileVisit& visit) {
    openDatabase(source, tally);
    if (source.tagGiven) {
        readOneArea(source, tally, visit);
    } else {
        readEveryArea(source, tally, visit);
    }
}

BaseFit recogniseEnigma(const BaseSource& source, std::string_view head, std::int64_t) {
    return sqliteHasTables(source, head, {"file", "file_meta"}) ? BaseFit::marked : BaseFit::no;
}

}  // namespace

extern const BaseKindRow kEnigmaKind = {"enigma", recogniseEnigma, readEnigma};

}  // namespace zel
