// An area's folder against its file base: what the base lists and the disk
// lacks, what the disk holds and the base does not list, and sizes that
// differ. Names are matched as the boards match them: exactly, else without
// regard to case.
#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "areas/areas.h"
#include "areas/list_parts.h"
#include "textio/dos_path.h"
#include "bases/bases.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// The folder's regular files by their names folded to lower case; each one
// is matched by at most one of the base's names.
struct FolderNames {
    const DosFolder& folder;
    std::unordered_map<std::string, std::vector<std::size_t>> byFold;
    std::vector<bool> matched;
};

std::ptrdiff_t matchName(FolderNames& names, const std::string& wanted) {
    auto found = names.byFold.find(lowerCase(wanted));
    if (found == names.byFold.end()) return -1;
    std::ptrdiff_t chosen = -1;
    for (std::size_t index : found->second) {
        if (names.matched[index]) continue;
        if (names.folder.names[index] == wanted) {
            chosen = static_cast<std::ptrdiff_t>(index);
            break;
        }
        if (chosen < 0) chosen = static_cast<std::ptrdiff_t>(index);
    }
    if (chosen >= 0) names.matched[static_cast<std::size_t>(chosen)] = true;
    return chosen;
}

// Synchronet indexes a name longer than 64 characters as its first ones and
// its extension, 64 in all: such a name matches the longer one on the disk
// that starts and ends so.
constexpr std::size_t kShortenedNameLength = 64;

std::ptrdiff_t matchShortenedName(FolderNames& names, const std::string& wanted) {
    if (wanted.size() != kShortenedNameLength) return -1;
    std::size_t dot = wanted.rfind('.');
    std::string extension = lowerCase(dot == std::string::npos ? "" : wanted.substr(dot));
    std::string head = lowerCase(wanted.substr(0, wanted.size() - extension.size()));
    const std::vector<std::string>& all = names.folder.names;
    for (std::size_t index = 0; index < all.size(); ++index) {
        const std::string& name = all[index];
        if (names.matched[index] || name.size() <= kShortenedNameLength) continue;
        std::string folded = lowerCase(name);
        if (folded.compare(0, head.size(), head) == 0 &&
            folded.compare(folded.size() - extension.size(), extension.size(), extension) == 0) {
            names.matched[index] = true;
            return static_cast<std::ptrdiff_t>(index);
        }
    }
    return -1;
}

}  // namespace

DiskComparison compareDiskWithBase(const std::vector<ListedFile>& files, const std::string& folder) {
    DiskComparison comparison;
    DosFolder read;
    if (!readSizedDosFolder(folder, read, comparison.folderError)) return comparison;
    comparison.folderRead = true;
    FolderNames names{read, {}, std::vector<bool>(read.names.size(), false)};
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        // What a folder area would not count is no file of the area's either.
        if (read.sizes[i] < 0 || read.names[i][0] == '.') {
            names.matched[i] = true;
            continue;
        }
        names.byFold[lowerCase(read.names[i])].push_back(i);
    }
    for (const ListedFile& file : files) {
        std::ptrdiff_t at = matchName(names, file.name);
        if (at < 0) at = matchShortenedName(names, file.name);
        if (at < 0) {
            keepSample(comparison.notInFolder, file);
            continue;
        }
        std::int64_t onDisk = read.sizes[static_cast<std::size_t>(at)];
        comparison.bytesOfListedOnDisk += onDisk;
        if (file.size >= 0 && file.size != onDisk)
            keepSample(comparison.sizeDiffers, SizeDifference{file.record, file.name, file.size, onDisk});
    }
    // In the order of their names, so that the same folder shows the same ones.
    std::vector<std::string> notListed;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        if (!names.matched[i]) notListed.push_back(read.names[i]);
    }
    std::sort(notListed.begin(), notListed.end());
    for (std::string& name : notListed) keepSample(comparison.notListed, std::move(name));
    return comparison;
}

namespace {

// The path without the separators it may end with ("dloads/new/"), so that
// its last name is the folder's own.
std::string withoutEndSeparators(std::string path) {
    while (path.size() > 1 && (path.back() == '/' || (kSystemHasDrives && path.back() == '\\')))
        path.pop_back();
    return path;
}

}  // namespace

FolderPlace areaFolderPlace(const std::string& path) {
    struct stat info;
    if (fileServices.status(path.c_str(), &info) == 0)
        return S_ISDIR(info.st_mode) ? FolderPlace::there : FolderPlace::notReached;
    // Only where the folder is not there is the folder above looked at.
    if (errno != ENOENT) return FolderPlace::notReached;
    if (kSystemHasDrives) {
        return openErrorCode(withoutEndSeparators(path), ENOENT) == kDosFileNotFound
                   ? FolderPlace::neverMade
                   : FolderPlace::notReached;
    }
    // Found the DOS way, it is opened so; a file there fails that open.
    DosPathFound found = findDosPath(path);
    if (!found.path.empty()) return FolderPlace::there;
    return found.code == kDosFileNotFound ? FolderPlace::neverMade : FolderPlace::notReached;
}

bool areaFolderThere(const std::string& path) {
    return areaFolderPlace(path) == FolderPlace::there;
}

namespace {

// No board nests an area's folders this deep; a link back up a tree stops here.
constexpr int kMostFolderDepth = 32;

void addSubfolders(const std::string& path, const std::string& storage, int depth,
                   std::vector<AreaDiskFolder>& folders) {
    DosFolder read;
    int error;
    if (depth >= kMostFolderDepth || !readSizedDosFolder(path, read, error)) return;
    for (std::size_t i = 0; i < read.names.size(); ++i) {
        const std::string& name = read.names[i];
        struct stat info;
        std::string sub = joinPath(path, name);
        if (read.sizes[i] >= 0 || name[0] == '.' || fileServices.status(sub.c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        folders.push_back({sub, storage + "/" + name});
        addSubfolders(sub, storage + "/" + name, depth + 1, folders);
    }
}

// The folder a listed file's storage names: one of the disk's, else one
// added under the storage tag's folder (a subfolder not there; the storage
// tag's own where that is not there either), else the area's first.
std::size_t folderOfFile(const BoardArea& area, const std::string& key,
                         std::vector<AreaDiskFolder>& disk, std::vector<FolderComparison>& out) {
    for (std::size_t i = 0; i < disk.size(); ++i) {
        if (disk[i].storage == key) return i;
    }
    std::size_t slash = key.find('/');
    for (const AreaFolder& folder : area.folders) {
        if (slash == std::string::npos || folder.storage != key.substr(0, slash)) continue;
        if (!areaFolderThere(folder.path)) return folderOfFile(area, folder.storage, disk, out);
        disk.push_back({joinPath(folder.path, key.substr(slash + 1)), key});
        out.push_back({disk.back().path, 0, {}});
        return disk.size() - 1;
    }
    return 0;
}

}  // namespace

std::vector<AreaDiskFolder> areaDiskFolders(const BoardArea& area) {
    std::vector<AreaDiskFolder> folders;
    for (const AreaFolder& folder : area.folders) {
        folders.push_back({folder.path, folder.storage});
        if (folder.withSubfolders) addSubfolders(folder.path, folder.storage, 0, folders);
    }
    return folders;
}

std::vector<FolderComparison> compareAreaFolders(const std::vector<ListedFile>& files,
                                                 const BoardArea& area) {
    std::vector<AreaDiskFolder> disk = areaDiskFolders(area);
    std::vector<FolderComparison> compared;
    for (const AreaDiskFolder& folder : disk) compared.push_back({folder.path, 0, {}});
    if (disk.empty()) return compared;
    std::vector<std::vector<ListedFile>> listed(disk.size());
    for (const ListedFile& file : files) {
        std::size_t at = folderOfFile(area, file.folder, disk, compared);
        listed.resize(disk.size());
        listed[at].push_back(file);
    }
    for (std::size_t i = 0; i < compared.size(); ++i) {
        compared[i].listed = listed[i].size();
        compared[i].disk = compareDiskWithBase(listed[i], compared[i].folder);
    }
    return compared;
}

std::vector<ListedFile> filesListedInBase(const std::string& basePath, const std::string& written) {
    std::vector<ListedFile> listed;
    readFileBase(baseSourceOf(basePath, written), [&](const BaseFile& file) {
        listed.push_back({std::string(file.name), file.size, file.record, std::string(file.folder)});
    });
    return listed;
}

}  // namespace zel
