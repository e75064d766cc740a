// The file services of Windows. Files are opened with CreateFileW on UTF-16
// names and handed to the rest of the tool as C library descriptors in binary
// mode: nothing turns LF into CR LF or stops at a Ctrl-Z on the way. A
// failure is -1 and errno, as on POSIX: failWithWindowsError
// (run_error_windows.cpp) turns Windows' error number into it.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <random>
#include <thread>

#include "textio/file_services.h"
#include "textio/interrupt.h"
#include "textio/paths.h"
#include "textio/windows_system.h"

namespace zel {

namespace {

std::wstring systemName(const char* path) { return windowsPathName(path); }

HANDLE handleOf(int fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd)); }

// Others may read, write, rename or delete a file while the tool has it open,
// as they may on POSIX.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

int descriptorFor(HANDLE handle, int flags) {
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        errno = EMFILE;
    }
    return fd;
}

bool isFolder(const std::wstring& path) {
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int openFile(const char* path, int flags) {
    std::wstring name = systemName(path);
    bool writing = (flags & O_ACCMODE) != O_RDONLY;
    DWORD access = writing ? GENERIC_WRITE : GENERIC_READ;
    HANDLE handle = CreateFileW(name.c_str(), access, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && !writing && GetLastError() == ERROR_ACCESS_DENIED &&
        isFolder(name)) {
        // A folder opens on POSIX and fails when it is read: the same here, so
        // that the run stops at the same place.
        handle = CreateFileW(name.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    }
    if (handle == INVALID_HANDLE_VALUE) return failWithWindowsError(GetLastError());
    if (writing && (flags & O_TRUNC) && GetFileType(handle) == FILE_TYPE_DISK) {
        SetEndOfFile(handle);
    }
    return descriptorFor(handle, writing ? _O_WRONLY : _O_RDONLY);
}

// The pattern ends in XXXXXX; they are replaced until the name is a new one.
int createTemporary(char* pattern) {
    std::string text = pattern;
    if (text.size() < 6 || text.compare(text.size() - 6, 6, "XXXXXX") != 0) {
        errno = EINVAL;
        return -1;
    }
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device seed;
    std::minstd_rand random(seed());
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (std::size_t i = text.size() - 6; i < text.size(); ++i) {
            text[i] = kLetters[random() % (sizeof kLetters - 1)];
        }
        HANDLE handle = CreateFileW(systemName(text.c_str()).c_str(), GENERIC_WRITE, kShareAll,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            return failWithWindowsError(error);
        }
        text.copy(pattern, text.size());
        return descriptorFor(handle, _O_WRONLY);
    }
    errno = EEXIST;
    return -1;
}

// Reads and writes of up to 1 GiB at a time, as DWORD counts allow.
constexpr std::size_t kMostAtOnce = 1u << 30;

ssize_t readFile(int fd, void* into, std::size_t size) {
    HANDLE handle = handleOf(fd);
    DWORD got = 0;
    if (!ReadFile(handle, into, static_cast<DWORD>(std::min(size, kMostAtOnce)), &got, nullptr)) {
        DWORD error = GetLastError();
        if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
            return 0;  // the writer is done
        BY_HANDLE_FILE_INFORMATION info;
        if (GetFileInformationByHandle(handle, &info) &&
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            errno = EISDIR;
            return -1;
        }
        return failWithWindowsError(error);
    }
    return static_cast<ssize_t>(got);
}

ssize_t writeFile(int fd, const void* bytes, std::size_t size) {
    DWORD wrote = 0;
    if (!WriteFile(handleOf(fd), bytes, static_cast<DWORD>(std::min(size, kMostAtOnce)), &wrote,
                   nullptr)) {
        return failWithWindowsError(GetLastError());
    }
    return static_cast<ssize_t>(wrote);
}

int closeFile(int fd) { return _close(fd); }

int syncFile(int fd) {
    HANDLE handle = handleOf(fd);
    if (GetFileType(handle) != FILE_TYPE_DISK) return 0;  // nothing to flush on a device
    return FlushFileBuffers(handle) ? 0 : failWithWindowsError(GetLastError());
}

// Windows keeps no POSIX permission bits: the new report takes its folder's
// access rights, as the one it replaces normally has.
int changeMode(int, mode_t) { return 0; }

bool heldByAnother(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

// A report the board holds open (a caller reading the bulletin) cannot be
// replaced until it is closed: the replace is tried again for up to 10 seconds.
int replaceFile(const char* from, const char* to) {
    std::wstring source = systemName(from), target = systemName(to);
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        if (MoveFileExW(source.c_str(), target.c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return 0;
        }
        DWORD error = GetLastError();
        if (!heldByAnother(error) || isFolder(target) ||
            std::chrono::steady_clock::now() >= giveUp) {
            return failWithWindowsError(error);
        }
        if (interruptRaised()) {  // Ctrl-C ends the wait, the old report kept
            errno = EINTR;
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int removeFile(const char* path) {
    return DeleteFileW(systemName(path).c_str()) ? 0 : failWithWindowsError(GetLastError());
}

// What an open handle is: a folder, a plain file, or a device or pipe (NUL,
// CON, \\.\pipe\...), which the report is written into directly. The file's
// identity, its volume's serial number and its index on the volume, goes
// where POSIX has device and inode numbers, in the 48 bits this C library's
// stat has for them: the index's lower 16 bits as the inode, the next 32
// mixed into the serial as the device. On one volume that tells every file
// from every other (an NTFS index is a 48-bit record number and its reuse
// count); across volumes two files agree by chance once in 2^48.
int describe(HANDLE handle, struct stat* info) {
    *info = {};
    DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION file;
    if (type == FILE_TYPE_CHAR) {
        info->st_mode = S_IFCHR | 0666;
    } else if (type == FILE_TYPE_PIPE) {
        info->st_mode = _S_IFIFO | 0666;
    } else if (GetFileInformationByHandle(handle, &file)) {
        bool folder = file.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
        info->st_mode = (folder ? S_IFDIR : S_IFREG) |
                        (file.dwFileAttributes & FILE_ATTRIBUTE_READONLY ? 0444 : 0666);
        info->st_size = static_cast<decltype(info->st_size)>(
            std::uint64_t{file.nFileSizeHigh} << 32 | file.nFileSizeLow);
        info->st_nlink = static_cast<decltype(info->st_nlink)>(file.nNumberOfLinks);
        info->st_ino = static_cast<decltype(info->st_ino)>(file.nFileIndexLow & 0xFFFF);
        info->st_dev = static_cast<decltype(info->st_dev)>(
            file.dwVolumeSerialNumber ^ (file.nFileIndexHigh << 16 | file.nFileIndexLow >> 16));
    } else {
        return failWithWindowsError(GetLastError());
    }
    return 0;
}

int status(const char* path, struct stat* info) {
    HANDLE handle = CreateFileW(systemName(path).c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return failWithWindowsError(GetLastError());
    int described = describe(handle, info);
    DWORD error = GetLastError();
    CloseHandle(handle);
    SetLastError(error);
    return described;
}

int descriptorStatus(int fd, struct stat* info) {
    HANDLE handle = handleOf(fd);
    if (handle == INVALID_HANDLE_VALUE) {
        errno = EBADF;
        return -1;
    }
    return describe(handle, info);
}

int duplicate(int fd) { return _dup(fd); }

// Files on Windows have no owner and group of this kind to keep.
int changeOwner(int, uid_t, gid_t) { return 0; }

// The replace is written through to the disk (MOVEFILE_WRITE_THROUGH), the
// folder's entry with it: nothing more to sync.
int syncFolder(const char*) { return 0; }

ssize_t readLink(const char*, char*, std::size_t) {
    errno = EINVAL;  // links are followed by every open
    return -1;
}

int listFolder(const char* path, std::vector<std::string>& names) {
    std::wstring pattern = systemName(path) + L"\\*";
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return failWithWindowsError(GetLastError());
    do {
        std::string name = utf8FromWide(found.cFileName);
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileW(search, &found));
    DWORD error = GetLastError();
    FindClose(search);
    return error == ERROR_NO_MORE_FILES ? 0 : failWithWindowsError(error);
}

// Windows reads ahead on its own for a file read from start to end.
int adviseSequential(int) { return 0; }

const FileServices kSystem = {
    openFile,
    createTemporary,
    readFile,
    writeFile,
    closeFile,
    syncFile,
    changeMode,
    replaceFile,
    removeFile,
    status,
    status,
    readLink,
    listFolder,
    openWindowsFolder,
    readWindowsFolder,
    windowsEntryStatus,
    closeWindowsFolder,
    changeOwner,
    syncFolder,
    adviseSequential,
    descriptorStatus,
    duplicate,
};

}  // namespace

FileServices fileServices = kSystem;

const FileServices& systemFileServices() { return kSystem; }

const bool kSystemHasDrives = true;

std::size_t nameStart(const std::string& path) {
    std::size_t separator = path.find_last_of("/\\");
    std::size_t drive = startsWithDrive(path) ? 2 : 0;
    return separator == std::string::npos ? drive : std::max(separator + 1, drive);
}

std::string parentFolder(const std::string& path) {
    std::size_t start = nameStart(path);
    std::size_t drive = startsWithDrive(path) ? 2 : 0;
    if (start == 0) return ".";
    if (start == drive) return path.substr(0, drive);          // "C:name"
    if (start == drive + 1) return path.substr(0, drive + 1);  // "\\name", "C:\\name"
    return path.substr(0, start - 1);
}

std::string systemPathFromCodePage437(const std::string& path) {
    int length =
        MultiByteToWideChar(437, 0, path.data(), static_cast<int>(path.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(437, 0, path.data(), static_cast<int>(path.size()), wide.data(), length);
    return utf8FromWide(wide);
}

void setSystemPathFromCodePage437(const std::string& path, std::string& systemPath) {
    systemPath = systemPathFromCodePage437(path);
}

}  // namespace zel
