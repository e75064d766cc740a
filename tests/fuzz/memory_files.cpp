/*
 * Implements the table of file services over a map from name to bytes, so that code reading and
 * writing through fileServices works on strings in memory. Opening a name adds an entry to
 * openFiles and gives back a descriptor made from its position; reads, writes and status calls go
 * from the descriptor to the name, and from the name to the map. useMemoryFiles has to run before
 * the code that is to use the map, and it forgets the descriptors but leaves the contents of
 * memoryFiles to the caller. Failures follow the system's way: -1 or a null pointer, with errno
 * set.
 */
#include "fuzz/memory_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <vector>

#include "textio/file_services.h"

namespace zel::fuzz {

std::map<std::string, std::string> memoryFiles;
std::size_t memoryReadLimit = 1 << 20;

namespace {

// Starting at 1000 keeps these descriptors clear of the standard ones, so writeFile can tell
// standard output by its number alone.
constexpr int kFirstFd = 1000;

struct OpenFile {
    std::string name;
    std::size_t offset = 0;
    bool open = false;
};
std::vector<OpenFile> openFiles;

// The pointer goes into a vector that openNamed may reallocate, so use it at once and never keep
// it across an open.
OpenFile* fileOf(int fd) {
    std::size_t index = static_cast<std::size_t>(fd - kFirstFd);
    if (fd < kFirstFd || index >= openFiles.size() || !openFiles[index].open) return nullptr;
    return &openFiles[index];
}

// A closed slot is not used again, so a stale descriptor keeps failing with EBADF until
// useMemoryFiles clears the list.
int openNamed(const std::string& name) {
    openFiles.push_back({name, 0, true});
    return kFirstFd + static_cast<int>(openFiles.size() - 1);
}

int openFile(const char* path, int flags) {
    auto found = memoryFiles.find(path);
    if (found == memoryFiles.end()) {
        errno = ENOENT;
        return -1;
    }
    if (flags & O_TRUNC) found->second.clear();
    return openNamed(path);
}

int createTemporary(char* pattern) {
    std::size_t length = std::strlen(pattern);
    // The pattern needs at least six characters, which are overwritten in place as mkstemp does.
    // The name is the same on every call, so runs repeat, and a second temporary of the same
    // pattern empties the first.
    std::memcpy(pattern + length - 6, "TMP000", 6);
    memoryFiles[pattern].clear();
    return openNamed(pattern);
}

ssize_t readFile(int fd, void* into, std::size_t size) {
    OpenFile* file = fileOf(fd);
    if (!file) {
        errno = EBADF;
        return -1;
    }
    const std::string& bytes = memoryFiles[file->name];
    // With 10 bytes, an offset of 8 and a request for 4, this gives 2; the next read gives 0, the
    // end of the file.
    std::size_t got = std::min({size, memoryReadLimit, bytes.size() - file->offset});
    std::memcpy(into, bytes.data() + file->offset, got);
    file->offset += got;
    return static_cast<ssize_t>(got);
}

ssize_t writeFile(int fd, const void* bytes, std::size_t size) {
    if (fd == STDOUT_FILENO) {
        memoryFiles[kStandardOutput].append(static_cast<const char*>(bytes), size);
        return static_cast<ssize_t>(size);
    }
    OpenFile* file = fileOf(fd);
    if (!file) {
        errno = EBADF;
        return -1;
    }
    memoryFiles[file->name].append(static_cast<const char*>(bytes), size);
    return static_cast<ssize_t>(size);
}

int closeFile(int fd) {
    OpenFile* file = fileOf(fd);
    if (!file) {
        errno = EBADF;
        return -1;
    }
    file->open = false;
    return 0;
}

int syncFile(int) { return 0; }
int changeMode(int, mode_t) { return 0; }
int changeOwner(int, uid_t, gid_t) { return 0; }
int syncFolder(const char*) { return 0; }
int adviseSequential(int) { return 0; }


int duplicate(int) {
    errno = EBADF;
    return -1;
}

int renameFile(const char* from, const char* to) {
    auto found = memoryFiles.find(from);
    if (found == memoryFiles.end()) {
        errno = ENOENT;
        return -1;
    }
    // Copied before the erase, which destroys the string; this way renaming a file to its own name
    // keeps its bytes.
    std::string bytes = found->second;
    memoryFiles.erase(found);
    memoryFiles[to] = bytes;
    return 0;
}

int removeFile(const char* path) { return memoryFiles.erase(path) ? 0 : (errno = ENOENT, -1); }

int status(const char* path, struct stat* info) {
    std::memset(info, 0, sizeof *info);
    if (std::strcmp(path, ".") == 0) {
        info->st_mode = S_IFDIR | 0755;
        return 0;
    }
    auto found = memoryFiles.find(path);
    if (found == memoryFiles.end()) {
        errno = ENOENT;
        return -1;
    }
    info->st_mode = S_IFREG | 0644;
    // Each name its own file, so that two names are never taken for one.
    info->st_ino = static_cast<ino_t>(std::hash<std::string>()(found->first)) | 1;
    info->st_size = static_cast<off_t>(found->second.size());
    return 0;
}

int descriptorStatus(int fd, struct stat* info) {
    OpenFile* file = fileOf(fd);
    if (!file) {
        errno = EBADF;
        return -1;
    }
    return status(file->name.c_str(), info);
}

ssize_t readLink(const char*, char*, std::size_t) {
    errno = EINVAL;
    return -1;
}

int listFolder(const char*, std::vector<std::string>&) {
    errno = ENOENT;
    return -1;
}

}  // namespace
}  // namespace zel::fuzz

// A folder of memory files: "." holds every file whose name has no "/"; a
// file's own name is no folder.
struct zel::FolderStream {
    std::vector<std::string> names;
    std::size_t next = 0;
};

namespace zel::fuzz {
namespace {

FolderStream* openFolder(const char* path) {
    if (std::strcmp(path, ".") != 0) {
        errno = memoryFiles.count(path) ? ENOTDIR : ENOENT;
        return nullptr;
    }
    FolderStream* folder = new FolderStream{{".", ".."}};
    for (const auto& [name, bytes] : memoryFiles) {
        if (name.find('/') == std::string::npos) folder->names.push_back(name);
    }
    return folder;
}

int readFolder(FolderStream* folder, FolderEntry& entry) {
    if (folder->next == folder->names.size()) return 0;
    // The pointer is into the stream's own names and stays good until closeFolder deletes it.
    entry.name = folder->names[folder->next++].c_str();
    entry.kind = folder->next <= 2 ? EntryKind::folder : EntryKind::unknown;  // "." and ".." first
    entry.size = -1;
    return 1;
}

int entryStatus(FolderStream*, const char* name, struct stat* info) { return status(name, info); }

int closeFolder(FolderStream* folder) {
    delete folder;
    return 0;
}

}  // namespace

void useMemoryFiles() {
    openFiles.clear();
    fileServices = {openFile,         createTemporary,  readFile,   writeFile,   closeFile,
                    syncFile,         changeMode,       renameFile, removeFile,  status,
                    status,           readLink,         listFolder, openFolder,  readFolder,
                    entryStatus,      closeFolder,      changeOwner, syncFolder, adviseSequential,
                    descriptorStatus, duplicate};
}

}  // namespace zel::fuzz
