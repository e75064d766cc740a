// WWIV 4.x and 5.x: NAME.dir holds 144-byte records, the first a header
// whose name reads |MARKER| and whose size field holds the number of files;
// the files are the records after it. Names are 8.3, padded ("LOWER   .ZIP").
// There is no deleted mark (a removed file's record is removed) and offline
// is not stored.
#include <cstring>

#include "bases/records.h"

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
               "the header counts " + countOf(tally.headerCount, "file", "files") + ", the base holds " +
                   std::to_string(tally.records) + "; the records count");
}

void noteNameRunsPast(BaseTally& tally, std::int64_t file) {
    addFinding(tally, BaseFindingKind::notThisKind, file,
               "no WWIV base: a name runs past its field; nothing counted");
}

// Whether the name field holds its NUL.
inline bool nameEnds(const unsigned char* record) {
    return std::memchr(record, 0, kNameField) != nullptr;
}
inline bool nameRunsPast(const unsigned char* record) { return !nameEnds(record); }

// The run's first look at a block: WWIV pads every name to 8.3, so that its
// NUL is the field's last byte. A record where it is not is looked at whole
// (nameRunsPast) with its block.
inline bool nameNotPadded(const unsigned char* record) { return record[kNameField - 1] != 0; }

inline void countWwiv(RunFigures& figures, const unsigned char* record) {
    figures.count(le32(record + 140));
}

// The records after the header, numbered from 1 as the files they are,
// for the run a block at a time (readRecords); the check (or a visit) also
// reads each name, which the run has no use for.
std::int64_t readWwivFiles(const BaseSource& source, RecordStream& file, BaseTally& tally,
                           const BaseFileVisit& visit, bool& misfit) {
    const bool whole = source.forCheck || visit;
    RunFigures figures;
    std::string name;
    auto read = [&](const unsigned char* record, std::int64_t number) {
        if (nameRunsPast(record)) {
            misfit = true;
            noteNameRunsPast(tally, number);
            return false;
        }
        countWwiv(figures, record);
        if (!whole) return true;
        bool ended;
        std::string_view padded = cString(record, kNameField, ended);
        if (source.forCheck) checkFieldName(tally, number, padded, true);
        if (!visit) return true;
        unpadDotted(padded, name);
        visit({number, name, {}, le32(record + 140), false, {}});
        return true;
    };
    // The run's block pass saves 10.7 % of it (bench/run --only bases, paired).
    std::int64_t files =
        readRecords<nameNotPadded, countWwiv>(file, kWwivRecord, tally, figures, !whole, read);
    addRunFigures(tally, figures);
    return files;
}

// The recogniser found the header at the start of the first block: its
// count is kept, and the files are read from the record after it.
void readWwiv(const BaseSource& source, RecordStream& file, BaseTally& tally,
              const BaseFileVisit& visit) {
    tally.headerCount = le32(file.buffer->bytes + file.pos + 140);
    file.pos += kWwivRecord;
    bool misfit = false;
    tally.records = readWwivFiles(source, file, tally, visit, misfit);
    if (misfit) {
        // Not a WWIV base: a record cut short is numbered as a record of
        // the file, the header record 1.
        for (BaseFinding& finding : tally.findings) {
            if (finding.kind == BaseFindingKind::cutShort) finding.record += 1;
        }
        dropFigures(tally);
        return;
    }
    checkHeaderCount(tally);
}

}  // namespace

extern const BaseKindRow kWwivKind = {"wwiv-5", recogniseWwiv, readWwiv};

}  // namespace zel
