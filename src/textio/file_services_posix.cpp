// The file services of a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

#include "textio/file_services.h"
#include "textio/interrupt.h"

namespace zel {

namespace {

// O_CLOEXEC is set in the open itself, so no program started from another thread can inherit the
// descriptor in between.
int openFile(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }

int createTemporary(char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }

int listFolder(const char* path, std::vector<std::string>& names) {
    DIR* folder = ::opendir(path);
    if (!folder) return -1;
    while (dirent* entry = ::readdir(folder)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(folder);
    return 0;
}

// DT_UNKNOWN is kept apart from the default: it means the file system did not say, so the entry
// may still be a regular file or a folder.
EntryKind kindOf(unsigned char type) {
    switch (type) {
        case DT_REG:
            return EntryKind::regular;
        case DT_DIR:
            return EntryKind::folder;
        case DT_LNK:
            return EntryKind::link;
        case DT_UNKNOWN:
            return EntryKind::unknown;
        default:
            return EntryKind::other;  // a FIFO, a socket, a device
    }
}

}  // namespace

// On POSIX a folder stream is the C library's own.
struct FolderStream {
    DIR* folder;
};

namespace {

FolderStream* openFolder(const char* path) {
    // O_DIRECTORY makes a path to a plain file fail here with ENOTDIR.
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        // On failure fdopendir leaves the descriptor to the caller; on success the DIR owns it,
        // and closedir closes both. The reason is saved because close may overwrite errno.
        int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    FolderStream* stream = new (std::nothrow) FolderStream{folder};
    if (!stream) {
        ::closedir(folder);
        errno = ENOMEM;
    }
    return stream;
}

int readFolder(FolderStream* stream, FolderEntry& entry) {
    // readdir returns null both at the end and on failure, and leaves errno alone at the end.
    // Cleared first, a nonzero errno can only mean a failure.
    errno = 0;
    dirent* found = ::readdir(stream->folder);
    if (!found) return errno == 0 ? 0 : -1;
    entry.name = found->d_name;
    entry.kind = kindOf(found->d_type);
    entry.size = -1;
    return 1;
}

int entryStatus(FolderStream* stream, const char* name, struct stat* info) {
    // The name is resolved against the open folder's descriptor, so it is still found if the
    // folder is renamed meanwhile.
    return ::fstatat(::dirfd(stream->folder), name, info, 0);
}

int closeFolder(FolderStream* stream) {
    // The stream is deleted even when closedir fails, so it must not be used or closed again.
    int closed = ::closedir(stream->folder);
    delete stream;
    return closed;
}

// The console's frame timer sends a signal 30 times a second; where a file
// system lets a signal break off a sync (FUSE, some network mounts), the
// sync is simply made again.
int syncFile(int fd) {
    return retryWhileInterrupted([fd] { return ::fsync(fd); }, OnInterrupt::carryOn);
}

int syncFolder(const char* path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int synced = syncFile(fd);
    // The sync's errno is kept across the close, whose own result is not reported.
    int error = errno;
    ::close(fd);
    errno = error;
    return synced;
}

int adviseSequential(int fd) {
    // posix_fadvise returns its error instead of setting errno.
    int error = ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    if (error == 0) return 0;
    errno = error;
    return -1;
}

int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

// Filled by position, in the order of FileServices' fields. Neighbours such as stat and lstat have
// the same type, so swapping them would still compile.
const FileServices kSystem = {
    openFile,   createTemporary,  ::read,     ::write,     ::close,     syncFile,
    ::fchmod,   ::rename,         ::unlink,   ::stat,      ::lstat,     ::readlink,
    listFolder, openFolder,       readFolder, entryStatus, closeFolder, ::fchown,
    syncFolder, adviseSequential, ::fstat,    duplicate,
};

}  // namespace

// A copy: replacing an entry here leaves kSystem intact to restore from.
FileServices fileServices = kSystem;

const FileServices& systemFileServices() { return kSystem; }

std::string systemPathFromCodePage437(const std::string& path) { return path; }
void setSystemPathFromCodePage437(const std::string& path, std::string& systemPath) {
    systemPath.assign(path);
}

const bool kSystemHasDrives = false;

std::string parentFolder(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/name" the slash is at 0, and the cut below would give an empty path.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::size_t nameStart(const std::string& path) {
    std::size_t slash = path.rfind('/');
    // "a/b.txt" gives 2; a path ending in a slash gives its own length, an empty name.
    return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace zel
