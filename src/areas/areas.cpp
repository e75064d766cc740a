// The kinds of area list, how each is known, and reading the list whole.
#include "areas/areas.h"

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "areas/list_parts.h"
#include "textio/dos_path.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// No board's list of areas comes near this; a file that does is none.
constexpr std::size_t kAreaListLimit = 64u << 20;

}  // namespace

std::string areaListKindsNamed() {
    constexpr std::size_t kCount = std::size(kAreaListKinds);
    auto board = [](std::size_t at) { return std::string(kAreaListKinds[at]->board); };
    auto fileName = [](std::size_t at) { return std::string(kAreaListKinds[at]->fileName); };
    std::string named;
    for (std::size_t first = 0, end; first < kCount; first = end) {
        if (!named.empty()) named += ", ";
        end = first + 1;
        if (end < kCount && board(end) == board(first)) {
            named += board(first) + "'s " + fileName(first);
            for (; end < kCount && board(end) == board(first); ++end)
                named += " or " + fileName(end);
            continue;
        }
        named += board(first) + "'s";
        for (; end < kCount && fileName(end) == fileName(first); ++end)
            named += " or " + board(end) + "'s";
        named += " " + fileName(first);
    }
    return named;
}

namespace {

// The kind the file is: first of those known by their content, then of the
// others; null for none.
const AreaListKindRow* kindOf(const AreaListFile& file) {
    for (bool byContent : {true, false}) {
        for (const AreaListKindRow* row : kAreaListKinds) {
            if (row->knownByContent == byContent && row->fits(file)) return row;
        }
    }
    return nullptr;
}

}  // namespace

namespace {

// The list's file, read whole: as written, else found the DOS way. One not
// found either way is the code of the DOS way's look (2 or 3).
WholeFile readListFile(const std::string& path, std::string& found) {
    found = path;
    WholeFile whole = readWholeFile(path, kAreaListLimit);
    bool missing = whole.notOpened && (whole.error == ENOENT || whole.error == ENOTDIR);
    if (missing && !kSystemHasDrives) {
        DosPathFound dos = findDosPath(path);
        if (dos.path.empty())
            failRun(FailurePoint::readConfig, dos.code, "read area list", path, dos.error);
        found = dos.path;
        whole = readWholeFile(found, kAreaListLimit);
    }
    if (whole.error != 0) failAreaListRead(path, !whole.notOpened, whole.error);
    return whole;
}

// The paths the list names, each on its drive's folder where its drive is mapped.
void takeOntoDrives(AreaList& list, const DosDrives& drives) {
    if (drives.empty()) return;
    for (BoardArea& area : list.areas) {
        takeOntoDosDrive(area.basePath, drives);
        takeOntoDosDrive(area.folderPath, drives);
        for (std::string& later : area.laterBasePaths) takeOntoDosDrive(later, drives);
    }
}

}  // namespace

bool readAreaList(const std::string& path, AreaList& list, BaseLookup lookup,
                  const DosDrives& drives) {
    list = AreaList{};
    list.path = path;
    AreaListFile file;
    file.path = path;
    std::string found;
    WholeFile whole = readListFile(pathOnDosDrive(path, drives), found);
    if (whole.tooLarge) return false;
    file.folder = parentFolder(found);
    file.name = std::string(lastName(found));
    file.bytes = std::move(whole.bytes);
    const AreaListKindRow* kind = kindOf(file);
    if (!kind) return false;
    list.kind = kind;
    kind->read(file, list);
    takeOntoDrives(list, drives);
    if (lookup == BaseLookup::now) {
        for (std::size_t index = 0; index < list.areas.size(); ++index) lookForBase(list, index);
    }
    return true;
}

}  // namespace zel
