// Counting an area's folder: read once, each entry looked at once, nothing
// kept from one entry to the next, so that memory stays the same however
// many files the folder holds.
#include "tally/folder_area.h"

#include <cerrno>

#include "textio/run_error.h"

namespace zel {

namespace {

FolderItem followed(FolderStream* folder, const char* name, std::int64_t& size, FolderItem other) {
    struct stat info;
    if (fileServices.entryStatus(folder, name, &info) != 0) return other;  // dangling, a loop
    if (S_ISREG(info.st_mode)) {
        size = info.st_size;
        return FolderItem::file;
    }
    return S_ISDIR(info.st_mode) && other == FolderItem::other ? FolderItem::subFolder : other;
}

// The folder the listing path names, open; a failure is the run error.
FolderStream* openFolderArea(std::string path, const std::string& written, bool lookForDosPath) {
    FolderStream* folder = fileServices.openFolder(path.c_str());
    int error = errno;
    if (!folder && error == ENOENT && lookForDosPath) {
        int code;
        std::string found = findDosPath(path, code);
        if (found.empty()) {
            int reason = errno;
            failRun(FailurePoint::openListing, code, "open folder", written, reason);
        }
        path = found;
        folder = fileServices.openFolder(path.c_str());
        error = errno;
    }
    if (folder) return folder;
    // Missing, a file for a folder, no descriptor left: as a listing that
    // cannot be opened. Anything else is the folder refusing to be read.
    bool notOpened = error == ENOENT || error == ENOTDIR || error == EMFILE || error == ENFILE;
    failRun(notOpened ? FailurePoint::openListing : FailurePoint::readListing,
            openErrorCode(path, error), notOpened ? "open folder" : "read folder", written, error);
}

FolderCount countFolder(const std::string& path, const std::string& written, bool lookForDosPath) {
    FolderStream* folder = openFolderArea(path, written, lookForDosPath);
    FolderCount count;
    std::int64_t files = 0, bytes = 0;  // locals, so that the sums stay in registers
    int read = readFolderItems(folder, false, [&](const char*, FolderItem item, std::int64_t size) {
        switch (item) {
            case FolderItem::file:
                files += 1;
                bytes += size;
                break;
            case FolderItem::subFolder:
                count.subFolders += 1;
                break;
            case FolderItem::dotFile:
                count.dotFiles += 1;
                break;
            case FolderItem::link:
                count.links += 1;
                break;
            case FolderItem::other:
                count.others += 1;
                break;
        }
    });
    int error = errno;
    fileServices.closeFolder(folder);  // read only: nothing a failed close could lose
    if (read < 0)
        failRun(FailurePoint::readListing, runErrorCode(error), "read folder", written, error);
    count.tally.fileCount = files;
    count.tally.byteTotal = bytes;
    count.tally.style = ListingStyle::folder;
    return count;
}

}  // namespace

FolderItem folderItemOf(FolderStream* folder, const FolderEntry& entry, std::int64_t& size) {
    size = -1;
    switch (entry.kind) {
        case EntryKind::regular:
            if (entry.size >= 0) {
                size = entry.size;
                return FolderItem::file;
            }
            return followed(folder, entry.name, size, FolderItem::other);
        case EntryKind::folder:
            return FolderItem::subFolder;
        case EntryKind::link:
            return followed(folder, entry.name, size, FolderItem::link);
        case EntryKind::other:
            return FolderItem::other;
        case EntryKind::unknown:
            break;
    }
    return followed(folder, entry.name, size, FolderItem::other);
}

FolderCount countFolderArea(const std::string& written) {
    return countFolder(systemPathFromCodePage437(written), written, true);
}

FolderCount countFolderAt(const std::string& path, const std::string& written) {
    return countFolder(path, written, false);
}

bool namesFolder(const std::string& written) {
    std::string path = systemPathFromCodePage437(written);
    struct stat info;
    if (fileServices.status(path.c_str(), &info) != 0) {
        int code;
        path = findDosPath(path, code);
        if (path.empty() || fileServices.status(path.c_str(), &info) != 0) return false;
    }
    return S_ISDIR(info.st_mode);
}

bool readsAsFolder(ListingStyle style, const std::string& written) {
    return style == ListingStyle::folder ||
           (style == ListingStyle::automatic && !written.empty() && namesFolder(written));
}

std::string folderFindingsLine(const std::string& path, const FolderCount& count) {
    auto counted = [](std::int64_t value, const char* one, const char* many) {
        return formatNumber(value, 0) + " " + (value == 1 ? one : many);
    };
    return path + ": read as folder: " + counted(count.tally.fileCount, "file", "files") + ", " +
           counted(count.tally.byteTotal, "byte", "bytes") +
           "; left out: " + counted(count.subFolders, "sub-folder", "sub-folders") + ", " +
           counted(count.dotFiles, "dot file", "dot files") + ", " +
           counted(count.links, "link", "links") + " to no file, " +
           counted(count.others, "other", "others") + " (FIFOs, sockets, devices)\n";
}

}  // namespace zel
