// The run error: the OS's error numbers mapped onto the tool's codes, and the
// message a failed run leaves on standard output.
#include "textio/run_error.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/file_services.h"
#include "textio/interrupt.h"

namespace zel {

// Judges by the number alone, so ENOENT is always "file not found" here. Callers that must tell a
// missing folder from a missing file go through openErrorCode, or choose the code themselves as
// failReportCreate does.
int runErrorCode(int osError) {
    switch (osError) {
        case ENOENT:
            return kDosFileNotFound;
        case ENOTDIR:
            return kDosPathNotFound;
        case EMFILE:
        case ENFILE:
            return kDosTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EISDIR:
            return kDosAccessDenied;
        case ENOSPC:
#ifdef EDQUOT  // a system with disk quotas
        // Shares the return below with ENOSPC: a used-up quota is reported as a full disk.
        case EDQUOT:
#endif
            return kDosDiskFull;
        case EROFS:
            return kDosWriteProtected;
        default:
            return kDosGeneralFailure;  // EIO among others
    }
}

// Only ENOENT needs a look at the disk. For "a/b/list" the folder "a/b" is looked up: if it is a
// directory, only the file is missing; if it is absent or is no directory, the path is.
int openErrorCode(const std::string& path, int osError) {
    if (osError != ENOENT) return runErrorCode(osError);
    struct stat folder;
    if (fileServices.status(parentFolder(path).c_str(), &folder) == 0 && S_ISDIR(folder.st_mode))
        return kDosFileNotFound;
    return kDosPathNotFound;
}

const char* failureLocation(FailurePoint point) {
    switch (point) {
        case FailurePoint::createReport:
            return "0001:0010";
        case FailurePoint::openConfig:
            return "0001:0020";
        case FailurePoint::readConfig:
            return "0001:0030";
        case FailurePoint::closeConfig:
            return "0001:0040";
        case FailurePoint::openListing:
            return "0001:0050";
        case FailurePoint::readListing:
            return "0001:0060";
        case FailurePoint::closeListing:
            return "0001:0070";
        case FailurePoint::writeReport:
            return "0001:0080";
        case FailurePoint::closeReport:
            return "0001:0090";
        case FailurePoint::replaceReport:
            return "0001:00A0";
        case FailurePoint::outOfMemory:
            return "0001:00F0";
        // These two have no location of their own; runErrorMessage returns an empty text for them
        // before it would ask for one.
        case FailurePoint::writeOutput:
        case FailurePoint::interrupt:
            break;
    }
    return "0000:0000";
}

std::string runErrorMessage(const RunError& error) {
    if (error.point == FailurePoint::interrupt || error.point == FailurePoint::writeOutput)
        return {};
    // Room to spare: the usual line takes 33 characters and the NUL, and even an eleven-character
    // code would bring it only to 41.
    char message[64];
    std::snprintf(message, sizeof message, "Runtime error %03d at %s.\r\n", error.code,
                  failureLocation(error.point));
    return message;
}

// The other overload and most of the named failures end here. `osError` comes as a value, so calls
// made since the failure that change errno cannot alter the reason given in the text.
void failRun(FailurePoint point, int code, const std::string& action, const std::string& path,
             int osError) {
    throw RunError{code, point, "cannot " + action + " '" + path + "': " + std::strerror(osError)};
}

void failRun(FailurePoint point, const std::string& action, const std::string& path, int osError) {
    failRun(point, runErrorCode(osError), action, path, osError);
}

// Returns the error instead of throwing it, unlike the fail functions around it.
RunError outOfMemoryFailure(const char* what) {
    return {kDosGeneralFailure, FailurePoint::outOfMemory, what};
}

void failReportCreate(const std::string& path, int osError) {
    // A report need not exist before it is created, so ENOENT cannot mean the report itself. The
    // empty name that createReport refuses with ENOENT gets this code too.
    int code = osError == ENOENT ? kDosPathNotFound : runErrorCode(osError);
    failRun(FailurePoint::createReport, code, "create report", path, osError);
}

void failReportIsConfiguration(const std::string& path) {
    throw RunError{kDosAccessDenied, FailurePoint::createReport,
                   "cannot create report '" + path + "': it is the configuration file"};
}

int dosPathMissingCode(MissingPart missing, const std::string& written, bool hasDrive) {
    if (missing == MissingPart::lastName) return kDosFileNotFound;
    // ENOENT is passed in to make openErrorCode look at the folder of `written`; any other number
    // would skip that look.
    return hasDrive && kSystemHasDrives ? openErrorCode(written, ENOENT) : kDosPathNotFound;
}

void failListingNotFound(const std::string& written, int code, int osError) {
    failRun(FailurePoint::openListing, code, "open listing", written, osError);
}

void failFolderNotFound(const std::string& written, int code, int osError) {
    failRun(FailurePoint::openListing, code, "open folder", written, osError);
}

void failFolderOpen(const std::string& path, const std::string& written, int osError) {
    bool notOpened =
        osError == ENOENT || osError == ENOTDIR || osError == EMFILE || osError == ENFILE;
    // Refused where the folder itself cannot even be looked at: a folder on
    // the way may not be searched, and the folder was never reached.
    struct stat info;
    // The status call may change errno, but the code and text below are made from `osError`, the
    // reason the open gave.
    if ((osError == EACCES || osError == EPERM) && fileServices.status(path.c_str(), &info) != 0)
        notOpened = true;
    failRun(notOpened ? FailurePoint::openListing : FailurePoint::readListing,
            openErrorCode(path, osError), notOpened ? "open folder" : "read folder", written,
            osError);
}

void failListingFolderRead(const std::string& listing, int osError) {
    failRun(FailurePoint::openListing, "read the folder of listing", listing, osError);
}

void failFolderRead(const std::string& written, int osError) {
    failRun(FailurePoint::readListing, "read folder", written, osError);
}

void failListingOpen(const std::string& path, const std::string& written, int osError) {
    failRun(FailurePoint::openListing, openErrorCode(path, osError), "open listing", written,
            osError);
}

void failListingRead(const std::string& written, int osError) {
    failRun(FailurePoint::readListing, "read listing", written, osError);
}

void failListingClose(const std::string& written, int osError) {
    failRun(FailurePoint::closeListing, "close listing", written, osError);
}

void failAreaListRead(const std::string& path, bool opened, int osError) {
    // Once the list has been opened, its folder is known to exist, so the number alone decides.
    int code = opened ? runErrorCode(osError) : openErrorCode(path, osError);
    failRun(FailurePoint::readConfig, code, "read area list", path, osError);
}

void failAreaListLoad(const std::string& path, const std::string& why) {
    throw RunError{kDosGeneralFailure, FailurePoint::readConfig,
                   "cannot load area list '" + path + "': " + why};
}

void failStandardOutput(int osError) {
    throw RunError{runErrorCode(osError), FailurePoint::writeOutput,
                   std::string("cannot write to standard output: ") + std::strerror(osError)};
}

namespace {

// Shared by the whole process and never longer than kNotesAtOnce. It is emptied only by
// writeHeldNotes, which writeNote calls when a lot is full and writeWhole before any other output.
std::string heldNotes;

void writeHeldNotes() {
    if (heldNotes.empty()) return;
    std::string lines;
    lines.swap(heldNotes);  // written through writeWhole, which finds none held
    // The result is dropped: notes that standard error does not take are lost, and the run goes
    // on.
    writeMessage(STDERR_FILENO, lines);
}

}  // namespace

void writeNote(std::string_view line) {
    if (line.empty()) return;
    // With 4000 bytes held, a line of 200 would make 4200, over 4096: the 4000 go out first and
    // the line starts the next lot, so no line is split between two lots.
    if (heldNotes.size() + line.size() > kNotesAtOnce) writeHeldNotes();
    // Looked at afresh for each lot, not once for the process, which may
    // count again with its standard error elsewhere.
    bool atTerminal =
        heldNotes.empty() && (::isatty(STDERR_FILENO) || ::isatty(STDOUT_FILENO));
    // A line this long is never held. Any notes before it have already gone out, since even one
    // held byte would have taken the sum over the limit, so the order is kept.
    if (atTerminal || line.size() >= kNotesAtOnce) {
        writeMessage(STDERR_FILENO, line);
        return;
    }
    heldNotes += line;
}

int writeWhole(int fd, std::string_view text, OnInterrupt onInterrupt) {
    // Comes before the loop, so even an empty `text` sends the held notes out. errno is put back
    // because writing them may change it, and a caller may still need its earlier value.
    if (!heldNotes.empty()) {
        int saved = errno;
        writeHeldNotes();
        errno = saved;
    }
    while (!text.empty()) {
        ssize_t wrote = retryWhileInterrupted(
            [&] { return fileServices.write(fd, text.data(), text.size()); }, onInterrupt);
        if (wrote < 0) return errno;
        // Without this a write that keeps taking nothing would loop forever. errno is not set
        // here, only returned.
        if (wrote == 0) return ENOSPC;
        // A write may take only a part: if 4 of 10 bytes went, the next round offers the other 6.
        text.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return 0;
}

void writeStandardOutput(std::string_view text) {
    int error = writeWhole(STDOUT_FILENO, text, OnInterrupt::carryOn);
    if (error != 0) failStandardOutput(error);
}

bool writeMessage(int fd, std::string_view text) {
    int error = writeWhole(fd, text, OnInterrupt::carryOn);
    // writeWhole returns its error and may leave errno untouched, as with ENOSPC for an empty
    // write, so it is stored here for the caller.
    if (error != 0) errno = error;
    return error == 0;
}

}  // namespace zel
