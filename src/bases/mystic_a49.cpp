// Mystic 1.12 A49: NAME.DIR (NAME.dir on Linux) holds a 256-byte record per
// file and no header: a name of 160 characters, 64-bit sizes and times, and
// 32-bit flags of the same bits as the 121-byte records of 1.12 A48 and
// older (bases/mystic.cpp). A record marked deleted is no file; an offline,
// unvalidated or failed one is listed to callers and counts.
//
// Told from the older records by mystic.dat beside the base, which starts
// with the version the data was written by ("1.12 A49"), where both sizes'
// records read; else by the file's length where it fits one record size
// only. A length that fits both is the two kinds alike.
#include <cstdint>

#include "bases/records.h"
#include "textio/dos_path.h"
#include "textio/file_services.h"

namespace zel {

extern const BaseKindRow kMysticKind;  // 1.12 A48 and older

namespace {

constexpr std::size_t kA49Record = 256;
constexpr std::size_t kNameRoom = 160, kUploaderRoom = 30;
constexpr std::size_t kSizeAt = 161, kUploaderAt = 193, kFlagsAt = 224;
constexpr unsigned kFlagsKnown = 0x3F;
constexpr unsigned kOffline = 0x01, kUnvalidated = 0x02, kDeleted = 0x04, kFailed = 0x08;
constexpr std::uint64_t kMostSize = INT64_MAX;

// What makes a record no 1.12 A49 record: the flags' upper three bytes are
// bits 1.12 never sets.
constexpr const char* kFlagsWhy = "its flags hold bits 1.12 never sets";
constexpr ByteLimit kA49Limits[] = {
    {0, kNameRoom, "its name's length byte runs past the field"},
    {kUploaderAt, kUploaderRoom, "its uploader's length byte runs past the field"},
    {kFlagsAt, kFlagsKnown, kFlagsWhy},
    {kFlagsAt + 1, 0, kFlagsWhy},
    {kFlagsAt + 2, 0, kFlagsWhy},
    {kFlagsAt + 3, 0, kFlagsWhy},
};

const char* a49Misfit(const unsigned char* record) {
    return firstLimitPassed(record, kA49Limits);
}
// The same, with no branch for the run's block pass.
inline bool isA49Misfit(const unsigned char* record) {
    return (record[0] > kNameRoom) | (record[kUploaderAt] > kUploaderRoom) |
           (le32(record + kFlagsAt) > kFlagsKnown);
}

// The version mystic.dat in `folder` starts with, found the DOS way where it
// is not as named; empty where there is none or it cannot be read.
std::string readVersionIn(const std::string& folder) {
    std::string path = folder + "mystic.dat";
    FileHead head = readFileHead(path, 9);
    if (!head.opened && !kSystemHasDrives) {
        std::string found = findDosPath(path).path;
        if (!found.empty()) head = readFileHead(found, 9);
    }
    if (head.error != 0 || head.bytes.empty()) return "";
    bool fits;
    std::string_view version =
        pascalString(reinterpret_cast<const unsigned char*>(head.bytes.data()), 8, fits);
    // A file cut short holds no more of the version than its bytes.
    return std::string(version.substr(0, head.bytes.size() - 1));
}

// The version beside the base: read once for each folder in a run's cache,
// since a board keeps all its bases in one folder beside one mystic.dat.
std::string versionBeside(const BaseSource& source) {
    std::string_view name = nameAfterSeparators(source.path);
    std::string folder = source.path.substr(0, source.path.size() - name.size());
    BaseCache* cache = source.cache;
    if (!cache) return readVersionIn(folder);
    if (!cache->mysticRead || cache->mysticFolder != folder) {
        cache->mysticVersion = readVersionIn(folder);
        cache->mysticFolder = folder;
        cache->mysticRead = true;
    }
    return cache->mysticVersion;
}

// "1.12 A49" and the 1.12 alphas after it write these records.
bool writesA49Records(const std::string& version) {
    const std::string prefix = "1.12 A";
    if (version.compare(0, prefix.size(), prefix) != 0) return false;
    unsigned alpha = 0;
    std::size_t at = prefix.size();
    for (; at < version.size() && at < prefix.size() + 3 && version[at] >= '0' &&
           version[at] <= '9';
         ++at)
        alpha = alpha * 10 + static_cast<unsigned>(version[at] - '0');
    return at > prefix.size() && alpha >= 49;
}

BaseFit recogniseA49(const BaseSource& source, std::string_view head, std::int64_t size) {
    BaseFit fit = recogniseRecords(head, size, kA49Record, kNameRoom, a49Misfit);
    if (fit == BaseFit::no) return fit;
    // Records that read as A49's only are A49's, and mystic.dat is not read.
    if (kMysticKind.recognise(source, head, size) == BaseFit::no) return fit;
    std::string version = versionBeside(source);
    if (!version.empty()) return writesA49Records(version) ? BaseFit::marked : BaseFit::no;
    // No mystic.dat: a length of whole records of both sizes reads as both
    // (an empty file as the first); one of neither is the older's, as ever.
    return fit == BaseFit::weak ? BaseFit::no : fit;
}

void noteMisfit(BaseTally& tally, std::int64_t number, const char* why) {
    addFinding(tally, BaseFindingKind::notThisKind, number,
               std::string("no Mystic 1.12 A49 base: ") + why + "; nothing counted");
}

inline bool isA49File(const unsigned char* record) { return !(record[kFlagsAt] & kDeleted); }

// A size past the largest signed 64-bit number counts 0 bytes (the check says so).
inline std::int64_t countedSize(const unsigned char* record) {
    std::uint64_t size = le64(record + kSizeAt);
    return size > kMostSize ? 0 : static_cast<std::int64_t>(size);
}

inline void countA49(RunFigures& figures, const unsigned char* record) {
    unsigned flags = record[kFlagsAt];
    bool file = isA49File(record);
    if (file && (flags & (kUnvalidated | kFailed))) figures.unvalidated += 1;
    if (file && (flags & kOffline)) figures.offline += 1;
    figures.countRecord(file, countedSize(record));
}

// What the check finds of a counted record, and the file handed on.
void readCounted(const BaseSource& source, BaseTally& tally, const BaseFileVisit& visit,
                 const unsigned char* record, std::int64_t number) {
    bool fits;
    std::string_view name = pascalString(record, kNameRoom, fits);
    if (source.forCheck) {
        checkFieldName(tally, number, name);
        if (le64(record + kSizeAt) > kMostSize) {
            addFinding(tally, BaseFindingKind::badSize, number,
                       "the size " + std::to_string(le64(record + kSizeAt)) +
                           " is past the largest a file can be; counted as 0 bytes");
        }
    }
    if (visit) {
        visit({number, name, {}, countedSize(record), (record[kFlagsAt] & kOffline) != 0, {}});
    }
}

// For the run a block at a time (readRecords); the check (or a visit) also
// reads each record's name, which the run has no use for.
void readA49(const BaseSource& source, RecordStream& file, BaseTally& tally,
             const BaseFileVisit& visit) {
    const bool whole = source.forCheck || visit;
    RunFigures figures;
    bool misfit = false;
    auto read = [&](const unsigned char* record, std::int64_t number) {
        if (const char* why = a49Misfit(record)) {
            misfit = true;
            noteMisfit(tally, number, why);
            return false;
        }
        countA49(figures, record);
        if (whole && isA49File(record)) readCounted(source, tally, visit, record, number);
        return true;
    };
    tally.records =
        readRecords<isA49Misfit, countA49>(file, kA49Record, tally, figures, !whole, read);
    addRunFigures(tally, figures);
    if (misfit) dropFigures(tally);
}

}  // namespace

extern const BaseKindRow kMysticA49Kind = {"mystic-1.12a49", recogniseA49, readA49};

}  // namespace zel
