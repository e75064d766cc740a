// Fuzzes the file-base readers over files kept in memory. The first byte
// chooses the kind of file the rest is, modulo 6: 0, a Synchronet .sid with
// a file base's .shd beside it; 1, a Synchronet 3.18 .ixb with a .dat of 118
// bytes times the second byte; 2, a .dir of Mystic, WWIV or Renegade (with
// a mystic.dat of 1.12 A49 beside it where the first byte's sixth is odd); 3, a
// .sid whose .shd is the rest's first 32 bytes, the .sid what follows; 4, an
// .ixb whose .dat is the rest's first (second byte) bytes; 5, an SQLite
// database (Talisman's, ENiGMA's; named with a tag where the second byte is
// odd), which SQLite reads itself: written to a file of its own in a
// temporary folder as well as kept in memory. Whatever they hold, the
// figures agree with each other and with the files handed on, come out the
// same however the reads are cut up, and the run's reading, which looks for
// no findings, gives them too; only SQLite may fail the run, the same way
// each time.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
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
    std::string failure;  // an SQLite base's run error: its code, point and words
};

// The folder the SQLite inputs are written in, made once and removed at exit.
struct SqliteFolder {
    std::string path;
    SqliteFolder() {
        std::error_code error;
        std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
        if (error) std::abort();
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            std::filesystem::path folder =
                temporary / ("fuzz_base." + std::to_string(std::random_device{}()));
            if (std::filesystem::create_directory(folder, error)) path = folder.string();
        }
        if (path.empty()) std::abort();
    }
    ~SqliteFolder() {
        for (const char* name : {"b.sqlite3", "b.dir", "b.sid", "b.ixb"}) {
            for (const char* suffix : {"", "-wal", "-shm", "-journal"})
                std::remove((path + "/" + name + suffix).c_str());
        }
        std::error_code error;
        std::filesystem::remove(path, error);
    }
};

void writeRealFile(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) std::abort();
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size())
        std::abort();
    std::fclose(file);
}

// The check's reading, handing every file on; or (forTheRun) the run's,
// which hands none on and looks for no findings.
Outcome readWithReadsOf(const std::string& listing, std::size_t readLimit,
                        bool forTheRun = false, bool sqlite = false) {
    fuzz::memoryReadLimit = readLimit;
    Outcome outcome;
    static BaseCache cache;  // the block, made once as a run makes it
    // A database is opened afresh for each reading: the cache would keep the
    // last input's open under the same name.
    BaseCache fresh;
    BaseSource source = baseSourceOf(listing, listing);
    source.cache = sqlite ? &fresh : &cache;
    source.forCheck = !forTheRun;
    BaseFileVisit visit;
    if (!forTheRun) {
        visit = [&](const BaseFile& file) {
            outcome.files.emplace_back(std::string(file.name), file.size);
        };
    }
    try {
        outcome.tally = readFileBase(source, visit);
    } catch (const RunError& failure) {
        if (!sqlite) std::abort();  // every file the base needs is there
        outcome.failure = std::to_string(failure.code) + " " +
                          std::to_string(static_cast<int>(failure.point)) + " " + failure.detail;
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

// A database's findings are compared by their words alone: the row ids
// SQLite gives of a damaged table have been seen to differ from one reading
// to the next.
bool sameOutcome(const Outcome& a, const Outcome& b, bool sqlite) {
    const BaseTally &x = a.tally, &y = b.tally;
    if (a.failure != b.failure) return false;
    if (std::string(x.kind) != y.kind || x.records != y.records || x.counted != y.counted ||
        x.bytes != y.bytes || x.deleted != y.deleted || x.cutShort != y.cutShort ||
        x.findings.size() != y.findings.size() || a.files != b.files)
        return false;
    for (std::size_t i = 0; i < x.findings.size(); ++i) {
        if ((!sqlite && x.findings[i].record != y.findings[i].record) ||
            x.findings[i].text != y.findings[i].text)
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
    // Every file under the temporary folder's name, in memory; a database
    // (any kind's file that starts as one: the SQLite kinds' recognisers
    // open it) on disk as well, for SQLite.
    static SqliteFolder folder;
    const std::string at = folder.path + "/";
    std::string listing;
    switch (data[0] % 6) {
        case 0:
            listing = at + "b.sid";
            fuzz::memoryFiles[at + "b.shd"] = std::string("SMB\x1a\x10\x03\x20\0", 8) +
                                              std::string(22, '\0') + std::string("\x08\0", 2);
            break;
        case 1:
            listing = at + "b.ixb";
            fuzz::memoryFiles[at + "b.dat"] = std::string(118u * data[1], '\3');
            break;
        case 3:  // the .shd fuzzed too
            listing = at + "b.sid";
            fuzz::memoryFiles[at + "b.shd"] = base.substr(0, 32);
            base.erase(0, 32);
            break;
        case 4: {  // the .dat fuzzed too
            std::size_t dat = std::min<std::size_t>(data[1], base.size());
            listing = at + "b.ixb";
            fuzz::memoryFiles[at + "b.dat"] = base.substr(0, dat);
            base.erase(0, dat);
            break;
        }
        case 5:
            listing = at + "b.sqlite3";
            break;
        default:
            listing = at + "b.dir";
            if (data[0] / 6 % 2) fuzz::memoryFiles[at + "mystic.dat"] = std::string("\x08" "1.12 A49");
            break;
    }
    fuzz::memoryFiles[listing] = base;
    bool sqlite = data[0] % 6 == 5 || base.compare(0, 15, "SQLite format 3") == 0;
    if (sqlite) writeRealFile(listing, base);
    if (data[0] % 6 == 5 && data[1] % 2) listing += "#retro";
    Outcome whole = readWithReadsOf(listing, 1 << 20, false, sqlite);
    if (whole.failure.empty()) checkFigures(whole);
    Outcome pieces = readWithReadsOf(listing, 1 + data[1] % 97, false, sqlite);
    // SQLite finds a database malformed only on the pages a query touches,
    // and the run's queries touch fewer than the check's, or others: a
    // malformed database may fail one reading and not another. What holds
    // for it is that no reading crashes, leaks or counts past what it read.
    auto malformed = [&](const Outcome& outcome) {
        return sqlite && outcome.failure.rfind("162 ", 0) == 0;
    };
    if (malformed(whole) || malformed(pieces)) return 0;
    if (!sameOutcome(whole, pieces, sqlite)) {
        if (std::getenv("FUZZ_BASE_SAY"))
            std::fprintf(stderr, "whole: '%s' %s %lld %zu; pieces: '%s' %s %lld %zu\n",
                         whole.failure.c_str(), whole.tally.kind,
                         static_cast<long long>(whole.tally.counted), whole.tally.findings.size(),
                         pieces.failure.c_str(), pieces.tally.kind,
                         static_cast<long long>(pieces.tally.counted),
                         pieces.tally.findings.size());
        std::abort();
    }
    // The run reads only what decides the figures, however the reads are cut up.
    for (std::size_t limit : {std::size_t(1) << 20, std::size_t(1) + data[1] % 97}) {
        Outcome run = readWithReadsOf(listing, limit, true, sqlite);
        // A run that fails, fails as the check does, but where SQLite
        // finds the database malformed (above).
        if (malformed(run)) continue;
        if (run.failure != whole.failure || !sameFigures(run.tally, whole.tally)) {
            if (std::getenv("FUZZ_BASE_SAY"))
                std::fprintf(stderr, "check: '%s' %s %lld; run: '%s' %s %lld\n",
                             whole.failure.c_str(), whole.tally.kind,
                             static_cast<long long>(whole.tally.counted), run.failure.c_str(),
                             run.tally.kind, static_cast<long long>(run.tally.counted));
            std::abort();
        }
    }
    return 0;
}
