// Windows' error numbers, which are DOS's, as the errno values that give the
// same run-error codes (run_error.cpp): a missing file 2, a missing folder 3
// (told apart by looking at the folder, as on POSIX), too many open files 4,
// access denied or a sharing violation 5, a full disk 101, a write-protected
// disk 150. The Windows file services fail through them.
#include <windows.h>

#include <cerrno>

#include "textio/windows_system.h"

namespace zel {

int errnoFromWindows(unsigned long error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_BAD_NETPATH:
            return ENOENT;
        case ERROR_DIRECTORY:
            return ENOTDIR;
        case ERROR_TOO_MANY_OPEN_FILES:
            return EMFILE;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ENOSPC;
        case ERROR_WRITE_PROTECT:
            return EROFS;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_OPERATION_ABORTED:
            return EINTR;  // a read cancelled by the interrupt handler
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        default:
            return EIO;
    }
}

int failWithWindowsError(unsigned long error) {
    errno = errnoFromWindows(error);
    return -1;
}

}  // namespace zel
