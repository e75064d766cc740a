// The folder streams of Windows: a search of the folder (FindFirstFileExW,
// FindNextFileW), which gives each entry's attributes and a file's size with
// its name, so that a folder area needs no call per file. A reparse point
// (a symbolic link, a junction) is a link, looked at through its path.
#include <windows.h>

#include <cerrno>
#include <new>

#include "textio/file_services.h"
#include "textio/windows_system.h"

namespace zel {

// A folder search: the entry Windows found last, and the folder's path for
// looking at the file an entry names.
struct FolderStream {
    HANDLE search = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAW found;
    bool pending = false;  // `found` holds an entry not yet handed out
    std::string path;
    std::string name;  // the entry handed out last, as UTF-8
};

FolderStream* openWindowsFolder(const char* path) {
    FolderStream* stream = new (std::nothrow) FolderStream;
    if (!stream) {
        errno = ENOMEM;
        return nullptr;
    }
    stream->path = path;
    std::wstring pattern = windowsPathName(path) + L"\\*";
    stream->search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &stream->found,
                                      FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
    if (stream->search == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        DWORD attributes = GetFileAttributesW(windowsPathName(path).c_str());
        bool isFolder =
            attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
        if (isFolder && error == ERROR_FILE_NOT_FOUND) return stream;  // a drive's empty root
        delete stream;
        // A file named as a folder is not a folder, whatever the search said.
        failWithWindowsError(attributes != INVALID_FILE_ATTRIBUTES && !isFolder ? ERROR_DIRECTORY
                                                                                : error);
        return nullptr;
    }
    stream->pending = true;
    return stream;
}

int readWindowsFolder(FolderStream* stream, FolderEntry& entry) {
    if (stream->search == INVALID_HANDLE_VALUE) return 0;
    if (!stream->pending) {
        if (!FindNextFileW(stream->search, &stream->found)) {
            DWORD error = GetLastError();
            return error == ERROR_NO_MORE_FILES ? 0 : failWithWindowsError(error);
        }
    }
    stream->pending = false;
    const WIN32_FIND_DATAW& found = stream->found;
    stream->name = utf8FromWide(found.cFileName);
    entry.name = stream->name.c_str();
    entry.size = -1;
    if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        entry.kind = EntryKind::link;  // a symbolic link or a junction: followed by entryStatus
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        entry.kind = EntryKind::folder;
    } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) {
        entry.kind = EntryKind::other;
    } else {
        entry.kind = EntryKind::regular;
        entry.size = static_cast<std::int64_t>(found.nFileSizeHigh) << 32 | found.nFileSizeLow;
    }
    return 1;
}

int windowsEntryStatus(FolderStream* stream, const char* name, struct stat* info) {
    return systemFileServices().status((stream->path + "\\" + name).c_str(), info);
}

int closeWindowsFolder(FolderStream* stream) {
    BOOL closed = stream->search == INVALID_HANDLE_VALUE || FindClose(stream->search);
    DWORD error = GetLastError();
    delete stream;
    return closed ? 0 : failWithWindowsError(error);
}

}  // namespace zel
