// The system's file services.
#include "textio/file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zel {

namespace {

// O_CLOEXEC goes on top of the caller's flags, so a program started by exec doesn't inherit the
// descriptor. No mode is passed on, so the flags must not hold O_CREAT.
int openFile(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }

// mkostemp writes the name it chose over the X's, so the pattern must be a writable buffer.
int createTemporary(char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }

// Appends to names without clearing it, in the order the system gives.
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

int syncFolder(const char* path) {
    int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    int synced = ::fsync(fd);
    // close may set errno itself, so the error of fsync is kept across it.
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

// Unlike dup, F_DUPFD_CLOEXEC marks the new descriptor close-on-exec.
int duplicate(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }

const FileServices kSystem = {
    openFile,   createTemporary, ::read,     ::write,          ::close, ::fsync,
    ::fchmod,   ::rename,        ::unlink,   ::stat,           ::lstat, ::readlink,
    listFolder, ::fchown,        syncFolder, adviseSequential, ::fstat, duplicate,
};

}  // namespace

FileServices fileServices = kSystem;

const FileServices& systemFileServices() { return kSystem; }

}  // namespace zel
