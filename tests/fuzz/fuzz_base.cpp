// Fuzzes the file-base record readers over files kept in memory. The first
// byte chooses the kind of file the rest is (0: a Synchronet .sid with a
// file base's .shd beside it, 1: a Synchronet 3.18 .ixb with a .dat of 118
// bytes times the second byte, else a .dir of Mystic, WWIV or Renegade, with
// a mystic.dat of 1.12 A49 beside it where the first byte is 5 more than a
// multiple of 6); the rest is the file. Whatever it holds, the figures agree with each other
// and with the files handed on, come out the same however the reads are cut
// up, and the run's reading, which looks for no findings, gives them too.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/memory_files.h"
#include "bases/bases.h"
#include "textio/run_error.h"

using namespace zel;

namespace {

struct Outcome {
    BaseTally tally;
    std::vector<std::pair<std::string, std::int64_t>> files;
};

// The check's reading, handing every file on; or (forTheRun) the run's,
// which hands none on and looks for no findings.
Outcome readWithReadsOf(const std::string& listing, std::size_t readLimit,
                        bool forTheRun = false) {
    fuzz::memoryReadLimit = readLimit;
    Outcome outcome;
    static BaseCache cache;  // the block, made once as a run makes it
    BaseSource source = baseSourceOf(listing, listing);
    source.cache = &cache;
    source.forCheck = !forTheRun;
    BaseFileVisit visit;
    if (!forTheRun) {
        visit = [&](const BaseFile& file) {
            outcome.files.emplace_back(std::string(file.name), file.size);
        };
    }
    try {
        outcome.tally = readFileBase(source, visit);
    } catch (const RunError&) {
        std::abort();  // every file the base needs is there
    }
    return outcome;
}

bool sameFigures(const BaseTally& x, const BaseTally& y) {
    return std::string(x.kind) == y.kind && x.records == y.records && x.counted == y.counted &&
           x.bytes == y.bytes && x.bytesSaturated == y.bytesSaturated && x.deleted == y.deleted &&
           x.offline == y.offline && x.unvalidated == y.unvalidated && x.cutShort == y.cutShort &&
           x.sizesKnown == y.sizesKnown && x.headerCount == y.headerCount;
}

void checkFigures(const Outcome& outcome) {
    const BaseTally& t = outcome.tally;
    if (t.counted < 0 || t.counted + t.deleted > t.records || t.offline > t.counted ||
        t.unvalidated > t.counted || t.cutShort > 1 || t.bytes < 0)
        std::abort();
    if (*t.kind == '\0' && (t.counted != 0 || !outcome.files.empty())) std::abort();
    bool dropped = t.findingCounts[static_cast<std::size_t>(BaseFindingKind::notThisKind)] > 0;
    if (!dropped && static_cast<std::int64_t>(outcome.files.size()) != t.counted) std::abort();
    std::int64_t bytes = 0;
    // No record holds more than 48 bits, but Mystic 1.12 A49's holds 64 (63 of them counted).
    const std::int64_t mostSize =
        std::string(t.kind) == "mystic-1.12a49" ? INT64_MAX : 0xFFFFFFFFFFFF;
    for (const auto& file : outcome.files) {
        if (file.second > 0) bytes = bytes > INT64_MAX - file.second ? INT64_MAX : bytes + file.second;
        if (file.second > mostSize) std::abort();
    }
    if (!dropped && bytes != t.bytes) std::abort();
    std::size_t kept = 0;
    for (std::size_t kind = 0; kind < kBaseFindingKinds; ++kind) {
        std::int64_t count = t.findingCounts[kind];
        kept += static_cast<std::size_t>(count < 20 ? count : 20);
    }
    if (kept != t.findings.size()) std::abort();
}

bool sameOutcome(const Outcome& a, const Outcome& b) {
    const BaseTally &x = a.tally, &y = b.tally;
    if (std::string(x.kind) != y.kind || x.records != y.records || x.counted != y.counted ||
        x.bytes != y.bytes || x.deleted != y.deleted || x.cutShort != y.cutShort ||
        x.findings.size() != y.findings.size() || a.files != b.files)
        return false;
    for (std::size_t i = 0; i < x.findings.size(); ++i) {
        if (x.findings[i].record != y.findings[i].record || x.findings[i].text != y.findings[i].text)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    fuzz::useMemoryFiles();
    fuzz::memoryFiles.clear();
    std::string base(reinterpret_cast<const char*>(data) + 2, size - 2);
    // SQLite reads its files itself, not through the memory files.
    if (base.compare(0, 15, "SQLite format 3") == 0) return 0;
    std::string listing;
    switch (data[0] % 3) {
        case 0:
            listing = "b.sid";
            fuzz::memoryFiles["b.shd"] = std::string("SMB\x1a\x10\x03\x20\0", 8) +
                                         std::string(22, '\0') + std::string("\x08\0", 2);
            break;
        case 1:
            listing = "b.ixb";
            fuzz::memoryFiles["b.dat"] = std::string(118u * data[1], '\3');
            break;
        default:
            listing = "b.dir";
            if (data[0] % 6 == 5) fuzz::memoryFiles["mystic.dat"] = std::string("\x08" "1.12 A49");
            break;
    }
    fuzz::memoryFiles[listing] = base;
    Outcome whole = readWithReadsOf(listing, 1 << 20);
    checkFigures(whole);
    Outcome pieces = readWithReadsOf(listing, 1 + data[1] % 97);
    if (!sameOutcome(whole, pieces)) std::abort();
    // The run reads only what decides the figures, however the reads are cut up.
    if (!sameFigures(readWithReadsOf(listing, 1 << 20, true).tally, whole.tally)) std::abort();
    if (!sameFigures(readWithReadsOf(listing, 1 + data[1] % 97, true).tally, whole.tally))
        std::abort();
    return 0;
}
