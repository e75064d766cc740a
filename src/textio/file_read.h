// Reading a file: the one way the tool reads the bytes of a file, whether a
// listing line by line, a file base's records block by block, a file's
// first bytes or a whole file. Every read goes through the file services
// and into a page-aligned block; a call that a signal breaks off is made
// again (retryWhileInterrupted), and the results come back as records that
// carry the system's reason, for each caller to fail the run its own way.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace zel {

// A block files are read into: whole pages, page-aligned, since the kernel
// copies into an aligned block fastest (the 16 bytes by which malloc's miss
// a page cost its copy some 13 %). Empty until made.
struct ReadBlock {
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    ReadBlock() = default;
    explicit ReadBlock(std::size_t size);  // made at once, rounded up to whole pages
    ReadBlock(const ReadBlock&) = delete;
    ReadBlock& operator=(const ReadBlock&) = delete;
    ~ReadBlock();
};

// Makes the block `size` bytes long (whole pages) where it is not made yet.
void makeBlock(ReadBlock& block, std::size_t size);

inline char* textOf(const ReadBlock& block) { return reinterpret_cast<char*>(block.bytes); }

// A file open for reading; closed, without a failure of its own, when it
// goes (a failed read or an interrupt left it open).
struct ReadFile {
    int fd = -1;
    ReadFile() = default;
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;
    ~ReadFile();
};

inline bool isOpen(const ReadFile& file) { return file.fd >= 0; }

// Opens `path` for reading: 0, or the system's reason it cannot be (the
// file left as it was).
int openToRead(ReadFile& file, const std::string& path);

// What reads gave: bytes, and the system's reason where a read failed (0
// where none did); `atEnd` where a read found the end of the file.
struct BytesRead {
    std::size_t got = 0;
    int error = 0;
    bool atEnd = false;
};

// One read of up to `size` bytes: a pipe or a slow disk may give fewer.
BytesRead readSome(ReadFile& file, void* into, std::size_t size);

// What a file holds past where it is read, where its status does not say:
// a FIFO, a device, or a regular file that grew after it.
constexpr std::uint64_t kUnreadUnknown = UINT64_MAX;

// Reads until `size` bytes are in, the file ends or a read fails. `unread`
// is what the regular file's status says it holds past where it is read:
// a read that gives fewer bytes than it asked and brings in exactly those is
// at the end, and the read that would give 0 to say so is not made (a file
// grown since gives more, one shrunk fewer, and is read on to its end).
BytesRead readFull(ReadFile& file, void* into, std::size_t size,
                   std::uint64_t unread = kUnreadUnknown);

// Closes the file: 0, or the system's reason the close failed (a close
// broken off by a signal has closed it). A file not open is closed all the
// same, and the system says why not.
int closeRead(ReadFile& file);

// Closes the file, if open, where a failure is of no account or on its way.
void closeQuietly(ReadFile& file);

// The open file's status (fstat): 0, or -1 and errno.
int openFileStatus(const ReadFile& file, struct stat& info);

// Tells the system the file will be read straight through; a hint only.
void adviseSequential(ReadFile& file);

// Up to `most` bytes from the start of a file. The error is 0, or the
// system's reason the file could not be opened (`opened` false) or read (the
// bytes read before it kept). Closed quietly: read only, a failed close
// loses nothing.
struct FileHead {
    std::string bytes;
    int error = 0;
    bool opened = false;
};
FileHead readFileHead(const std::string& path, std::size_t most);

// A whole file, in room reserved for it at once (a list of thousands of
// areas grown block by block would be moved, and its pages touched, again
// and again). The error is 0 where it was read, or the system's reason it
// could not be opened (`notOpened`) or read. A file of more than `limit`
// bytes is read only as far as the last 64 KiB read that stays within it,
// and is `tooLarge`; its error is 0.
struct WholeFile {
    std::string bytes;
    int error = 0;
    bool notOpened = false;
    bool tooLarge = false;
};
WholeFile readWholeFile(const std::string& path, std::size_t limit);

}  // namespace zel
