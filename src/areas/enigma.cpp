// ENiGMA½'s list of file areas: config/config.hjson, whose fileBase.areas
// gives each area in the board's order, keyed by its tag, with its name
// (what callers see), its description and its storage tags. Every area's
// base is the one database, db/file.sqlite3 under the board's root (the
// folder above config/) or under paths.db where that is set, read for the
// area's tag ("db/file.sqlite3#tag"). The storage tags of fileBase.storageTags
// give the area's folders, relative ones under areaStoragePrefix; a folder
// ending "/*" holds the area's files in all its subfolders too.
//
// What ENiGMA itself could not load (a syntax error, fileBase or its areas
// not an object, a path that is no text) stops the run where the
// configuration is read; what it loads and passes over is a finding.
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "areas/list_parts.h"
#include "textio/file_services.h"
#include "textio/hjson.h"
#include "textio/run_error.h"

namespace zel {

namespace {

using Json = nlohmann::ordered_json;

// Where ENiGMA keeps its files, from its root unless the configuration says.
constexpr char kDefaultStorage[] = "file_base";
constexpr char kDefaultDatabaseFolder[] = "db";
constexpr char kDatabaseName[] = "file.sqlite3";

// What the areas are read with: the board's paths and its storage tags.
struct EnigmaBoard {
    const AreaListFile* file = nullptr;
    bool codePage437 = false;  // the file is not UTF-8: its names and paths are code page 437
    std::string root;
    std::string storagePrefix;
    std::string database;
    bool databaseThere = false;
    // fileBase.storageTags by tag, looked up once for each area's every tag.
    std::unordered_map<std::string, const Json*> storageTags;
};

[[noreturn]] void failUnloadable(const AreaListFile& file, const std::string& why) {
    failListNotLoaded(file.path, why);
}

// The member `key` of `object`, where it is there and not null.
const Json* memberOf(const Json& object, const char* key) {
    auto found = object.find(key);
    return found == object.end() || found->is_null() ? nullptr : &*found;
}

// An object ENiGMA reads at start-up: one of another type stops it.
const Json* objectMember(const EnigmaBoard& board, const Json& object, const char* key,
                         const char* named) {
    const Json* member = memberOf(object, key);
    if (member && !member->is_object())
        failUnloadable(*board.file, std::string(named) + " is no object");
    return member;
}

// A path ENiGMA joins at start-up, as the system takes it; "" where absent.
std::string pathMember(const EnigmaBoard& board, const Json* object, const char* key,
                       const char* named) {
    const Json* member = object ? memberOf(*object, key) : nullptr;
    if (!member) return "";
    if (!member->is_string()) failUnloadable(*board.file, std::string(named) + " is no text");
    TextEncoding encoding = board.codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    return systemPathOf(listBytesOf(member->get<std::string>(), board.codePage437), encoding);
}

void readBoardPaths(const Json& root, const Json* fileBase, EnigmaBoard& board) {
    board.root = bbsFolderOf(board.file->folder);
    const Json* paths = objectMember(board, root, "paths", "paths");
    std::string databaseFolder = pathMember(board, paths, "db", "paths.db");
    if (databaseFolder.empty()) databaseFolder = kDefaultDatabaseFolder;
    board.database = joinPath(joinPath(board.root, databaseFolder), kDatabaseName);
    struct stat info;
    board.databaseThere = fileServices.status(board.database.c_str(), &info) == 0 &&
                          !S_ISDIR(info.st_mode);
    std::string prefix = pathMember(board, fileBase, "areaStoragePrefix", "fileBase.areaStoragePrefix");
    board.storagePrefix = joinPath(board.root, prefix.empty() ? kDefaultStorage : prefix);
    const Json* tags = fileBase ? objectMember(board, *fileBase, "storageTags", "fileBase.storageTags") : nullptr;
    if (!tags) return;
    for (const auto& tag : tags->items()) board.storageTags.emplace(tag.key(), &tag.value());
}

void addFinding(BoardArea& area, const std::string& detail) {
    area.findings.push_back({AreaProblem::wrongType, detail});
}

// One storage tag of the area: its folder, relative ones under the prefix.
void addStorageFolder(const EnigmaBoard& board, const Json& tag, BoardArea& area) {
    if (!tag.is_string()) return addFinding(area, "a storage tag is no text: " + tag.dump());
    std::string name = tag.get<std::string>();
    auto found = board.storageTags.find(name);
    const Json* folder = found == board.storageTags.end() || found->second->is_null() ? nullptr : found->second;
    if (!folder) return addFinding(area, "storage tag '" + name + "' is not in fileBase.storageTags");
    if (!folder->is_string())
        return addFinding(area, "the folder of storage tag '" + name + "' is no text");
    std::string path = folder->get<std::string>();
    AreaFolder added;
    added.withSubfolders = path.size() >= 2 && path.compare(path.size() - 2, 2, "/*") == 0;
    if (added.withSubfolders) path.resize(path.size() - 2);
    TextEncoding encoding = board.codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    added.path = joinPath(board.storagePrefix, systemPathOf(listBytesOf(path, board.codePage437), encoding));
    added.storage = name;
    area.folders.push_back(std::move(added));
}

void addStorageFolders(const EnigmaBoard& board, const Json& entry, BoardArea& area) {
    const Json* tags = memberOf(entry, "storageTags");
    if (!tags) return;
    if (!tags->is_array()) return addFinding(area, "storageTags is no list");
    for (const Json& tag : *tags) addStorageFolder(board, tag, area);
    if (!area.folders.empty()) area.folderPath = area.folders.front().path;
}

// A text member callers see: "" with a finding where it is of another type.
std::string textMember(const Json& entry, const char* key, BoardArea& area) {
    const Json* member = memberOf(entry, key);
    if (!member) return "";
    if (member->is_string()) return member->get<std::string>();
    addFinding(area, std::string(key) + " is no text");
    return "";
}

void addArea(const EnigmaBoard& board, const std::string& tag, const Json& entry, AreaList& list) {
    if (!entry.is_object()) {
        list.findings.push_back({AreaProblem::wrongType, "area '" + tag + "' is no object"});
        return;
    }
    BoardArea area;
    std::string name = textMember(entry, "name", area);
    textMember(entry, "desc", area);
    bool notText = false;
    area.description = areaDescription(name.empty() ? tag : name, TextEncoding::utf8, kPipeCodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    area.basePath = board.database + "#" + tag;  // the database keeps tags as ENiGMA read them
    area.baseThere = board.databaseThere;
    if (!area.baseThere)
        addMissingBase(area, board.database, "no file base '" + board.database + "'");
    addStorageFolders(board, entry, area);
    list.areas.push_back(std::move(area));
}

// A JavaScript object's keys in its own order: those that are array
// indices first, by their value, then the others as written.
bool isArrayIndex(const std::string& key) {
    if (key.empty() || key.size() > 10 || (key[0] == '0' && key.size() > 1)) return false;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    return std::stoull(key) < 4294967295ull;
}

using Member = std::pair<const std::string*, const Json*>;

std::vector<Member> membersInBoardOrder(const Json& object) {
    std::vector<Member> members;
    for (auto member = object.begin(); member != object.end(); ++member)
        members.emplace_back(&member.key(), &member.value());
    auto others = std::stable_partition(members.begin(), members.end(),
                                        [](const Member& m) { return isArrayIndex(*m.first); });
    std::sort(members.begin(), others, [](const Member& a, const Member& b) {
        const std::string &x = *a.first, &y = *b.first;
        return x.size() != y.size() ? x.size() < y.size() : x < y;
    });
    return members;
}

bool enigmaListFits(const AreaListFile& file) {
    return nameEndsWith(file.name, ".hjson") && file.bytes.find('\0') == std::string::npos &&
           file.bytes.find("fileBase") != std::string::npos;
}

void readEnigmaList(const AreaListFile& file, AreaList& list) {
    EnigmaBoard board;
    board.file = &file;
    std::string text = parserText(file.bytes, board.codePage437);
    Json root;
    HjsonFailure failure;
    if (!parseHjson(text, root, failure))
        failUnloadable(file, "line " + std::to_string(failure.line) + ": " + failure.reason);
    if (!root.is_object()) failUnloadable(file, "the configuration is no object");
    const Json* fileBase = objectMember(board, root, "fileBase", "fileBase");
    readBoardPaths(root, fileBase, board);
    const Json* areas = fileBase ? objectMember(board, *fileBase, "areas", "fileBase.areas") : nullptr;
    if (areas) {
        for (const Member& area : membersInBoardOrder(*areas)) addArea(board, *area.first, *area.second, list);
    }
    std::size_t tags = board.storageTags.size();
    list.summary = "read as enigma: " + std::to_string(list.areas.size()) +
                   (list.areas.size() == 1 ? " area, " : " areas, ") + std::to_string(tags) +
                   (tags == 1 ? " storage tag" : " storage tags") + "; the database '" +
                   board.database + "'" + (board.databaseThere ? "" : ", not there");
}

}  // namespace

const AreaListKindRow kEnigmaList = {
    "enigma", "ENiGMA", "config.hjson", false, enigmaListFits, readEnigmaList,
};

}  // namespace zel
