// What the file-base readers share: a stream of fixed-size records read in
// blocks through the file services, the fields of a packed little-endian
// record, and the figures and findings every kind keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tally/file_base.h"
#include "textio/run_error.h"

namespace zel {

// A base file read in blocks of whole records where it can; nothing of it is
// kept past the block.
struct RecordStream {
    int fd = -1;
    std::string written;  // for messages: the path as the configuration writes it
    std::vector<unsigned char> buffer;
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    ~RecordStream();  // closes a file a failed read or an interrupt left open
};

constexpr std::size_t kRecordBlock = 64 * 1024;

// Opens `path` for reading; a file that cannot be opened fails the run at
// the listing-open point, named as `written`.
void openRecords(RecordStream& stream, const std::string& path, const std::string& written);
void closeRecords(RecordStream& stream);

// The next record of `size` bytes, or nullptr at the end. `leftOver` is what
// the file held past its last whole record (a record cut short), else 0. A
// read that fails fails the run at the listing-read point.
const unsigned char* nextRecord(RecordStream& stream, std::size_t size, std::size_t& leftOver);

// Reads up to `most` bytes from the start of a file into `into`. The error is
// 0, or the system's reason the file could not be opened (`opened` false)
// or read.
struct HeadRead {
    int error = 0;
    bool opened = false;
};
HeadRead readFileHead(const std::string& path, std::size_t most, std::string& into);

// Fails the run for a base that cannot be opened (openListing) or read
// (readListing): "cannot open listing 'WRITTEN': REASON", the reason in the
// board's or the library's own words.
[[noreturn]] void failBase(FailurePoint point, int code, const std::string& written,
                           const std::string& reason);

void noteCutShort(BaseTally& tally, std::int64_t number, std::size_t got, std::size_t size);

// Reads every record of the file at the source's path with read(record,
// number), numbers from 1; a record cut short at the end is left out, and
// counted and found as one. Returns the number of whole records.
template <typename Read>
std::int64_t forEachRecord(const BaseSource& source, std::size_t size, BaseTally& tally,
                           Read read) {
    RecordStream stream;
    openRecords(stream, source.path, source.written);
    std::int64_t number = 0;
    std::size_t leftOver = 0;
    while (const unsigned char* record = nextRecord(stream, size, leftOver)) read(record, ++number);
    closeRecords(stream);
    if (leftOver > 0) noteCutShort(tally, number + 1, leftOver, size);
    return number;
}

inline std::uint32_t le16(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
inline std::uint32_t le24(const unsigned char* at) {
    return le16(at) | static_cast<std::uint32_t>(at[2]) << 16;
}
inline std::uint32_t le32(const unsigned char* at) {
    return le24(at) | static_cast<std::uint32_t>(at[3]) << 24;
}

// A Pascal string of `room` characters (the field takes room + 1 bytes): by
// its length byte, the bytes past the length ignored. nullopt-like: `fits`
// is false where the length byte runs past the field.
std::string_view pascalString(const unsigned char* field, std::size_t room, bool& fits);
// A NUL-terminated text in a field of `room` bytes; `ended` is false where
// no NUL ends it within the field (the whole field is then the text).
std::string_view cString(const unsigned char* field, std::size_t room, bool& ended);

// An 8.3 name as DOS boards pad it ("NOEXT   .   ", "A       B  ") without
// its padding ("NOEXT", "A.B"), into `into`.
std::string_view unpaddedName(std::string_view name, std::string_view extension,
                              std::string& into);

// A name callers can be shown: not empty, no control characters.
bool isNameText(std::string_view name);
// Whether a file's first block reads as records of a kind that has no mark
// of its own: every whole record in it in range (misfit gives nullptr), no
// name holding control characters, and at least one name. Each record's
// name is a Pascal string at its start, of `room` characters.
BaseFit recogniseRecords(std::string_view head, std::int64_t size, std::size_t recordSize,
                         std::size_t room, const char* (*misfit)(const unsigned char* record));

// The findings: each kind counted, the first kBaseFindingsKept of it kept.
bool keepsFinding(BaseTally& tally, BaseFindingKind kind);  // counts it; whether to keep it
void addFinding(BaseTally& tally, BaseFindingKind kind, std::int64_t record, std::string text);
// A counted record's name that is empty or not text.
void checkName(BaseTally& tally, std::int64_t record, std::string_view name);
// A name as a finding shows it: control characters as '?', quoted.
std::string shownName(std::string_view name);

// Counts one file callers are offered and hands it on.
void countFile(BaseTally& tally, const BaseFileVisit& visit, const BaseFile& file);

// Figures counted while the records read as their kind, dropped when one
// does not: a base not of its kind counts nothing.
void dropFigures(BaseTally& tally);

// The name after a path's last "/" or "\", and the folder before it.
std::string_view lastName(std::string_view path);
// The file beside `path` of the same name and another extension (".shd" for
// "CODE.sid"), in capitals where the path's own extension is ("CODE.SHD").
std::string besideWithExtension(const std::string& path, std::string_view extension);
// Whether the last name ends in `extension` (".sid"), without regard to case.
bool hasExtension(std::string_view path, std::string_view extension);

// Each reader file's rows, gathered into kBaseKinds.
extern const BaseKindRow kSynchronetSmbKind;
extern const BaseKindRow kSynchronetIxbKind;
extern const BaseKindRow kMysticKind;
extern const BaseKindRow kWwivKind;
extern const BaseKindRow kRenegadeKind;
extern const BaseKindRow kEnigmaKind;
extern const BaseKindRow kTalismanKind;

}  // namespace zel
