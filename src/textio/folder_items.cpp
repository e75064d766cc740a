// What a folder's entry is, looked at once.
#include "textio/folder_items.h"

namespace zel {

namespace {

// Takes an entry's kind from the folder's own listing, and makes one status call only where that
// leaves the kind or a regular file's size open; `other` is the answer when that call fails.
FolderItem followed(FolderStream* folder, const char* name, std::int64_t& size, FolderItem other) {
    struct stat info;
    if (fileServices.entryStatus(folder, name, &info) != 0) return other;  // dangling, a loop
    if (S_ISREG(info.st_mode)) {
        size = info.st_size;
        return FolderItem::file;
    }
    // A link to a folder stays a link, because `other` is then link and not other.
    return S_ISDIR(info.st_mode) && other == FolderItem::other ? FolderItem::subFolder : other;
}

}  // namespace

FolderItem folderItemOf(FolderStream* folder, const FolderEntry& entry, std::int64_t& size) {
    size = -1;
    switch (entry.kind) {
        case EntryKind::regular:
            // Zero is a known size, an empty file's; only a negative one costs a status call.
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

}  // namespace zel
