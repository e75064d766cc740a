// Mystic's list of file areas, data/fbases.dat: one record per area, 640
// bytes in 1.12 and 495 in 1.10, told apart by the file's length and, where
// the length fits both or neither, by the version mystic.dat beside it was
// written by. Each area's base is FILENAME.DIR in the list's own folder
// (FILENAME.dir on Linux, where Mystic writes the extension in lower case).
#include <sys/stat.h>

#include "areas/list_parts.h"
#include "textio/dos_path.h"
#include "textio/file_services.h"

namespace zel {

namespace {

// Where a record's fields are: the name callers see (a Pascal string of
// `nameRoom`), the file name of its .DIR (40) and its folder (80). 1.10's
// name is 20 characters shorter and it has one access string (31 bytes)
// fewer before the folder.
struct MysticLayout {
    std::size_t size;
    std::size_t nameRoom;
    std::size_t fileNameAt;
    std::size_t folderAt;
};
constexpr std::size_t kNameAt = 2;
constexpr MysticLayout kMystic112 = {640, 60, 124, 424};
constexpr MysticLayout kMystic110 = {495, 40, 104, 373};

// Whether a record reads as one of this layout: every length byte within its field.
bool recordFits(std::string_view record, const MysticLayout& layout) {
    auto lengthAt = [&](std::size_t offset) { return static_cast<unsigned char>(record[offset]); };
    return record.size() >= layout.size && lengthAt(kNameAt) <= layout.nameRoom &&
           lengthAt(layout.fileNameAt) <= 40 && lengthAt(layout.folderAt) <= 80;
}

// The version mystic.dat beside the list was written by ("1.12 A47"); empty
// where there is none.
std::string versionBeside(const AreaListFile& file) {
    std::string path = joinPath(file.folder, "mystic.dat");
    struct stat info;
    if (!kSystemHasDrives && fileServices.status(path.c_str(), &info) != 0) {
        std::string found = findDosPath(path).path;
        if (!found.empty()) path = found;
    }
    WholeFile whole = readWholeFile(path, 64 * 1024);
    if (whole.error != 0) return "";
    const std::string& bytes = whole.bytes;
    std::string header = recordAt(bytes, 0, 9);
    bool fits;
    std::string_view version = pascalString(fieldAt(header, 0), 8, fits);
    // A file cut short holds no more of the version than its bytes.
    return std::string(version.substr(0, bytes.empty() ? 0 : bytes.size() - 1));
}

// The layout of the list's records; null where they read as neither.
const MysticLayout* layoutOf(const AreaListFile& file) {
    std::size_t size = file.bytes.size();
    bool fits112 = size % kMystic112.size == 0, fits110 = size % kMystic110.size == 0;
    const MysticLayout* layout = nullptr;
    if (fits112 != fits110) {
        layout = fits112 ? &kMystic112 : &kMystic110;
    } else {
        std::string version = versionBeside(file);
        if (!version.empty()) {
            layout = version.compare(0, 4, "1.10") == 0 ? &kMystic110 : &kMystic112;
        } else if (size % 221 == 0) {
            return nullptr;  // whole records of Renegade's list, and of neither of these
        } else {
            std::string first = recordAt(file.bytes, 0, kMystic112.size);
            layout = recordFits(first, kMystic112) ? &kMystic112 : &kMystic110;
        }
    }
    return recordFits(recordAt(file.bytes, 0, layout->size), *layout) ? layout : nullptr;
}

BoardArea mysticArea(const std::string& record, const MysticLayout& layout,
                     const AreaListFile& file) {
    BoardArea area;
    bool nameFits, fileNameFits, folderFits;
    std::string_view name = pascalString(fieldAt(record, kNameAt), layout.nameRoom, nameFits);
    bool notText = !nameFits;
    area.description =
        areaDescription(name, TextEncoding::codePage437, kPipeCodes | kPipeBlinkCodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    std::string fileName(pascalString(fieldAt(record, layout.fileNameAt), 40, fileNameFits));
    std::string folder(pascalString(fieldAt(record, layout.folderAt), 80, folderFits));
    if (!fileNameFits || !folderFits)
        area.findings.push_back({AreaProblem::nameNotText, "a file name or folder is not text"});
    const char* extension = kSystemHasDrives ? ".DIR" : ".dir";
    area.basePath =
        joinPath(file.folder, systemPathOf(fileName, TextEncoding::codePage437) + extension);
    if (!folder.empty()) {
        area.folderPath =
            joinPath(bbsFolderOf(file.folder), systemPathOf(folder, TextEncoding::codePage437));
    }
    return area;
}

bool mysticListFits(const AreaListFile& file) {
    if (!nameEndsWith(file.name, "fbases.dat")) return false;
    return file.bytes.empty() || layoutOf(file) != nullptr;
}

// Mystic reads its list as a Pascal file of records, each read whole: the
// read of a record cut short fails (Pascal's run-time error 100), and the
// board loads no list. So a list cut short is not loaded here either.
void readMysticList(const AreaListFile& file, AreaList& list) {
    if (file.bytes.empty()) return;
    const MysticLayout& layout = *layoutOf(file);
    forEachListRecord(file, layout.size, [&](const std::string& record) {
        BoardArea area = mysticArea(record, layout, file);
        addBasePlace(area, area.basePath);
        list.areas.push_back(std::move(area));
    });
}

}  // namespace

const AreaListKindRow kMysticList = {
    "mystic", "Mystic", "fbases.dat", false, mysticListFits, readMysticList,
};

}  // namespace zel
