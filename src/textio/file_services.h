// The file services: every file operation of the tool goes through this one
// table. It holds the system's own calls; a test or a fuzzer may put its own
// in their place, to make any one operation fail with a chosen error or to
// serve the files from memory.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zel {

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

}  // namespace zel
