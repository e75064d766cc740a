// The system's file services.
#include "textio/file_services.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstdio>

namespace zel {

namespace {

int openFile(const char* path, int flags) {
    return ::open(path, flags | O_CLOEXEC);
}

int createTemporary(char* pattern) {
    return ::mkostemp(pattern, O_CLOEXEC);
}

const FileServices kSystem = {
    openFile,  createTemporary, ::read,   ::write, ::close,  ::fsync,
    ::fchmod,  ::rename,        ::unlink, ::stat,  ::lstat, ::readlink,
};

}  // namespace

FileServices fileServices = kSystem;

const FileServices& systemFileServices() {
    return kSystem;
}

}  // namespace zel
