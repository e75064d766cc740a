// The report file: written into a temporary file beside it and put in its
// place only when the whole run succeeded, so callers never see half a
// bulletin. A report path that is not a regular file (a FIFO, /dev/stdout) is
// written directly. Lines end in CR LF.
#pragma once

#include <string>
#include <string_view>

#include "textio/byte_buffer.h"

namespace zel {

struct ReportFile {
    int fd = -1;
    std::string path;      // the report path as given
    std::string target;    // the file it replaces (symlinks followed)
    std::string tempPath;  // empty when written directly
    ByteBuffer pending;    // bytes not yet written
    bool committed = false;

    ReportFile() = default;
    ~ReportFile();  // an uncommitted temporary file is removed
    ReportFile(const ReportFile&) = delete;
    ReportFile& operator=(const ReportFile&) = delete;
};

// `sourcePath`, when given, is the configuration the report is made from: a
// report path that names the same file is a run error, and nothing is written.
void createReport(ReportFile& report, const std::string& path, const std::string& sourcePath = {});
void writeText(ReportFile& report, std::string_view text);
void endLine(ReportFile& report);
// Writes out what is buffered, closes, and puts the new report in place.
void commitReport(ReportFile& report);
// Drops the unfinished report; an earlier report stays as it was.
void discardReport(ReportFile& report);

}  // namespace zel
