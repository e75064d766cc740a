// WWIV 4.x and 5.x: NAME.dir holds 144-byte records, the first a header
// whose name reads |MARKER| and whose size field holds the number of files;
// the files are the records after it. Names are 8.3, padded ("LOWER   .ZIP").
// There is no deleted mark (a removed file's record is removed) and offline
// is not stored.
#include <cstring>

#include "tally/base_records.h"

namespace zel {

namespace {

constexpr std::size_t kWwivRecord = 144;
constexpr std::size_t kNameField = 13;
constexpr char kMarker[] = "|MARKER|";

bool isWwivHeader(const unsigned char* record) {
    return std::memcmp(record, kMarker, sizeof kMarker) == 0;  // its NUL too
}

BaseFit recogniseWwiv(const BaseSource&, std::string_view head, std::int64_t) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(head.data());
    if (head.size() < kWwivRecord || !isWwivHeader(bytes)) return BaseFit::no;
    for (std::size_t at = kWwivRecord; at + kWwivRecord <= head.size(); at += kWwivRecord) {
        if (!std::memchr(bytes + at, 0, kNameField)) return BaseFit::no;
    }
    return BaseFit::marked;
}

void checkHeaderCount(BaseTally& tally) {
    if (tally.headerCount < 0 || tally.headerCount == tally.records) return;
    addFinding(tally, BaseFindingKind::headerCount, 0,
               "the header counts " + std::to_string(tally.headerCount) + " files, the base holds " +
                   std::to_string(tally.records) + "; the records count");
}

// The first record: the header, its count kept; false where it is none.
bool readHeader(BaseTally& tally, const unsigned char* record) {
    if (isWwivHeader(record)) {
        tally.headerCount = le32(record + 140);
        return true;
    }
    addFinding(tally, BaseFindingKind::notThisKind, 0,
               "no WWIV base: the first record is no |MARKER| header; nothing counted");
    return false;
}

void noteNameRunsPast(BaseTally& tally, std::int64_t file) {
    addFinding(tally, BaseFindingKind::notThisKind, file,
               "no WWIV base: a name runs past its field; nothing counted");
}

// Whether the name field holds its NUL: two words, the second from byte 5,
// cover its 13 bytes.
bool nameEnds(const unsigned char* record) {
    std::uint64_t first, last;
    std::memcpy(&first, record, 8);
    std::memcpy(&last, record + kNameField - 8, 8);
    auto holdsNul = [](std::uint64_t word) {
        return ((word - kEachByte) & ~word & kEachByte * 0x80) != 0;
    };
    return holdsNul(first) || holdsNul(last);
}

// The records after the header. The figures are kept in RunFigures while
// they are read, so that they stay in registers; the check (or a visit) also
// reads each name, which the run has no use for.
std::int64_t readWwivRecords(const BaseSource& source, RecordStream& file, BaseTally& tally,
                             const BaseFileVisit& visit, bool& misfit) {
    const bool whole = source.forCheck || visit;
    RunFigures figures;
    std::string name;
    std::int64_t read = forEachRecord(file, kWwivRecord, tally, [&](const unsigned char* record,
                                                                      std::int64_t number) {
        if (misfit) return;
        if (number == 1) {
            misfit = !readHeader(tally, record);
            return;
        }
        const std::int64_t fileNumber = number - 1;  // the header is record 0
        if (!nameEnds(record)) {
            misfit = true;
            noteNameRunsPast(tally, fileNumber);
            return;
        }
        figures.count(le32(record + 140));
        if (!whole) return;
        bool ended;
        std::string_view padded = cString(record, kNameField, ended);
        if (source.forCheck) checkFieldName(tally, fileNumber, padded, true);
        if (!visit) return;
        unpadDotted(padded, name);
        visit({fileNumber, name, {}, le32(record + 140), false, {}});
    });
    addRunFigures(tally, figures);
    return read;
}

void readWwiv(const BaseSource& source, RecordStream& file, BaseTally& tally,
              const BaseFileVisit& visit) {
    bool misfit = false;
    std::int64_t read = readWwivRecords(source, file, tally, visit, misfit);
    tally.records = read > 0 ? read - 1 : 0;
    if (misfit) {
        dropFigures(tally);
        return;
    }
    // A record cut short was numbered from the header: number it as a file.
    for (BaseFinding& finding : tally.findings) {
        if (finding.kind == BaseFindingKind::cutShort) finding.record -= 1;
    }
    checkHeaderCount(tally);
}

}  // namespace

const BaseKindRow kWwivKind = {"wwiv-5", recogniseWwiv, readWwiv};

}  // namespace zel
