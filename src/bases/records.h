// What the file-base readers share: a stream of fixed-size records read in
// blocks through the file services, the fields of a packed little-endian
// record, and the figures and findings every kind keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bases/bases.h"
#include "textio/byte_sums.h"
#include "textio/record_fields.h"
#include "textio/run_error.h"

namespace zel {

// A base file read in blocks of whole records where it can; nothing of it is
// kept past the block.
struct RecordStream {
    ReadFile file;        // closed when it goes, where a failed read or an interrupt left it open
    std::string written;  // for messages: the path as the configuration writes it
    ReadBlock* buffer = nullptr;  // the run's block (BaseCache), kept for the next base
    std::size_t pos = 0;
    std::size_t end = 0;
    bool atEnd = false;
    // What the open file is, by its status: a base is a regular file, and
    // anything else (a FIFO, a device) is not read at all: /dev/zero would
    // never end. `notRegular` names what it is then ("a character device").
    const char* notRegular = nullptr;
    std::int64_t length = 0;  // the file's length, as its status at the open gave it
    // What the status says is left to read: the read that finds the end of a
    // regular file is not made where the one before brought in just that.
    std::uint64_t unread = kUnreadUnknown;
};

// Read in blocks as large as the read floor's: a base is read at the speed
// its bytes are.
constexpr std::size_t kRecordBlock = 256 * 1024;

// Opens `path` for reading and reads its first block into `block` (made
// kRecordBlock long the first time), or only its first `first` bytes where
// those are all it is likely to need (a database, which SQLite reads
// itself); a file that cannot be opened fails the run at the listing-open
// point, named as `written`. A file that is not a regular one is left unread
// (`notRegular` says what it is), its stream at its end.
void openRecords(RecordStream& stream, const std::string& path, const std::string& written,
                 ReadBlock& block, std::size_t first = kRecordBlock);
void closeRecords(RecordStream& stream);

// Moves the bytes not yet taken to the front and reads until the block is
// full or the file ends. A read that fails fails the run at the
// listing-read point.
void refillRecords(RecordStream& stream);

void noteCutShort(BaseTally& tally, std::int64_t number, std::size_t got, std::size_t size);

// Fails the run for a base that cannot be opened (openListing) or read
// (readListing): "cannot open listing 'WRITTEN': REASON", the reason in the
// board's or the library's own words.
[[noreturn]] void failBase(FailurePoint point, int code, const std::string& written,
                           const std::string& reason);

// Reads every record of the stream, from where it is, a block at a time with
// read(records, count, first): the block's whole records and the number of
// the first, numbers from 1. A record cut short at the end is left out, and
// counted and found as one. Returns the number of whole records.
template <typename Read>
std::int64_t forEachBlock(RecordStream& stream, std::size_t size, BaseTally& tally, Read read) {
    std::int64_t number = 0;
    for (;;) {
        std::size_t whole = (stream.end - stream.pos) / size;
        read(stream.buffer->bytes + stream.pos, whole, number + 1);
        number += static_cast<std::int64_t>(whole);
        stream.pos += whole * size;
        if (stream.atEnd) break;
        refillRecords(stream);
    }
    if (stream.end > stream.pos) noteCutShort(tally, number + 1, stream.end - stream.pos, size);
    return number;
}

// The same, record by record with read(record, number).
template <typename Read>
std::int64_t forEachRecord(RecordStream& stream, std::size_t size, BaseTally& tally, Read read) {
    return forEachBlock(stream, size, tally,
                        [&](const unsigned char* record, std::size_t count, std::int64_t first) {
                            for (std::size_t i = 0; i < count; ++i, record += size)
                                read(record, first + i);
                        });
}

// An 8.3 name as DOS boards pad it ("NOEXT   .   ", "A       B  ") without
// its padding ("NOEXT", "A.B"), into `into`.
std::string_view unpaddedName(std::string_view name, std::string_view extension,
                              std::string& into);

// The same for one with its dot ("LOWER   .ZIP").
std::string_view unpadDotted(std::string_view padded, std::string& into);

// A name callers can be shown: not empty, no control characters (below 0x20,
// or DEL): bytes from 0x80 up are code page 437's letters and lines.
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
// A counted record's name that is empty or not text (padded 8.3, where
// `padded`), where `text` says it is not.
void noteName(BaseTally& tally, std::int64_t record, std::string_view name, bool padded);
inline void checkName(BaseTally& tally, std::int64_t record, std::string_view name) {
    if (!isNameText(name)) noteName(tally, record, name, false);
}
// The same for a name in a record's field, padded 8.3 where `padded`: a
// name of blanks and a dot alone starts with one of them.
inline void checkFieldName(BaseTally& tally, std::int64_t record, std::string_view name,
                           bool padded = false) {
    bool blank = padded && !name.empty() && (name[0] == ' ' || name[0] == '.');
    if (blank || !isNameText(name)) noteName(tally, record, name, padded);
}
// A name as a finding shows it: control characters as '?', quoted.
std::string shownName(std::string_view name);

// Counts one file callers are offered and hands it on.
inline void countFile(BaseTally& tally, const BaseFileVisit& visit, const BaseFile& file) {
    tally.counted += 1;
    if (file.size > 0 && addBytes(tally.bytes, file.size)) tally.bytesSaturated = true;
    if (file.offline) tally.offline += 1;
    if (visit) visit(file);
}

// The run's figures of a base, kept apart from its tally while the records
// are read: a record's bytes may be any memory to the compiler, so the
// tally's fields would be stored back for every record, where these stay in
// registers (Synchronet 3.19: 4.9 %, Mystic: 10.7 % of the run; bench/run --only bases, paired);
// and a block's, which readRecords adds only where no record is odd.
// addRunFigures adds them in at the end.
struct RunFigures {
    std::int64_t counted = 0, deleted = 0, offline = 0, unvalidated = 0, bytes = 0;
    bool saturated = false;
    void count(std::int64_t size) {  // one more file of `size` bytes (0 or more)
        counted += 1;
        if (addBytes(bytes, size)) saturated = true;
    }
    // One more record: a file of `size` bytes, or one that is none (deleted).
    void countRecord(bool file, std::int64_t size) {
        if (file) {
            count(size);
        } else {
            deleted += 1;
        }
    }
    // A block's figures. The sizes are never below 0, so that the bytes
    // saturate where the same sizes added one by one would.
    void add(const RunFigures& block) {
        counted += block.counted;
        deleted += block.deleted;
        offline += block.offline;
        unvalidated += block.unvalidated;
        if (addBytes(bytes, block.bytes) || block.saturated) saturated = true;
    }
};
// Inline, so that the figures' address never leaves the reader: were it to,
// the compiler would keep them in memory after all.
inline void addRunFigures(BaseTally& tally, const RunFigures& figures) {
    tally.counted += figures.counted;
    tally.deleted += figures.deleted;
    tally.offline += figures.offline;
    tally.unvalidated += figures.unvalidated;
    if (addBytes(tally.bytes, figures.bytes) || figures.saturated) tally.bytesSaturated = true;
}

// A byte of a record that stays within a limit in every record the board
// writes: a Pascal string's length byte, flags with bits it never sets.
struct ByteLimit {
    std::size_t at;
    unsigned most;
    const char* why;  // what a record past it is found to be
};

// The first limit of `limits` a record passes: its why; nullptr where none.
template <std::size_t N>
const char* firstLimitPassed(const unsigned char* record, const ByteLimit (&limits)[N]) {
    for (const ByteLimit& limit : limits) {
        if (record[limit.at] > limit.most) return limit.why;
    }
    return nullptr;
}

// Reads every record of the stream, from where it is (see forEachBlock),
// with read(record, number) until read gives false: the base is found not of
// its kind, and the records after that one are only numbered. For the run
// (`runOnly`) a block is first counted in one pass with no branch for a
// record, count(figures, record) for each and odd(record) ORed over them;
// only a block with an odd record in it goes on to read, which counts each
// record by the same count and tells what is odd.
template <bool (*odd)(const unsigned char*), void (*count)(RunFigures&, const unsigned char*),
          typename Read>
std::int64_t readRecords(RecordStream& stream, std::size_t size, BaseTally& tally,
                         RunFigures& figures, bool runOnly, Read read) {
    bool ofTheKind = true;
    auto readBlock = [&](const unsigned char* records, std::size_t n, std::int64_t first) {
        if (!ofTheKind) return;
        if (runOnly) {
            RunFigures block;  // in registers: added only where no record is odd
            bool anyOdd = false;
            const unsigned char* record = records;
            for (std::size_t i = 0; i < n; ++i, record += size) {
                anyOdd |= odd(record);
                count(block, record);
            }
            if (!anyOdd) {
                figures.add(block);
                return;
            }
        }
        for (std::size_t i = 0; i < n && ofTheKind; ++i)
            ofTheKind = read(records + i * size, first + i);
    };
    return forEachBlock(stream, size, tally, readBlock);
}

// Figures counted while the records read as their kind, dropped when one
// does not: a base not of its kind counts nothing.
void dropFigures(BaseTally& tally);

// "1 file", "2 files": a number and its noun, singular for one.
inline std::string countOf(std::int64_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The name after a path's last "/" or "\".
std::string_view nameAfterSeparators(std::string_view path);
// The file beside `path` of the same name and another extension (".shd" for
// "CODE.sid"), in capitals where the path's own extension is ("CODE.SHD").
std::string besideWithExtension(const std::string& path, std::string_view extension);
// Whether the last name ends in `extension` (".sid"), without regard to case.
bool hasExtension(std::string_view path, std::string_view extension);

}  // namespace zel
