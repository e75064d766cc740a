// Synchronet 3.18 and 3.19's list of file areas, ctrl/file.cnf: one binary
// stream with no magic and no version, a 152-byte header and then lists,
// each a 16-bit count and that many fixed records; the libraries are the
// eighth list after the header and the directories the ninth. The data
// folder is in ctrl/main.cnf beside it. The board loads the whole file: one
// that ends inside a list is one it could not load, a run error here; what
// it would load all the same (a string filling its field, a directory of no
// library, bytes after the last list) is a finding.
#include <sys/stat.h>

#include <iterator>
#include <vector>

#include "areas/list_parts.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

namespace {

constexpr std::size_t kHeaderSize = 152;

// The lists in file order, by their records' sizes and names.
struct CnfListKind {
    std::size_t recordSize;
    const char* name;
};
constexpr CnfListKind kCnfLists[] = {
    {125, "extractable file types"}, {125, "compressible file types"},
    {125, "viewable file types"},    {166, "testable file types"},
    {166, "download events"},        {472, "transfer protocols"},
    {80, "alternate paths"},         {194, "libraries"},
    {579, "directories"},            {107, "text sections"},
};
constexpr std::size_t kLibraries = 7, kDirectories = 8;

// A library: parent_path char[48] at 98, code_prefix char[9] at 146.
constexpr std::size_t kParentPathAt = 98, kParentPathRoom = 48;
constexpr std::size_t kCodePrefixAt = 146, kCodePrefixRoom = 9;
// A directory: its library's index at 0, long name [41] at 2, short name
// [26] at 43, code suffix [9] at 69, data_dir [64] at 78, path [64] at 306.
constexpr std::size_t kLongNameAt = 2, kShortNameAt = 43, kSuffixAt = 69, kDataDirAt = 78;
constexpr std::size_t kPathAt = 306, kPathRoom = 64;
// Bytes 547 to 570: within 3.19's area tag (41 bytes at 530, NUL-padded),
// and reserved in 3.18, which writes them as 0xFF.
constexpr std::size_t kReservedAt = 547, kReservedEnd = 571;

// Where a list's records start, and how many it has.
struct CnfListPlace {
    std::size_t at = 0;
    std::size_t count = 0;
};

// The lists' places, each after the one before; why the file cannot be
// loaded where it ends inside one (the header, a count or a record).
struct CnfWalk {
    CnfListPlace lists[std::size(kCnfLists)];
    std::size_t end = 0;  // where the last list ends
    std::string cut;
};

std::string bytesOf(std::size_t got, std::size_t size) {
    return std::to_string(got) + " of " + std::to_string(size) + " bytes";
}

CnfWalk walkLists(const std::string& bytes) {
    CnfWalk walk;
    std::size_t size = bytes.size();
    if (size < kHeaderSize) {
        walk.cut = "it ends in its header (" + bytesOf(size, kHeaderSize) + ")";
        return walk;
    }
    std::size_t at = kHeaderSize;
    for (std::size_t list = 0; list < std::size(kCnfLists); ++list) {
        const CnfListKind& kind = kCnfLists[list];
        if (size - at < 2) {
            walk.cut = std::string("it ends before the count of its ") + kind.name;
            return walk;
        }
        std::size_t count = le16(reinterpret_cast<const unsigned char*>(bytes.data()) + at);
        at += 2;
        std::size_t whole = (size - at) / kind.recordSize;
        if (whole < count) {
            walk.cut = std::string("it ends in its ") + kind.name + ", record " +
                       std::to_string(whole + 1) + " of " + std::to_string(count) + " (" +
                       bytesOf((size - at) % kind.recordSize, kind.recordSize) + ")";
            return walk;
        }
        walk.lists[list] = {at, count};
        at += count * kind.recordSize;
    }
    walk.end = at;
    return walk;
}

// A char[room] string as the board keeps it: up to its NUL, and at most
// room - 1 characters; `full` where no NUL ends it within its field.
std::string boardString(const std::string& record, std::size_t at, std::size_t room, bool& full) {
    bool ended;
    std::string_view text = cString(fieldAt(record, at), room, ended);
    full = !ended;
    return std::string(full ? text.substr(0, room - 1) : text);
}

// `what` is "" for an area's own field, else "library 2: " and the like.
AreaFinding fullFieldFinding(const std::string& what, const char* field, std::size_t room) {
    return {AreaProblem::nameNotText, what + "the " + field + " has no NUL within its " +
                                          std::to_string(room) + " bytes: the board keeps " +
                                          std::to_string(room - 1) + " characters"};
}

struct CnfLibrary {
    std::string codePrefix;
    std::string parentPath;  // resolved from ctrl/; empty where not set
};

std::vector<CnfLibrary> librariesOf(const std::string& bytes, const CnfListPlace& place,
                                    const std::string& ctrl, AreaList& list) {
    std::vector<CnfLibrary> libraries;
    const std::size_t size = kCnfLists[kLibraries].recordSize;
    for (std::size_t index = 0; index < place.count; ++index) {
        std::string record = bytes.substr(place.at + index * size, size);
        std::string what = "library " + std::to_string(index + 1) + ": ";
        bool full;
        std::string parent = boardString(record, kParentPathAt, kParentPathRoom, full);
        if (full) list.findings.push_back(fullFieldFinding(what, "parent_path", kParentPathRoom));
        std::string prefix = boardString(record, kCodePrefixAt, kCodePrefixRoom, full);
        if (full) list.findings.push_back(fullFieldFinding(what, "code_prefix", kCodePrefixRoom));
        parent = systemPathOf(parent, TextEncoding::codePage437);
        libraries.push_back({prefix, parent.empty() ? "" : joinPath(ctrl, parent)});
    }
    return libraries;
}

// main.cnf beside the list, named as the list is with "main" for "file"
// (a copy kept as "x_file.cnf" has its "x_main.cnf"), found the DOS way
// where it is not there as written.
std::string mainCnfPath(const AreaListFile& file) {
    std::string name = file.name.substr(0, file.name.size() - 8);
    name += file.name[name.size()] == 'F' ? "MAIN.CNF" : "main.cnf";
    std::string path = joinPath(file.folder, name);
    struct stat info;
    if (!kSystemHasDrives && fileServices.status(path.c_str(), &info) != 0) {
        std::string found = findDosPath(path).path;
        if (!found.empty()) path = found;
    }
    return path;
}

// The main data folder: char[64] at 229 + 64 x the node count (16 bits at
// 227) in main.cnf, relative to ctrl/; ../data/ where there is no main.cnf,
// and, with a finding, where it ends before the field.
std::string mainDataFolder(const AreaListFile& file, AreaList& list) {
    constexpr std::size_t kNodeCountAt = 227, kNodesAt = 229, kRoom = 64;
    std::string data = "../data/";
    std::string path = mainCnfPath(file);
    WholeFile whole = readWholeFile(path, 1u << 20);
    const std::string& bytes = whole.bytes;
    if (whole.error == 0) {
        std::size_t at = kNodesAt;
        if (bytes.size() >= kNodesAt) at += kRoom * le16(fieldAt(bytes, kNodeCountAt));
        if (bytes.size() < at + kRoom) {
            list.findings.push_back(
                {AreaProblem::unreadable, "'" + path + "' ends before its data folder: " + data +
                                              " taken"});
        } else {
            bool full;
            std::string field = boardString(bytes.substr(at, kRoom), 0, kRoom, full);
            if (full)
                list.findings.push_back(fullFieldFinding("'" + path + "': ", "data folder", kRoom));
            if (!field.empty()) data = field;
        }
    }
    return joinPath(file.folder, systemPathOf(data, TextEncoding::codePage437));
}

// A directory's strings, as the board keeps them.
struct CnfDirectory {
    std::string longName, shortName, suffix, dataDir, path;
};

CnfDirectory directoryFields(const std::string& record, BoardArea& area) {
    CnfDirectory fields;
    struct {
        std::string* text;
        std::size_t at, room;
        const char* name;
    } strings[] = {{&fields.longName, kLongNameAt, 41, "long name"},
                   {&fields.shortName, kShortNameAt, 26, "short name"},
                   {&fields.suffix, kSuffixAt, 9, "code suffix"},
                   {&fields.dataDir, kDataDirAt, 64, "data_dir"},
                   {&fields.path, kPathAt, kPathRoom, "path"}};
    for (const auto& string : strings) {
        bool full;
        *string.text = boardString(record, string.at, string.room, full);
        if (full) area.findings.push_back(fullFieldFinding("", string.name, string.room));
    }
    return fields;
}

// Whether the directory's record was written by 3.18: the bytes where 3.19
// keeps its area tag are 3.18's reserved ones, all 0xFF.
bool writtenBy318(const std::string& record) {
    for (std::size_t at = kReservedAt; at < kReservedEnd; ++at) {
        if (static_cast<unsigned char>(record[at]) != 0xFF) return false;
    }
    return true;
}

// The places of the base, 3.19's and 3.18's, that of the version the record
// was written by first: the run opens the first place as it is.
void addBasePlaces(BoardArea& area, const std::string& code, const std::string& ownData,
                   bool by318, const std::string& ctrl, const std::string& dirs) {
    std::string sid = code + ".sid", ixb = code + ".ixb";
    const std::string* names[] = {by318 ? &ixb : &sid, by318 ? &sid : &ixb};
    if (ownData.empty()) {
        for (const std::string* name : names) addBasePlace(area, joinPath(dirs, *name));
        return;
    }
    std::string folder = joinPath(ctrl, ownData), ownDirs = joinPath(folder, "dirs");
    for (const std::string* name : names) {
        addBasePlace(area, joinPath(ownDirs, *name));
        addBasePlace(area, joinPath(folder, *name));
    }
}

// `dirs` is the main data folder's dirs/, where the bases are unless the
// directory has a data folder of its own.
BoardArea directoryArea(const std::string& record, const CnfLibrary& library,
                        const std::string& ctrl, const std::string& data,
                        const std::string& dirs) {
    BoardArea area;
    CnfDirectory fields = directoryFields(record, area);
    const std::string& name = fields.longName.empty() ? fields.shortName : fields.longName;
    bool notText = false;
    area.description = areaDescription(name, TextEncoding::codePage437, kCtrlACodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    std::string code = lowerCase(library.codePrefix + fields.suffix);
    std::string ownData = systemPathOf(fields.dataDir, TextEncoding::codePage437);
    addBasePlaces(area, code, ownData, writtenBy318(record), ctrl, dirs);
    std::string path = systemPathOf(fields.path, TextEncoding::codePage437);
    if (path.empty()) path = code;
    area.folderPath = joinPath(library.parentPath.empty() ? data : library.parentPath, path);
    return area;
}

bool synchronetCnfListFits(const AreaListFile& file) {
    // Binary: its counts and its records' padding are NULs.
    return nameEndsWith(file.name, "file.cnf") &&
           (file.bytes.empty() || file.bytes.find('\0') != std::string::npos);
}

// What the check tells of the list read: "read as synchronet-cnf: 1 library,
// 13 directories; the data folder 'ctrl/../data/'".
std::string cnfSummary(std::size_t libraries, std::size_t directories, const std::string& data) {
    return "read as synchronet-cnf: " + std::to_string(libraries) +
           (libraries == 1 ? " library, " : " libraries, ") + std::to_string(directories) +
           (directories == 1 ? " directory" : " directories") + "; the data folder '" +
           shownPathOf(data) + "'";
}

void readSynchronetCnfList(const AreaListFile& file, AreaList& list) {
    const std::string& bytes = file.bytes;
    CnfWalk walk = walkLists(bytes);
    if (!walk.cut.empty()) failAreaListLoad(file.path, walk.cut);
    if (walk.end < bytes.size()) {
        list.findings.push_back({AreaProblem::syntaxError,
                                 std::to_string(bytes.size() - walk.end) +
                                     " bytes after its last list, which the board does not read "
                                     "(a count that is wrong?)"});
    }
    std::string data = mainDataFolder(file, list), dirs = joinPath(data, "dirs");
    std::vector<CnfLibrary> libraries = librariesOf(bytes, walk.lists[kLibraries], file.folder, list);
    const CnfListPlace& place = walk.lists[kDirectories];
    const std::size_t size = kCnfLists[kDirectories].recordSize;
    std::vector<BoardArea> directories;
    std::vector<std::size_t> libraryOf;
    directories.reserve(place.count);
    libraryOf.reserve(place.count);
    for (std::size_t index = 0; index < place.count; ++index) {
        std::string record = bytes.substr(place.at + index * size, size);
        std::size_t library = le16(fieldAt(record, 0));
        if (library >= libraries.size()) {
            list.findings.push_back(
                {AreaProblem::notAnArea,
                 "directory " + std::to_string(index + 1) + " is of library " +
                     std::to_string(library + 1) + ", past the list's " +
                     std::to_string(libraries.size()) +
                     (libraries.size() == 1 ? " library" : " libraries")});
            continue;
        }
        directories.push_back(directoryArea(record, libraries[library], file.folder, data, dirs));
        libraryOf.push_back(library);
    }
    takeByLibrary(directories, libraryOf, libraries.size(), list);
    list.summary = cnfSummary(libraries.size(), list.areas.size(), data);
}

}  // namespace

const AreaListKindRow kSynchronetCnfList = {
    "synchronet-cnf", "Synchronet", "file.cnf", false, synchronetCnfListFits,
    readSynchronetCnfList,
};

}  // namespace zel
