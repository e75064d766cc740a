// Renegade 1.20: NAME.DIR holds a 124-byte record per file and no header.
// Every record is a file; its flags mark one not yet validated or kept
// offline. The size is a signed 32-bit number.
#include "bases/records.h"

namespace zel {

namespace {

constexpr std::size_t kRenegadeRecord = 124;
constexpr std::size_t kNameRoom = 12, kDescriptionRoom = 50, kOwnerRoom = 36;
constexpr unsigned kFlagsKnown = 0x0F;
constexpr unsigned kNotValidated = 0x01, kOffline = 0x02;

constexpr ByteLimit kRenegadeLimits[] = {
    {0, kNameRoom, "a name's length byte runs past the field"},
    {13, kDescriptionRoom, "a description's length byte runs past the field"},
    {76, kOwnerRoom, "an owner's length byte runs past the field"},
    {123, kFlagsKnown, "flags hold bits 1.20 never sets"},
};

const char* renegadeMisfit(const unsigned char* record) {
    return firstLimitPassed(record, kRenegadeLimits);
}
inline bool isRenegadeMisfit(const unsigned char* record) {
    return renegadeMisfit(record) != nullptr;
}

BaseFit recogniseRenegade(const BaseSource&, std::string_view head, std::int64_t size) {
    return recogniseRecords(head, size, kRenegadeRecord, kNameRoom, renegadeMisfit);
}

void noteMisfit(BaseTally& tally, std::int64_t number, const char* why) {
    addFinding(tally, BaseFindingKind::notThisKind, number,
               std::string("no Renegade 1.20 base: ") + why + "; nothing counted");
}

inline std::int32_t renegadeSize(const unsigned char* record) {
    return static_cast<std::int32_t>(le32(record + 70));
}

// A size below 0 counts 0 bytes (the check says so).
inline void countRenegade(RunFigures& figures, const unsigned char* record) {
    std::int32_t size = renegadeSize(record);
    unsigned flags = record[123];
    if (flags & kNotValidated) figures.unvalidated += 1;
    if (flags & kOffline) figures.offline += 1;
    figures.count(size < 0 ? 0 : size);
}

// For the run a block at a time (readRecords); the check (or a visit) also
// reads each record's name, which the run has no use for.
void readRenegade(const BaseSource& source, RecordStream& file, BaseTally& tally,
                  const BaseFileVisit& visit) {
    const bool whole = source.forCheck || visit;
    RunFigures figures;
    bool misfit = false;
    std::string name;
    auto read = [&](const unsigned char* record, std::int64_t number) {
        if (const char* why = renegadeMisfit(record)) {
            misfit = true;
            noteMisfit(tally, number, why);
            return false;
        }
        countRenegade(figures, record);
        if (!whole) return true;
        std::int32_t size = renegadeSize(record);
        bool fits;
        std::string_view padded = pascalString(record, kNameRoom, fits);
        if (source.forCheck) {
            checkFieldName(tally, number, padded, true);
            if (size < 0) {
                addFinding(tally, BaseFindingKind::badSize, number,
                           "the size " + std::to_string(size) + " is below 0; counted as 0 bytes");
            }
        }
        if (!visit) return true;
        unpadDotted(padded, name);
        visit({number, name, {}, size < 0 ? 0 : size, (record[123] & kOffline) != 0, {}});
        return true;
    };
    // The run's block pass saves 5.3 % of it (bench/run --only bases, paired).
    tally.records = readRecords<isRenegadeMisfit, countRenegade>(file, kRenegadeRecord, tally,
                                                                 figures, !whole, read);
    addRunFigures(tally, figures);
    if (misfit) dropFigures(tally);
}

}  // namespace

extern const BaseKindRow kRenegadeKind = {"renegade-1.20", recogniseRenegade, readRenegade};

}  // namespace zel
