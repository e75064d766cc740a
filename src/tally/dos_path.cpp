// Finding files named the DOS way on a Linux host. Configurations made under
// DOS write "C:\PCB\DIR1" or "FILES\Util.Lst" for what is "/pcb/dir1" or
// "files/util.lst" here: backslashes separate folders, a drive letter means
// nothing, and names are matched without regard to case. A FILES.BBS listing
// names its files the same way ("PKZ204G.EXE" for "pkz204g.exe").
#include <algorithm>
#include <cerrno>

#include "tally/listing_lines.h"
#include "tally/tally.h"
#include "textio/file_services.h"

namespace zel {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string foldedName(std::string_view name) {
    std::string folded(name);
    for (char& c : folded) c = lowerAscii(c);
    return folded;
}

std::string joined(const std::string& folder, std::string_view name) {
    if (folder == ".") return std::string(name);
    return (folder == "/" ? "/" : folder + "/").append(name);
}

}  // namespace

bool readDosFolder(const std::string& path, DosFolder& folder) {
    folder.path = path;
    folder.names.clear();
    folder.firstByFoldedName.clear();
    if (fileServices.listFolder(path.c_str(), folder.names) != 0) return false;
    std::sort(folder.names.begin(),
              folder.names.end());  // where several match, always the same one
    folder.firstByFoldedName.reserve(folder.names.size());
    for (std::size_t i = 0; i < folder.names.size(); ++i) {
        // A later name of the same fold is only counted: the first stays.
        auto known = folder.firstByFoldedName.try_emplace(foldedName(folder.names[i]),
                                                          DosFolder::FoldedName{i, 0});
        known.first->second.count += 1;
    }
    return true;
}

std::string findDosName(const DosFolder& folder, std::string_view wanted) {
    // An exact match folds as the wanted name does: where only one name folds
    // so, it is that name whether it matches exactly or not.
    auto match = folder.firstByFoldedName.find(foldedName(wanted));
    if (match == folder.firstByFoldedName.end()) return "";
    if (match->second.count > 1 &&
        std::binary_search(folder.names.begin(), folder.names.end(), wanted)) {
        return joined(folder.path, wanted);  // an exact match wins
    }
    return joined(folder.path, folder.names[match->second.first]);
}

std::int64_t regularFileSize(const DosFolder& folder, std::string_view name) {
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos) return -1;
    std::string path = findDosName(folder, name);
    struct stat info;
    if (path.empty() || fileServices.status(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return info.st_size;
}

const DosFolder& cachedFolder(ScanCache& cache, const std::string& path) {
    auto known = cache.folders.find(path);
    if (known != cache.folders.end()) return known->second;
    DosFolder& folder = cache.folders[path];
    readDosFolder(path, folder);
    return folder;
}

std::string findDosPath(const std::string& written, int& code) {
    std::string path = written;
    std::replace(path.begin(), path.end(), '\\', '/');
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (hasDrive) path.erase(0, 2);

    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    // Where drive letters name drives, a folder missing on the drive the tool
    // runs from may be there on the drive written: then it is the file that
    // is missing.
    auto missing = [&](int what) {
        return what == 3 && hasDrive && kSystemHasDrives ? openErrorCode(written, ENOENT) : what;
    };
    std::string found = !path.empty() && path[0] == '/' ? "/" : ".";
    DosFolder folder;
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        const std::string& wanted = components[i];
        struct stat info;
        std::string exact = joined(found, wanted);
        if (fileServices.linkStatus(exact.c_str(), &info) == 0) {
            found = exact;  // an exact match wins, and needs no listing of the folder
            continue;
        }
        if (!readDosFolder(found, folder)) {
            code = missing(3);
            return "";
        }
        found = findDosName(folder, wanted);
        if (found.empty()) {
            code = missing(last ? 2 : 3);
            return "";
        }
    }
    if (components.empty()) {
        code = 2;
        return "";
    }
    return found;
}

}  // namespace zel
