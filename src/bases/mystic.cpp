// Mystic 1.10 to 1.12 A48: NAME.DIR (NAME.dir on Linux) holds a 121-byte
// record per file and no header. A record marked deleted is no file; an
// offline, unvalidated or failed one is listed to callers and counts.
// 1.12 A49's 256-byte records are bases/mystic_a49.cpp's; a file whose
// records do not read as these counts nothing.
#include "bases/records.h"

namespace zel {

namespace {

constexpr std::size_t kMysticRecord = 121;
constexpr std::size_t kNameRoom = 70;
constexpr std::size_t kUploaderRoom = 30;
constexpr unsigned kFlagsKnown = 0x3F;
constexpr unsigned kOffline = 0x01, kUnvalidated = 0x02, kDeleted = 0x04, kFailed = 0x08;

// What makes a record no Mystic 1.12 record.
constexpr ByteLimit kMysticLimits[] = {
    {0, kNameRoom, "its name's length byte runs past the field"},
    {79, kUploaderRoom, "its uploader's length byte runs past the field"},
    {110, kFlagsKnown, "its flags hold bits 1.12 never sets"},
};

const char* mysticMisfit(const unsigned char* record) {
    return firstLimitPassed(record, kMysticLimits);
}

BaseFit recogniseMystic(const BaseSource&, std::string_view head, std::int64_t size) {
    return recogniseRecords(head, size, kMysticRecord, kNameRoom, mysticMisfit);
}

void noteMisfit(BaseTally& tally, std::int64_t number, const char* why) {
    addFinding(tally, BaseFindingKind::notThisKind, number,
               std::string("no Mystic 1.12 base: ") + why + "; nothing counted");
}

inline bool isMysticFile(const unsigned char* record) { return !(record[110] & kDeleted); }

inline void countMystic(RunFigures& figures, const unsigned char* record) {
    unsigned flags = record[110];
    bool file = isMysticFile(record);
    if (file && (flags & (kUnvalidated | kFailed))) figures.unvalidated += 1;
    if (file && (flags & kOffline)) figures.offline += 1;
    figures.countRecord(file, le32(record + 71));
}

// Record by record, until one does not read as Mystic's; the check (or a
// visit) also reads each record's name, which the run has no use for.
void readMystic(const BaseSource& source, RecordStream& file, BaseTally& tally,
                const BaseFileVisit& visit) {
    // Kept apart from the tally, in registers: 10.7 % of the run (bench/run --only bases, paired).
    RunFigures figures;
    bool misfit = false;
    auto read = [&](const unsigned char* record, std::int64_t number) {
        if (misfit) return;  // the records after it are only numbered
        if (const char* why = mysticMisfit(record)) {
            misfit = true;
            noteMisfit(tally, number, why);
            return;
        }
        countMystic(figures, record);
        if ((!source.forCheck && !visit) || !isMysticFile(record)) return;
        bool fits;
        std::string_view name = pascalString(record, kNameRoom, fits);
        if (source.forCheck) checkFieldName(tally, number, name);
        if (visit) visit({number, name, {}, le32(record + 71), (record[110] & kOffline) != 0, {}});
    };
    tally.records = forEachRecord(file, kMysticRecord, tally, read);
    addRunFigures(tally, figures);
    if (misfit) dropFigures(tally);
}

}  // namespace

extern const BaseKindRow kMysticKind = {"mystic-1.12", recogniseMystic, readMystic};

}  // namespace zel
