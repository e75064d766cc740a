// Reading a file through the file services, into page-aligned blocks.
#include "textio/file_read.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "textio/file_services.h"
#include "textio/interrupt.h"

namespace zel {

namespace {

constexpr std::size_t kPageSize = 4096;

std::size_t wholePages(std::size_t size) {
    return std::max<std::size_t>(1, (size + kPageSize - 1) / kPageSize) * kPageSize;
}

// A whole file is read 64 KiB at a time.
constexpr std::size_t kWholeFileRead = 64 * 1024;

// A file's head of at most this many bytes is read without a block.
constexpr std::size_t kSmallHead = 512;

}  // namespace

ReadBlock::ReadBlock(std::size_t wanted) { makeBlock(*this, wanted); }

ReadBlock::~ReadBlock() {
    if (bytes) ::operator delete (bytes, std::align_val_t{kPageSize});
}

void makeBlock(ReadBlock& block, std::size_t size) {
    if (block.bytes) return;
    block.size = wholePages(size);
    block.bytes = static_cast<unsigned char*>(
        ::operator new (block.size, std::align_val_t{kPageSize}));
}

ReadFile::~ReadFile() { closeQuietly(*this); }

int openToRead(ReadFile& file, const std::string& path) {
    int fd = retryWhileInterrupted([&] { return fileServices.open(path.c_str(), O_RDONLY); });
    if (fd < 0) return errno;
    file.fd = fd;
    return 0;
}

BytesRead readSome(ReadFile& file, void* into, std::size_t size) {
    ssize_t got = retryWhileInterrupted([&] { return fileServices.read(file.fd, into, size); });
    if (got < 0) return {0, errno, false};
    return {static_cast<std::size_t>(got), 0, got == 0};
}

BytesRead readFull(ReadFile& file, void* into, std::size_t size, std::uint64_t unread) {
    BytesRead total;
    unsigned char* at = static_cast<unsigned char*>(into);
    while (total.got < size) {
        std::size_t asked = size - total.got;
        BytesRead read = readSome(file, at + total.got, asked);
        total.got += read.got;
        total.error = read.error;
        total.atEnd = read.atEnd || (read.got < asked && total.got == unread);
        if (read.error != 0 || total.atEnd) break;
    }
    return total;
}

int closeRead(ReadFile& file) {
    int fd = file.fd;
    file.fd = -1;
    return fileServices.close(fd) != 0 && errno != EINTR ? errno : 0;
}

void closeQuietly(ReadFile& file) {
    if (file.fd >= 0) fileServices.close(file.fd);
    file.fd = -1;
}

int openFileStatus(const ReadFile& file, struct stat& info) {
    return fileServices.descriptorStatus(file.fd, &info);
}

void adviseSequential(ReadFile& file) { fileServices.adviseSequential(file.fd); }

FileHead readFileHead(const std::string& path, std::size_t most) {
    FileHead head;
    ReadFile file;
    head.error = openToRead(file, path);
    if (head.error != 0) return head;
    head.opened = true;
    BytesRead read;
    if (most <= kSmallHead) {
        // A header of a few bytes (Synchronet's .shd, a database's first
        // line) is read onto the stack: a page-aligned block pays for its
        // making only in a large read, and a board of 2,000 bases makes one
        // for each.
        char small[kSmallHead];
        read = readFull(file, small, most);
        head.bytes.assign(small, read.got);
    } else {
        ReadBlock block(most);
        read = readFull(file, block.bytes, most);
        head.bytes.assign(textOf(block), read.got);
    }
    head.error = read.error;
    closeQuietly(file);  // read only: a failed close loses nothing
    return head;
}

WholeFile readWholeFile(const std::string& path, std::size_t limit) {
    WholeFile whole;
    ReadFile file;
    whole.error = openToRead(file, path);
    if (whole.error != 0) {
        whole.notOpened = true;
        return whole;
    }
    struct stat info;
    if (openFileStatus(file, info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::uint64_t>(info.st_size) <= limit) {
        // As much as the status says, read straight into the text: no block
        // between, and no page of it touched twice. A file grown since is
        // read on below, to its end.
        std::size_t expected = static_cast<std::size_t>(info.st_size);
        whole.bytes.resize(expected);
        BytesRead read = readFull(file, whole.bytes.data(), expected);
        whole.bytes.resize(read.got);
        whole.error = read.error;
        if (read.error != 0 || read.atEnd) {
            closeQuietly(file);
            return whole;
        }
    }
    ReadBlock block(kWholeFileRead);
    for (;;) {
        BytesRead read = readSome(file, block.bytes, kWholeFileRead);
        whole.error = read.error;
        if (read.error != 0 || read.atEnd) break;
        if (whole.bytes.size() + read.got > limit) {
            whole.tooLarge = true;
            break;
        }
        whole.bytes.append(textOf(block), read.got);
    }
    closeQuietly(file);  // read only: nothing a failed close could lose
    return whole;
}

}  // namespace zel
