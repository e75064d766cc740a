// The system's file services.
#include "textio/file_services.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zel {

namespace {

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

const FileServices kSystem = {
    openFile, createTemporary, ::read, ::write, ::close,    ::fsync,    ::fchmod,
    ::rename, ::unlink,        ::stat, ::lstat, ::readlink, listFolder,
};

}  // namespace

FileServices fileServices = kSystem;

const FileServices& systemFileServices() { return kSystem; }

}  // namespace zel
