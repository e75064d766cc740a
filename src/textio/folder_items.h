// A folder's entries, each looked at once: what each counts as (a regular
// file and its size, a subfolder, a dot file, a link, anything else), for an
// area read by its folder and for the names a folder holds.
#pragma once

#include <sys/stat.h>

#include <cstdint>

#include "textio/file_services.h"

namespace zel {

// What a folder's entry counts as.
enum class FolderItem { file, subFolder, dotFile, link, other };

// What an entry is, looked at once: by what the folder's entry says, and
// where that is not enough (a regular file's size, a link, a file system that
// does not say) by one status call through the folder. `size` is a regular
// file's size, a link's followed; -1 for anything else.
FolderItem folderItemOf(FolderStream* folder, const FolderEntry& entry, std::int64_t& size);

inline bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Reads every entry of the open folder once, "." and ".." left out, and
// calls visit(name, item, size) for each; a name that starts with "." is a
// dotFile, not looked at, unless `lookAtDotFiles`. 0 at the end, -1 and
// errno where the folder could not be read on.
template <typename Visit>
int readFolderItems(FolderStream* folder, bool lookAtDotFiles, Visit visit) {
    FolderEntry entry;
    int got;
    while ((got = fileServices.readFolder(folder, entry)) == 1) {
        if (entry.name[0] == '.' && (isDotOrDotDot(entry.name) || !lookAtDotFiles)) {
            if (!isDotOrDotDot(entry.name)) visit(entry.name, FolderItem::dotFile, std::int64_t{-1});
            continue;
        }
        std::int64_t size;
        FolderItem item = folderItemOf(folder, entry, size);
        visit(entry.name, item, size);
    }
    return got;
}

}  // namespace zel
