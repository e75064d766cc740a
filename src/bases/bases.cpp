// The kinds of file base, and how a file is found to be one: each kind's
// recogniser looks at the file's first block (and at what lies beside it),
// and the kind that fits best reads it.
#include "bases/bases.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>

#include "bases/records.h"
#include "textio/file_services.h"

namespace zel {

// Each kind's row, in the kind's own file.
extern const BaseKindRow kSynchronetSmbKind, kSynchronetIxbKind, kWwivKind, kEnigmaKind,
    kTalismanKind, kMysticKind, kRenegadeKind;
extern const BaseKindRow kMysticA49Kind;

namespace {

// The kinds marked by a header or a file beside them come first; of the
// record files without a mark, the one whose records read right.
const BaseKindRow* const kBaseKinds[] = {
    &kSynchronetSmbKind, &kSynchronetIxbKind, &kWwivKind,     &kEnigmaKind,
    &kTalismanKind,      &kMysticKind,        &kRenegadeKind,
    // After 1.12 A48's: an empty file, no mystic.dat beside it, reads as that.
    &kMysticA49Kind,
};

}  // namespace

BaseKindList baseKinds() { return {kBaseKinds, std::size(kBaseKinds)}; }

BaseSource baseSourceOf(const std::string& path, const std::string& written) {
    struct stat info;
    std::size_t hash = path.rfind('#');
    if (hash == std::string::npos || fileServices.status(path.c_str(), &info) == 0)
        return {path, written, "", false, nullptr};
    std::string database = path.substr(0, hash);
    if (fileServices.status(database.c_str(), &info) != 0)
        return {path, written, "", false, nullptr};
    return {database, written, path.substr(hash + 1), true, nullptr};
}

namespace {

std::string readHead(const BaseSource& source) {
    FileHead head = readFileHead(source.path, kBaseHeadSize);
    if (head.error != 0 && !head.opened) {
        failListingOpen(source.path, source.written, head.error);
    }
    if (head.error != 0) {
        failListingRead(source.written, head.error);
    }
    return std::move(head.bytes);
}

std::string kindNames(const BaseKindRow* const* rows, std::size_t count) {
    std::string names;
    for (std::size_t i = 0; i < count; ++i)
        names += (names.empty() ? "" : " and ") + std::string(rows[i]->name);
    return names;
}

void noteNoKnownBase(const BaseSource& source, std::string_view head, BaseTally& tally) {
    std::string text = std::memchr(head.data(), 0, head.size()) ? "binary, and no file base"
                                                                : "no file base";
    text += " the tool knows; nothing counted";
    if (hasExtension(source.path, ".dir")) {
        text += " (no 121-byte Mystic 1.12 records, nor 256-byte 1.12 A49 ones; "
                "no WWIV header; no 124-byte Renegade records)";
    }
    addFinding(tally, BaseFindingKind::unknownBinary, 0, text);
}

}  // namespace

const BaseKindRow* recogniseFileBase(const BaseSource& source, std::string_view head,
                                     std::int64_t size, BaseTally& tally) {
    BaseFit best = BaseFit::no;
    const BaseKindRow* fitting[std::size(kBaseKinds)];
    std::size_t fits = 0;
    for (const BaseKindRow* row : kBaseKinds) {
        BaseFit fit = row->recognise(source, head, size);
        if (fit == BaseFit::no || fit < best) continue;
        if (fit > best) fits = 0;
        best = fit;
        fitting[fits++] = row;
    }
    // An empty file holds no records to tell the kinds apart by, and reads
    // as 0 files whichever it is.
    if (fits == 1 || (fits > 1 && size == 0)) return fitting[0];
    if (fits == 0) {
        noteNoKnownBase(source, head, tally);
    } else {
        addFinding(tally, BaseFindingKind::twoKinds, 0,
                   "its records read as " + kindNames(fitting, fits) + " alike; nothing counted");
    }
    return nullptr;
}

bool markedBesideWhenEmpty(const std::string& path) {
    static const std::pair<const char*, const char*> kBeside[] = {
        {".sid", ".shd"}, {".ixb", ".dat"}, {".dir", ".des"}};
    struct stat info;
    for (const auto& [own, beside] : kBeside) {
        if (hasExtension(path, own))
            return fileServices.status(besideWithExtension(path, beside).c_str(), &info) == 0 &&
                   S_ISREG(info.st_mode);
    }
    return false;
}

bool looksBinary(const std::string& path, const std::string& written) {
    std::string head = readHead({path, written, "", false, nullptr});
    return std::memchr(head.data(), 0, head.size()) != nullptr;
}

namespace {

// The file's length: known from its first block where that held all of it,
// else as the open file's status gave it when it was opened.
std::int64_t lengthOf(const RecordStream& file) {
    if (file.atEnd) return static_cast<std::int64_t>(file.end);
    return file.length;
}

}  // namespace

BaseTally readFileBase(const BaseSource& source, const BaseFileVisit& visit) {
    BaseCache forTheCall;
    BaseSource cached = source;
    if (!cached.cache) cached.cache = &forTheCall;
    RecordStream file;
    // A tag names an area of a database: its first block tells the kind.
    openRecords(file, source.path, source.written, cached.cache->block,
                source.tagGiven ? kBaseHeadSize : kRecordBlock);
    BaseTally tally;
    if (file.notRegular) {
        addFinding(tally, BaseFindingKind::unknownBinary, 0,
                   std::string(file.notRegular) +
                       ", not a regular file as a file base is: not read; nothing counted");
        closeRecords(file);
        return tally;
    }
    std::string_view head(reinterpret_cast<const char*>(file.buffer->bytes),
                          std::min(file.end, kBaseHeadSize));
    const BaseKindRow* row = recogniseFileBase(cached, head, lengthOf(file), tally);
    if (row) {
        tally.kind = row->name;
        row->read(cached, file, tally, visit);
    }
    closeRecords(file);
    return tally;
}

const BaseKindRow* baseKindNamed(std::string_view name) {
    for (const BaseKindRow* row : kBaseKinds) {
        if (name == row->name) return row;
    }
    return nullptr;
}

std::string baseSummary(const BaseTally& tally) {
    auto figure = [](std::int64_t value, const char* what) {
        return std::to_string(value) + " " + what;
    };
    std::string line = std::string(*tally.kind ? tally.kind : "no known base") + ": " +
                       figure(tally.records, tally.records == 1 ? "record, " : "records, ") + figure(tally.counted, "counted, ") +
                       figure(tally.deleted, "deleted, ") + figure(tally.offline, "offline, ") +
                       figure(tally.unvalidated, "unvalidated, ") +
                       figure(tally.cutShort, "cut short");
    if (!tally.sizesKnown) line += "; the base keeps no sizes";
    return line;
}

}  // namespace zel
