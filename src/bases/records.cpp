// The record stream and the fields the file-base readers share.
#include "bases/records.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// Reads until the block holds `most` bytes or the file ends.
void fillRecords(RecordStream& stream, std::size_t most) {
    // `most` is a total counted from the front of the block, not an amount to add, so a call for
    // bytes already held reads nothing.
    if (stream.atEnd || stream.end >= most) return;
    BytesRead read = readFull(stream.file, stream.buffer->bytes + stream.end, most - stream.end,
                              stream.unread);
    // The failure is raised before `end` moves, so bytes of a failed read are never taken for
    // records.
    if (read.error != 0) failListingRead(stream.written, read.error);
    stream.end += read.got;
    stream.atEnd = read.atEnd;
    // A file grown past its status is read on to the end it has now.
    if (stream.unread != kUnreadUnknown)
        stream.unread = read.got <= stream.unread ? stream.unread - read.got : kUnreadUnknown;
}

}  // namespace

namespace {

// What a file that is no regular file is, for the message; Windows' C
// library knows no block devices or sockets.
const char* notRegularKind(unsigned mode) {
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISFIFO(mode)) return "a FIFO";
#ifdef S_ISBLK
    if (S_ISBLK(mode)) return "a block device";
#endif
#ifdef S_ISSOCK
    if (S_ISSOCK(mode)) return "a socket";
#endif
    return "no regular file";
}

}  // namespace

void openRecords(RecordStream& stream, const std::string& path, const std::string& written,
                 ReadBlock& block, std::size_t first) {
    int error = openToRead(stream.file, path);
    if (error != 0) failListingOpen(path, written, error);
    // Set before the first fill, which names the listing by it if the read fails.
    stream.written = written;
    makeBlock(block, kRecordBlock);
    stream.buffer = &block;
    stream.pos = stream.end = 0;
    stream.atEnd = false;
    stream.notRegular = nullptr;
    stream.unread = kUnreadUnknown;
    struct stat info;
    // The status is taken from the open file, so it describes the very file the reads will come
    // from.
    if (openFileStatus(stream.file, info) != 0) failListingRead(written, errno);
    stream.length = static_cast<std::int64_t>(info.st_size);
    if (S_ISREG(info.st_mode) && info.st_size >= 0)
        stream.unread = static_cast<std::uint64_t>(info.st_size);
    // A folder is left to the read, which fails as a listing's does.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        stream.notRegular = notRegularKind(info.st_mode);
        // With pos and end both 0, forEachBlock then makes one pass over no records and stops
        // without a refill.
        stream.atEnd = true;
        return;
    }
    fillRecords(stream, std::min(first, block.size));
}

void closeRecords(RecordStream& stream) {
    if (!isOpen(stream.file)) return;
    int error = closeRead(stream.file);
    if (error != 0) failListingClose(stream.written, error);
}

// A pipe or a slow disk may hand over less than was asked: read until the
// block is full.
void refillRecords(RecordStream& stream) {
    // These are the bytes of a record split by the block's end. With 121-byte records a full block
    // of 262144 holds 2166 whole ones (262086 bytes), so 58 bytes move to the front and the next
    // read goes in behind them.
    std::size_t kept = stream.end - stream.pos;
    unsigned char* data = stream.buffer->bytes;
    // The two ranges may overlap, which memcpy does not allow. A record pointer taken before this
    // no longer points at its record.
    std::memmove(data, data + stream.pos, kept);
    stream.pos = 0;
    stream.end = kept;
    fillRecords(stream, stream.buffer->size);
}

void failBase(FailurePoint point, int code, const std::string& written, const std::string& reason) {
    const char* action = point == FailurePoint::openListing ? "open" : "read";
    throw RunError{code, point,
                   std::string("cannot ") + action + " listing '" + written + "': " + reason};
}

void noteCutShort(BaseTally& tally, std::int64_t number, std::size_t got, std::size_t size) {
    // Counted apart from the finding, whose text is kept only for the first few.
    tally.cutShort += 1;
    addFinding(tally, BaseFindingKind::cutShort, number,
               "record cut short: " + std::to_string(got) + " of its " + std::to_string(size) +
                   " bytes; left out");
}

namespace {

std::string_view withoutTrailingBlanks(std::string_view text) {
    // Only spaces are padding here; a text of nothing else gives an empty view.
    std::size_t end = text.find_last_not_of(' ');
    return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

}  // namespace

std::string_view unpaddedName(std::string_view name, std::string_view extension,
                              std::string& into) {
    // `into` is overwritten before the extension is read, so the extension must not be a view of
    // it. The view returned lasts only until `into` next changes.
    into.assign(withoutTrailingBlanks(name));
    std::string_view ext = withoutTrailingBlanks(extension);
    if (!ext.empty()) {
        into += '.';
        into += ext;
    }
    return into;
}

std::string_view unpadDotted(std::string_view padded, std::string& into) {
    // The first dot splits the name: "LOWER   .ZIP" has it at 8, which gives "LOWER" and "ZIP",
    // joined as "LOWER.ZIP".
    std::size_t dot = padded.find('.');
    if (dot == std::string_view::npos) return unpaddedName(padded, {}, into);
    return unpaddedName(padded.substr(0, dot), padded.substr(dot + 1), into);
}

bool isNameText(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name) {
        // Where char is signed, a byte from 0x80 up would be negative and fall below 0x20, and
        // accented names would be refused.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    return true;
}

BaseFit recogniseRecords(std::string_view head, std::int64_t size, std::size_t recordSize,
                         std::size_t room, const char* (*misfit)(const unsigned char* record)) {
    if (size == 0) return BaseFit::whole;  // no records: any record file's layout fits
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    bool named = false;
    // A record that runs past the end of the head is not judged; a head shorter than one record
    // names nothing and is refused below.
    for (std::size_t at = 0; at + recordSize <= head.size(); at += recordSize) {
        // The name's length byte is left to misfit, since `fits` is not looked at afterwards.
        if (misfit(bytes + at)) return BaseFit::no;
        bool fits;
        std::string_view name = pascalString(bytes + at, room, fits);
        if (!name.empty() && !isNameText(name)) return BaseFit::no;
        named = named || !name.empty();
    }
    // A block of zero bytes passes upper limits on its bytes, so one name at least is asked for.
    if (!named) return BaseFit::no;
    // With 121-byte records, 242 bytes are whole; 250 leave 8 over and are only weak.
    return size % static_cast<std::int64_t>(recordSize) == 0 ? BaseFit::whole : BaseFit::weak;
}

bool keepsFinding(BaseTally& tally, BaseFindingKind kind) {
    std::int64_t& count = tally.findingCounts[static_cast<std::size_t>(kind)];
    count += 1;
    // The count goes on past the limit, so it tells how many there were even where the texts stop.
    return count <= static_cast<std::int64_t>(kBaseFindingsKept);
}

void addFinding(BaseTally& tally, BaseFindingKind kind, std::int64_t record, std::string text) {
    if (keepsFinding(tally, kind)) tally.findings.push_back({kind, record, std::move(text)});
}

std::string shownName(std::string_view name) {
    std::string shown = "'";
    for (char c : name) {
        unsigned char byte = static_cast<unsigned char>(c);
        shown += byte < 0x20 || byte == 0x7F ? '?' : c;
    }
    return shown + "'";
}

void noteName(BaseTally& tally, std::int64_t record, std::string_view name, bool padded) {
    // Asked before the text is built, so that a name past the limit costs only its count.
    if (!keepsFinding(tally, BaseFindingKind::badName)) return;
    // With an empty set of characters any byte ends the search, so an unpadded name is empty only
    // at length 0, while a padded "   .   " is empty too.
    bool empty = name.find_first_not_of(padded ? " ." : "") == std::string_view::npos;
    tally.findings.push_back({BaseFindingKind::badName, record,
                              empty ? "the name is empty"
                                    : "the name " + shownName(name) + " is not text"});
}

void dropFigures(BaseTally& tally) {
    // To be called after addRunFigures, which would otherwise add the figures back. The number of
    // records and the findings stay, so the reason can still be told.
    tally.counted = tally.bytes = tally.deleted = tally.offline = tally.unvalidated = 0;
    tally.cutShort = 0;
}

std::string_view nameAfterSeparators(std::string_view path) {
    // Both separators count on every system; a path that ends in one gives an empty name.
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string besideWithExtension(const std::string& path, std::string_view extension) {
    std::string_view name = nameAfterSeparators(path);
    // Searched in the name alone, so that a dot in a folder's name is not taken for the
    // extension's.
    std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) dot = name.size();
    std::size_t stem = path.size() - name.size() + dot;
    // False where nothing follows the dot or there is none, and the extension is then added as
    // given. "CODE.SID" has its stem at 4 and no small letter after the dot, so ".shd" becomes
    // ".SHD"; one small letter, as in "CODE.Sid", keeps it ".shd".
    bool capitals = stem + 1 < path.size();
    for (std::size_t i = stem + 1; i < path.size(); ++i) {
        if (path[i] >= 'a' && path[i] <= 'z') capitals = false;
    }
    std::string beside = path.substr(0, stem);
    for (char c : extension) {
        beside += capitals && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return beside;
}

bool hasExtension(std::string_view path, std::string_view extension) {
    // A name of more than the extension: a byte before it, and no "/" or "\\".
    if (path.size() <= extension.size()) return false;
    // The length check above keeps this index from wrapping below 0.
    char before = path[path.size() - extension.size() - 1];
    if (before == '/' || before == '\\') return false;
    return nameEndsWith(path, extension);
}

}  // namespace zel
