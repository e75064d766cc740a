// The read-ahead's hints on a POSIX system, and the hints' own reading of a
// text file's lines: the system's calls, never the file services.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "textio/line_reader.h"
#include "textio/read_ahead.h"
#include "textio/read_hints.h"

namespace zel {

namespace {

// The flags of a hint's open: never a terminal of its own, never a wait.
constexpr int kHintOpen = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// Below this limit of open files the run hints nothing.
constexpr rlim_t kLeastDescriptors = 256;

// A hint's line keeps what the line reader keeps of it.
constexpr std::size_t kHintLineMost = 255;
constexpr std::size_t kHintLineBlock = 64 * 1024;

// A file up to this size is only advised: the system reads it while the
// thread goes on to the next. A larger one is read through by the thread
// itself, into a buffer whose bytes are dropped: measured on a virtual
// disk, the system's own read of an advised file went no faster than the
// run's, while threads reading at once went at the disk's full speed.
constexpr off_t kAdvisedMost = 1 << 20;
constexpr std::size_t kReadThroughBlock = 64 * 1024;
// Of a folder, the run's own probe looks at this many names.
constexpr std::size_t kProbedNames = 16;

// Whether the file's first, middle and last pages are in the cache already
// (a read that may not wait for the disk gets them): then the rest most
// likely is too, and reading it through would only copy it.
bool seemsCached(int fd, off_t length) {
#ifdef RWF_NOWAIT
    char page[4096];
    iovec into{page, sizeof page};
    for (off_t at : {off_t{0}, length / 2, length - static_cast<off_t>(sizeof page)}) {
        if (::preadv2(fd, &into, 1, at, RWF_NOWAIT) < 0) return false;
    }
    return true;
#else
    (void)fd;
    (void)length;
    return false;
#endif
}

void readThrough(int fd, off_t length, const std::atomic<bool>& stop) {
    char dropped[kReadThroughBlock];  // on the thread's stack: touched only here
    off_t at = 0;
    while (at < length && !stop.load(std::memory_order_relaxed)) {
        ssize_t got = ::pread(fd, dropped, sizeof dropped, at);
        if (got <= 0) return;
        at += got;
    }
}

}  // namespace

std::size_t readAheadWindow() {
    const char* set = std::getenv("ZEL_READ_AHEAD");
    if (!set || !*set) return kReadAheadDefault;
    char* end = nullptr;
    unsigned long long window = std::strtoull(set, &end, 10);
    if (*end != '\0' || *set == '-') return kReadAheadDefault;
    return static_cast<std::size_t>(std::min<unsigned long long>(window, kReadAheadMost));
}

std::int64_t blocksReadIn() {
#ifdef RUSAGE_THREAD
    struct rusage usage;
    if (::getrusage(RUSAGE_THREAD, &usage) == 0) return usage.ru_inblock;
#endif
    return -1;
}

HintFound hintPath(const std::string& path, std::int64_t most, std::int64_t& size,
                   const std::atomic<bool>& stop) {
    struct stat info;
    if (path.empty() || ::stat(path.c_str(), &info) != 0) return HintFound::nothing;
    if (S_ISDIR(info.st_mode)) return HintFound::folder;
    if (!S_ISREG(info.st_mode)) return HintFound::nothing;
    size = info.st_size;
    int fd = ::open(path.c_str(), kHintOpen);
    if (fd < 0) return HintFound::nothing;
    off_t length = static_cast<off_t>(info.st_size < most ? info.st_size : most);
    if (length > kAdvisedMost) {
        if (!seemsCached(fd, length)) readThrough(fd, length, stop);
    } else if (length > 0) {
        (void)::posix_fadvise(fd, 0, length, POSIX_FADV_WILLNEED);
    }
    ::close(fd);
    return HintFound::file;
}

struct HintFolder {
    DIR* folder;
    int fd;
};

bool probeFromDisk(const std::vector<std::string>& paths) {
    std::int64_t before = blocksReadIn();
    if (before < 0) return true;
    bool notCached = false;
    for (const std::string& path : paths) {
        struct stat info;
        if (::stat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            HintFolder* folder = openHintFolder(path);
            if (!folder) continue;
            std::vector<std::string> names;
            nextHintNames(folder, names, kProbedNames);
            std::atomic<bool> never{false};
            lookAtHintNames(folder, names, never);
            closeHintFolder(folder);
        } else if (S_ISREG(info.st_mode)) {
            int fd = ::open(path.c_str(), kHintOpen);
            if (fd < 0) continue;
            if (info.st_size > kAdvisedMost) notCached = notCached || !seemsCached(fd, info.st_size);
            ::close(fd);
        }
    }
    return notCached || blocksReadIn() != before;
}

HintFolder* openHintFolder(const std::string& path) {
    int fd = ::open(path.c_str(), kHintOpen | O_DIRECTORY);
    if (fd < 0) return nullptr;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return nullptr;
    }
    HintFolder* open = new (std::nothrow) HintFolder{folder, fd};
    if (!open) ::closedir(folder);
    return open;
}

void nextHintNames(HintFolder* folder, std::vector<std::string>& names, std::size_t most) {
    while (names.size() < most) {
        const dirent* entry = ::readdir(folder->folder);
        if (!entry) return;
        const char* name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        names.emplace_back(name);
    }
}

void lookAtHintNames(const HintFolder* folder, const std::vector<std::string>& names,
                     const std::atomic<bool>& stop) {
    struct stat info;
    for (const std::string& name : names) {
        if (stop.load(std::memory_order_relaxed)) return;
        (void)::fstatat(folder->fd, name.c_str(), &info, 0);
    }
}

void closeHintFolder(HintFolder* folder) {
    if (!folder) return;
    ::closedir(folder->folder);
    delete folder;
}

bool descriptorsToSpare() {
    struct rlimit limit;
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
    return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= kLeastDescriptors;
}

struct SignalMask {
    sigset_t before;
};

SignalMask* blockAllSignals() {
    SignalMask* mask = new (std::nothrow) SignalMask;
    if (!mask) return nullptr;
    sigset_t all;
    sigfillset(&all);
    if (::pthread_sigmask(SIG_BLOCK, &all, &mask->before) != 0) {
        delete mask;
        return nullptr;
    }
    return mask;
}

void restoreSignals(SignalMask* mask) {
    if (!mask) return;
    ::pthread_sigmask(SIG_SETMASK, &mask->before, nullptr);
    delete mask;
}

// The hints' own reading of a text file, a block at a time.
struct HintLines {
    int fd = -1;
    char block[kHintLineBlock];
    std::size_t pos = 0, end = 0;
    bool atEnd = false;   // the physical end, a Ctrl-Z, or a failed read
    bool pairOpen = false;  // the last line ended at a carriage return
};

HintLines* openHintLines(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return nullptr;
    int fd = ::open(path.c_str(), kHintOpen);
    if (fd < 0) return nullptr;
    HintLines* lines = new (std::nothrow) HintLines;
    if (!lines) {
        ::close(fd);
        return nullptr;
    }
    lines->fd = fd;
    return lines;
}

namespace {

// More bytes into the block; false where there are none.
bool fillHintBlock(HintLines* lines) {
    if (lines->atEnd) return false;
    ssize_t got = ::read(lines->fd, lines->block, sizeof lines->block);
    if (got <= 0) {
        lines->atEnd = true;
        return false;
    }
    lines->pos = 0;
    lines->end = static_cast<std::size_t>(got);
    if (const void* stop = std::memchr(lines->block, 0x1A, lines->end)) {
        lines->end = static_cast<std::size_t>(static_cast<const char*>(stop) - lines->block);
        lines->atEnd = true;  // nothing after a Ctrl-Z is read
    }
    return true;
}

}  // namespace

bool nextHintLine(HintLines* lines, std::string& line) {
    line.clear();
    bool any = false;  // a line has begun: an end of file closes it
    for (;;) {
        if (lines->pos == lines->end && !fillHintBlock(lines)) return any;
        const char* from = lines->block + lines->pos;
        const char* to = lines->block + lines->end;
        if (lines->pairOpen) {
            lines->pairOpen = false;
            if (*from == '\n') {  // the line feed of a pair already ended
                ++lines->pos;
                continue;
            }
        }
        const char* stop = findLineEnd(from, to);
        std::size_t room = kHintLineMost - line.size();
        line.append(from, std::min(room, static_cast<std::size_t>(stop - from)));
        any = true;
        lines->pos = static_cast<std::size_t>(stop - lines->block);
        if (stop == to) continue;
        lines->pairOpen = *stop == '\r';
        ++lines->pos;
        return true;
    }
}

void closeHintLines(HintLines* lines) {
    if (!lines) return;
    ::close(lines->fd);
    delete lines;
}

}  // namespace zel
