// Synchronet's file bases. From 3.19 each directory is an SMB base: CODE.sid
// holds a 128-byte index record per file, and CODE.shd beside it begins with
// the SMB header whose attributes mark a file base. 3.18 and earlier keep
// CODE.ixb, a 22-byte record per file, beside the CODE.dat of descriptions,
// and no sizes at all: the board looks at the files in the folder.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "bases/records.h"
#include "textio/file_services.h"

namespace zel {

namespace {

constexpr std::size_t kSmbIndexRecord = 128;
constexpr std::size_t kSmbHeaderSize = 32;
constexpr std::uint32_t kSmbFileBase = 0x0008;  // the header's attributes
constexpr std::uint32_t kSmbDeleted = 0x0010;   // an index record's attributes
constexpr std::size_t kSmbNameField = 65;       // 64 characters and their NUL

constexpr std::size_t kIxbRecord = 22;
constexpr std::size_t kDatRecord = 118;

[[noreturn]] void failBeside(const BaseSource& source, const std::string& beside,
                             std::string_view what, int error) {
    std::string shown = besideWithExtension(source.written, beside.substr(beside.size() - 4));
    failBase(FailurePoint::openListing, openErrorCode(beside, error), source.written,
             std::string(what) + " '" + shown + "' beside it: " + std::strerror(error));
}

BaseFit recogniseSmb(const BaseSource& source, std::string_view, std::int64_t) {
    if (!hasExtension(source.path, ".sid")) return BaseFit::no;
    std::string shd = besideWithExtension(source.path, ".shd");
    FileHead read = readFileHead(shd, kSmbHeaderSize);
    if (read.error != 0) failBeside(source, shd, "its header file", read.error);
    const std::string& header = read.bytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(header.data());
    if (header.size() < kSmbHeaderSize || std::memcmp(bytes, "SMB\x1a", 4) != 0 ||
        !(le16(bytes + 30) & kSmbFileBase)) {
        return BaseFit::no;  // a message base's index, or no SMB base at all
    }
    return BaseFit::marked;
}

// Removing a file rewrites the index without it, yet a record numbered 0 or
// marked deleted is no file either. The size is all 48 bits the record keeps.
inline bool isSmbFile(const unsigned char* record) {
    return le32(record + 12) != 0 && !(le16(record + 6) & kSmbDeleted);
}
inline std::int64_t smbSize(const unsigned char* record) {
    return static_cast<std::int64_t>(le32(record)) | static_cast<std::int64_t>(le16(record + 4))
                                                         << 32;
}
inline void countSmb(RunFigures& figures, const unsigned char* record) {
    figures.countRecord(isSmbFile(record), smbSize(record));
}

// The name, up to its NUL; one that fills its field is a finding.
std::string_view smbName(BaseTally& tally, std::int64_t number, const unsigned char* record,
                         bool forCheck) {
    bool ended;
    std::string_view name = cString(record + 20, kSmbNameField, ended);
    if (ended) {
        if (forCheck) checkFieldName(tally, number, name);
        return name;
    }
    if (forCheck) {
        addFinding(tally, BaseFindingKind::badName, number, "the name fills its field with no end");
    }
    return name.substr(0, kSmbNameField - 1);
}

// Record by record; the check (or a visit) also reads each name, which the
// run has no use for. Every record is of the kind.
void readSmb(const BaseSource& source, RecordStream& file, BaseTally& tally,
             const BaseFileVisit& visit) {
    const bool whole = source.forCheck || visit;
    // Kept apart from the tally, in registers: 4.9 % of the run (bench/run --only bases, paired).
    RunFigures figures;
    auto read = [&](const unsigned char* record, std::int64_t number) {
        countSmb(figures, record);
        if (!whole || !isSmbFile(record)) return;
        std::string_view name = smbName(tally, number, record, source.forCheck);
        if (visit) visit({number, name, {}, smbSize(record), false, {}});
    };
    tally.records = forEachRecord(file, kSmbIndexRecord, tally, read);
    addRunFigures(tally, figures);
}

// Every name in the first block is 8 + 3 bytes, none below a blank.
BaseFit recogniseIxb(const BaseSource& source, std::string_view head, std::int64_t) {
    if (!hasExtension(source.path, ".ixb")) return BaseFit::no;
    for (std::size_t at = 0; at + kIxbRecord <= head.size(); at += kIxbRecord) {
        for (std::size_t i = 0; i < 11; ++i) {
            if (static_cast<unsigned char>(head[at + i]) < 0x20) return BaseFit::no;
        }
    }
    return BaseFit::marked;
}

// Every record of the index is a file; its name is 8 + 3 characters padded
// with blanks and no dot. The .dat must lie beside it, and each record's
// offset into it (a multiple of its record) is checked against its length.
void readIxb(const BaseSource& source, RecordStream& file, BaseTally& tally,
             const BaseFileVisit& visit) {
    tally.sizesKnown = false;
    struct stat info;
    std::string dat = besideWithExtension(source.path, ".dat");
    if (fileServices.status(dat.c_str(), &info) != 0) failBeside(source, dat, "its data file", errno);
    const std::int64_t datSize = info.st_size;
    if (!source.forCheck && !visit) {
        tally.records = forEachRecord(file, kIxbRecord, tally,
                                      [&](const unsigned char*, std::int64_t) {});
        tally.counted = tally.records;
        return;
    }
    std::string name;
    tally.records = forEachRecord(file, kIxbRecord, tally, [&](const unsigned char* record,
                                                                 std::int64_t number) {
        const char* text = reinterpret_cast<const char*>(record);
        if (source.forCheck) checkFieldName(tally, number, {text, 11}, true);
        if (visit) unpaddedName({text, 8}, {text + 8, 3}, name);
        std::int64_t offset = le24(record + 11);
        if (source.forCheck && (offset % static_cast<std::int64_t>(kDatRecord) != 0 ||
                                offset + static_cast<std::int64_t>(kDatRecord) > datSize)) {
            addFinding(tally, BaseFindingKind::badOffset, number,
                       "its description at " + std::to_string(offset) +
                           " is no record of the .dat's " + countOf(datSize, "byte", "bytes"));
        }
        countFile(tally, visit, {number, name, {}, -1, false, {}});
    });
}

}  // namespace

extern const BaseKindRow kSynchronetSmbKind = {"synchronet-3.19", recogniseSmb, readSmb};
extern const BaseKindRow kSynchronetIxbKind = {"synchronet-3.18", recogniseIxb, readIxb};

}  // namespace zel
