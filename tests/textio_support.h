// Reading files whole and writing reports, for the textio tests in
// textio_test.cpp and textio_posix_test.cpp alike; and services that record
// the calls a test looks at.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "textio/file_services.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"
#include "textio/run_error.h"

namespace zel::test {

inline std::vector<std::string> readAllLines(const std::string& path) {
    TextLineReader reader;
    openText(reader, path, FailurePoint::openListing, FailurePoint::readListing, "listing");
    std::vector<std::string> lines;
    while (!atEnd(reader)) lines.push_back(readLine(reader));
    EXPECT_EQ(readLine(reader), "") << "reading at the end gives an empty text";
    closeText(reader, FailurePoint::closeListing);
    return lines;
}

// The same file read by line heads, `capacity` lines at a time.
// With `askingAhead`, whether a line follows is asked after each batch and
// before the batch's heads are taken, which must still be valid; where none
// follows, the next batch must be empty.
inline std::vector<std::string> readAllHeads(const std::string& path, std::size_t width,
                                             std::size_t capacity, bool askingAhead = false) {
    TextLineReader reader;
    openText(reader, path, FailurePoint::openListing, FailurePoint::readListing, "listing");
    std::vector<std::string> lines;
    std::vector<std::string_view> heads(capacity);
    bool noneFollows = false;
    while (std::size_t count = readLineHeads(reader, heads.data(), capacity, width)) {
        if (noneFollows) lines.emplace_back("(a line after noLineFollows said none)");
        if (askingAhead) noneFollows = noLineFollows(reader);
        for (std::size_t i = 0; i < count; ++i) lines.emplace_back(heads[i]);
    }
    closeText(reader, FailurePoint::closeListing);
    return lines;
}

inline std::vector<std::string> cutTo(std::vector<std::string> lines, std::size_t width) {
    for (std::string& line : lines) line.resize(std::min(line.size(), width));
    return lines;
}

inline int runErrorCodeOf(const std::function<void()>& step) {
    try {
        step();
    } catch (const RunError& error) {
        return error.code;
    }
    return 0;
}

inline void writeReport(const std::string& path, const std::string& text) {
    ReportFile writer;
    createReport(writer, path);
    writeText(writer, text);
    commitReport(writer);
}

// Services that record the calls a test looks at and answer some of them
// with a chosen error.
struct Recorded {
    std::vector<std::string> calls;
    int ownerError = 0;       // every change of owner fails with it
    int folderSyncError = 0;  // syncing the folder fails with it
    int hints = 0;
};
inline Recorded recorded;

struct RecordingServices {
    RecordingServices() {
        recorded = Recorded{};
        fileServices.rename = [](const char* from, const char* to) {
            recorded.calls.push_back("rename to " + std::string(to));
            return systemFileServices().rename(from, to);
        };
        fileServices.changeOwner = [](int fd, uid_t owner, gid_t group) {
            recorded.calls.push_back("owner " + std::to_string(static_cast<int>(owner)) + ":" +
                                     std::to_string(group));
            if (recorded.ownerError == 0) return systemFileServices().changeOwner(fd, owner, group);
            errno = recorded.ownerError;
            return -1;
        };
        fileServices.syncFolder = [](const char* path) {
            recorded.calls.push_back("sync folder " + std::string(path));
            if (recorded.folderSyncError == 0) return systemFileServices().syncFolder(path);
            errno = recorded.folderSyncError;
            return -1;
        };
        fileServices.adviseSequential = [](int fd) {
            ++recorded.hints;
            return systemFileServices().adviseSequential(fd);
        };
    }
    ~RecordingServices() { fileServices = systemFileServices(); }
};

}  // namespace zel::test
