// Creating and writing the report so that it is replaced whole or not at all.
//
// The new report is written into a temporary file in the report's own folder
// and renamed over the report only once the run has succeeded; a failed run
// removes the temporary file and leaves the earlier report as it was.
#include "textio/report_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "textio/file_services.h"
#include "textio/interrupt.h"
#include "textio/run_error.h"

namespace zel {

namespace {

constexpr std::size_t kWriteBlock = 64 * 1024;

// Writes out everything buffered; one write that takes none means the disk is full.
void flushReport(ReportFile& report) {
    int error = writeWhole(report.fd, bufferedText(report.pending), OnInterrupt::stopTheRun);
    if (error != 0) failRun(FailurePoint::writeReport, "write report", report.path, error);
    clearBuffer(report.pending);
}

constexpr int kSymlinkLimit = 40;  // as the kernel's own limit on a path

// The file a report path names, with symbolic links followed even when the
// last one points at a file that does not exist yet.
std::string followLinks(const std::string& path) {
    std::string target = path;
    for (int hops = 0; hops < kSymlinkLimit; ++hops) {
        struct stat info;
        if (fileServices.linkStatus(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        char link[PATH_MAX];
        ssize_t length = fileServices.readLink(target.c_str(), link, sizeof link - 1);
        if (length < 0) return target;
        std::string next(link, static_cast<std::size_t>(length));
        if (next.empty() || next[0] != '/') next = parentFolder(target) + "/" + next;
        target = next;
    }
    return target;
}

mode_t newFileMode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Whether `other` names the file `info` describes. A terminal or a device
// such as /dev/null may well be both read and written.
bool isSameFile(const struct stat& info, const std::string& other) {
    if (S_ISCHR(info.st_mode)) return false;
    struct stat otherInfo;
    return fileServices.status(other.c_str(), &otherInfo) == 0 && otherInfo.st_dev == info.st_dev &&
           otherInfo.st_ino == info.st_ino;
}

// A socket cannot be opened by its name; when it is one the tool was given
// as standard output or error (/dev/stdout under a service manager), that
// descriptor is written through.
int socketDescriptor(const struct stat& socket) {
    for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        struct stat info;
        if (fileServices.descriptorStatus(fd, &info) == 0 && info.st_dev == socket.st_dev &&
            info.st_ino == socket.st_ino)
            return fileServices.duplicate(fd);
    }
    errno = ENXIO;
    return -1;
}

int openDirectly(const std::string& path, const struct stat& existing) {
    // Opening a FIFO waits for its reader.
    int fd =
        retryWhileInterrupted([&] { return fileServices.open(path.c_str(), O_WRONLY | O_TRUNC); });
    if (fd < 0 && errno == ENXIO && S_ISSOCK(existing.st_mode)) fd = socketDescriptor(existing);
    if (fd < 0) failReportCreate(path, errno);
    return fd;
}

// The new report belongs to the old one's owner and group where the system
// allows it: root may give it any; another user may keep a group of theirs.
// Where neither is allowed, the report becomes the running user's.
void keepOwner(int fd, const std::string& path, const struct stat& existing) {
    if (fileServices.changeOwner(fd, existing.st_uid, existing.st_gid) == 0) return;
    if (errno == EPERM &&
        fileServices.changeOwner(fd, static_cast<uid_t>(-1), existing.st_gid) == 0)
        return;
    if (errno != EPERM) failReportCreate(path, errno);
}

}  // namespace

void createReport(ReportFile& report, const std::string& path, const std::string& sourcePath) {
    report.path = path;
    report.target = path;
    // An empty name names no file: the system cannot create it, and the
    // temporary file beside it would be "..XXXXXX" in the current folder.
    if (path.empty()) failReportCreate(path, ENOENT);

    // What the path names, every link followed by the system itself: a /proc
    // link to a pipe is followed to the pipe, though its text names no file.
    struct stat existing;
    bool exists = fileServices.status(path.c_str(), &existing) == 0;
    if (!exists && errno != ENOENT) failReportCreate(path, errno);
    if (exists && S_ISDIR(existing.st_mode)) failReportCreate(path, EISDIR);
    if (exists && !sourcePath.empty() && isSameFile(existing, sourcePath)) {
        failReportIsConfiguration(path);
    }

    if (exists && !S_ISREG(existing.st_mode)) {
        // A FIFO or a device such as /dev/stdout cannot be replaced: write into it.
        report.fd = openDirectly(path, existing);
        return;
    }

    // A regular file, or nothing yet: the temporary file goes beside the file
    // the links lead to, even when the last link points at no file yet.
    report.target = followLinks(path);
    std::size_t name = nameStart(report.target);
    std::string pattern =
        report.target.substr(0, name) + "." + report.target.substr(name) + ".XXXXXX";
    int fd = fileServices.createTemporary(pattern.data());
    if (fd < 0) failReportCreate(path, errno);
    report.fd = fd;
    report.tempPath = pattern;
    // The owner first: a change of owner may clear the set-user and set-group bits.
    if (exists) keepOwner(fd, path, existing);
    mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    if (fileServices.changeMode(fd, mode) != 0) failReportCreate(path, errno);
}

void writeText(ReportFile& report, std::string_view text) {
    // Flushing before the buffer would grow keeps its size fixed.
    if (report.pending.used + text.size() > kWriteBlock) flushReport(report);
    appendBytes(report.pending, text);
}

void endLine(ReportFile& report) { writeText(report, "\r\n"); }

void commitReport(ReportFile& report) {
    flushReport(report);
    if (!report.tempPath.empty() && fileServices.sync(report.fd) != 0) {
        int error = errno;
        failRun(FailurePoint::closeReport, "write report", report.path, error);
    }
    int fd = report.fd;
    report.fd = -1;
    if (fileServices.close(fd) != 0 && errno != EINTR) {
        int error = errno;
        failRun(FailurePoint::closeReport, "close report", report.path, error);
    }
    if (report.tempPath.empty()) {
        report.committed = true;
        return;
    }
    // Windows may wait for the board to close the old report; Ctrl-C ends the wait.
    if (retryWhileInterrupted([&] {
            return fileServices.rename(report.tempPath.c_str(), report.target.c_str());
        }) != 0) {
        int error = errno;
        failRun(FailurePoint::replaceReport, "replace report", report.path, error);
    }
    report.committed = true;
    // The rename reaches the disk only with the folder's entries. A file
    // system that cannot sync a folder says EINVAL: there is nothing to do.
    if (fileServices.syncFolder(parentFolder(report.target).c_str()) != 0 && errno != EINVAL) {
        int error = errno;
        failRun(FailurePoint::replaceReport, "sync the folder of report", report.path, error);
    }
}

void discardReport(ReportFile& report) {
    if (report.fd >= 0) fileServices.close(report.fd);
    report.fd = -1;
    if (!report.committed && !report.tempPath.empty()) fileServices.remove(report.tempPath.c_str());
    report.tempPath.clear();
}

ReportFile::~ReportFile() { discardReport(*this); }

}  // namespace zel
