// The file services: every file operation of the tool goes through this one
// table. It holds the system's own calls; a test or a fuzzer may put its own
// in their place, to make any one operation fail with a chosen error or to
// serve the files from memory.
//
// Each system has its own file of services (file_services_posix.cpp,
// file_services_windows.cpp), chosen by the build. Paths are bytes: on POSIX
// as the file system has them, on Windows UTF-8 (with lone surrogates kept,
// so that any name Windows gives comes back unchanged). Failures are -1 and
// errno, with the system's own error numbers translated into errno's.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// What a folder's own entry tells of a file, before anyone looks at the file.
enum class EntryKind { regular, folder, link, other, unknown };

// One entry of a folder being read. The name stays valid until the folder
// is read again or closed.
struct FolderEntry {
    const char* name = nullptr;
    EntryKind kind = EntryKind::unknown;  // unknown where the file system does not say
    std::int64_t size = -1;               // a regular file's, where the entry gives it (Windows)
};

// A folder open for reading, entry by entry; each system's own.
struct FolderStream;

#ifdef _WIN32
// Windows has no owners of this kind: the numbers its C library's stat gives.
using uid_t = short;
using gid_t = short;
#endif

struct FileServices {
    int (*open)(const char* path, int flags);
    int (*createTemporary)(char* pattern);  // mkostemp: the pattern ends in XXXXXX
    ssize_t (*read)(int fd, void* into, std::size_t size);
    ssize_t (*write)(int fd, const void* bytes, std::size_t size);
    int (*close)(int fd);
    int (*sync)(int fd);
    int (*changeMode)(int fd, mode_t mode);
    int (*rename)(const char* from, const char* to);
    int (*remove)(const char* path);
    int (*status)(const char* path, struct stat* info);
    int (*linkStatus)(const char* path, struct stat* info);
    ssize_t (*readLink)(const char* path, char* into, std::size_t size);
    // The names in a folder, "." and ".." left out; -1 and errno when it cannot be read.
    int (*listFolder)(const char* path, std::vector<std::string>& names);
    // A folder read once, entry by entry, its entries looked at through it:
    FolderStream* (*openFolder)(const char* path);  // nullptr and errno (ENOTDIR for a file)
    // 1 with the next entry ("." and ".." too), 0 at the end, -1 and errno.
    int (*readFolder)(FolderStream* folder, FolderEntry& entry);
    // The status of the file an entry names, symbolic links followed (fstatat).
    int (*entryStatus)(FolderStream* folder, const char* name, struct stat* info);
    int (*closeFolder)(FolderStream* folder);
    int (*changeOwner)(int fd, uid_t owner, gid_t group);  // fchown
    // Opens the folder, syncs its entries to the disk and closes it; -1 and errno.
    int (*syncFolder)(const char* path);
    // Tells the system a file will be read straight through; a hint only.
    int (*adviseSequential)(int fd);
    // For a report path that names a socket the tool holds as a descriptor:
    int (*descriptorStatus)(int fd, struct stat* info);  // fstat
    int (*duplicate)(int fd);                            // a new descriptor for the same file
};

extern FileServices fileServices;

// The system's own services, to put back or to pass calls on to.
const FileServices& systemFileServices();

// A listing path as a configuration holds it, code page 437 bytes, in the
// form the services take: unchanged on POSIX, converted to UTF-8 on Windows.
std::string systemPathFromCodePage437(const std::string& path);
// The same into `systemPath`, whose memory is kept where it can be.
void setSystemPathFromCodePage437(const std::string& path, std::string& systemPath);

// Whether a drive letter names a drive (Windows) or is only part of a name.
extern const bool kSystemHasDrives;

// The folder part of a path: "." for a bare name, "/" for a name in the root
// (on Windows also "C:\\" or "C:" for a name on a drive).
std::string parentFolder(const std::string& path);
// Where the last name of a path starts: after its last separator (on Windows
// a backslash too, or a drive's colon).
std::size_t nameStart(const std::string& path);

}  // namespace zel

// What a system without symbolic links or sockets in its file modes lacks.
#ifndef S_ISLNK
#define S_ISLNK(mode) false
#endif
#ifndef S_ISSOCK
#define S_ISSOCK(mode) false
#endif
