// The file services of a POSIX system.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "textio/file_services.h"

namespace zel {

namespace {

int openFile(const char* path, int flags) { return ::open(path, flags | O_CLOEXEC); }

int createTemporary(char* pattern) { return ::mkostemp(pattern, O_CLOEXEC); }

int adviseSequential(int fd) { return ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); }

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

const FileServices kSystem = {
    openFile, createTemporary, ::read, ::write, ::close,    ::fsync,    ::fchmod,
    ::rename, ::unlink,        ::stat, ::lstat, ::readlink, listFolder, adviseSequential,
};

}  // namespace

FileServices fileServices = kSystem;

const FileServices& systemFileServices() { return kSystem; }

std::string systemPathFromCodePage437(const std::string& path) { return path; }

}  // namespace zel
