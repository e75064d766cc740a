// Writing text lines through a buffer that goes out in large blocks.
#include <unistd.h>

#include <cerrno>

#include "textio/file_services.h"
#include "textio/textio.h"

namespace zel {

namespace {

constexpr std::size_t kWriteBlock = 64 * 1024;

}  // namespace

// Writes out everything buffered. A write that takes only part of the bytes is
// retried with the rest; one that takes none means the disk is full.
void flushWriter(TextLineWriter& writer) {
    const char* next = writer.pending.data();
    std::size_t left = writer.pending.size();
    while (left > 0) {
        ssize_t wrote = fileServices.write(writer.fd, next, left);
        if (wrote < 0 && errno == EINTR) {
            stopIfInterrupted();
            continue;
        }
        int error = wrote < 0 ? errno : ENOSPC;
        if (wrote <= 0) {
            failRun(FailurePoint::writeReport, runErrorCode(error), "write report", writer.path,
                    error);
        }
        next += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    writer.pending.clear();
}

void writeText(TextLineWriter& writer, std::string_view text) {
    // Flushing before the buffer would grow keeps its size fixed.
    if (writer.pending.size() + text.size() > kWriteBlock) flushWriter(writer);
    writer.pending.append(text);
}

void writeNumber(TextLineWriter& writer, std::int64_t value, int width) {
    writeText(writer, formatNumber(value, width));
}

void endLine(TextLineWriter& writer) { writeText(writer, "\r\n"); }

}  // namespace zel
