// Records of each file-base kind, built byte by byte to the boards' layouts,
// for the file-base tests: little-endian, packed, Pascal strings with room
// for stale bytes past their length.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

#include "bases/bases.h"
#include "test_support.h"

namespace zel::test {

inline void putLittle(std::string& record, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) record[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// A Pascal string: its length byte, the text, then `stale` bytes (left from a
// longer name) where the field has room.
inline void putPascal(std::string& record, std::size_t at, const std::string& text,
                      const std::string& stale = "") {
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, text.size(), text);
    record.replace(at + 1 + text.size(), stale.size(), stale);
}

// Synchronet 3.19+: the .shd's 32-byte header and a .sid index record.
inline std::string smbHeader(std::uint32_t version = 0x0310, std::uint32_t attributes = 0x0008) {
    std::string header(32, '\0');
    header.replace(0, 4, "SMB\x1a");
    putLittle(header, 4, version, 2);
    putLittle(header, 6, 32, 2);
    putLittle(header, 30, attributes, 2);
    return header;
}
inline std::string smbRecord(std::uint32_t number, std::uint64_t size, const std::string& name,
                             std::uint32_t attributes = 0x8000) {
    std::string record(128, '\0');
    putLittle(record, 0, size & 0xFFFFFFFF, 4);
    putLittle(record, 4, size >> 32 & 0xFFFF, 2);
    putLittle(record, 6, attributes, 2);
    putLittle(record, 12, number, 4);
    record.replace(20, std::min<std::size_t>(name.size(), 65), name.substr(0, 65));
    return record;
}

// Synchronet 3.18: an .ixb record, its name 8 + 3 padded with blanks.
inline std::string ixbRecord(const std::string& name, const std::string& extension,
                             std::uint32_t datOffset) {
    std::string record(22, '\0');
    record.replace(0, 11, name + std::string(8 - name.size(), ' ') + extension +
                              std::string(3 - extension.size(), ' '));
    putLittle(record, 11, datOffset, 3);
    putLittle(record, 14, 1798194671, 4);
    return record;
}

// Mystic 1.12: a .DIR record; flags 0x01 offline, 0x02 unvalidated, 0x04
// deleted, 0x08 failed.
inline std::string mysticRecord(const std::string& name, std::uint32_t size, int flags = 0,
                                const std::string& stale = "") {
    std::string record(121, '\0');
    putPascal(record, 0, name, stale);
    putLittle(record, 71, size, 4);
    putPascal(record, 79, "Sysop");
    record[110] = static_cast<char>(flags);
    record[120] = 1;
    return record;
}

// Mystic 1.12 A49: a 256-byte .DIR record, its sizes and times 64-bit (the
// times Unix seconds), its flags 32-bit of the same bits as 1.12's.
inline std::string mysticA49Record(const std::string& name, std::uint64_t size,
                                   std::uint32_t flags = 0, const std::string& stale = "") {
    std::string record(256, '\0');
    putPascal(record, 0, name, stale);
    putLittle(record, 161, size, 8);
    putLittle(record, 169, 1767225600, 8);  // uploaded 2026-01-01
    putLittle(record, 177, 1735689600, 8);  // the file's own time
    putLittle(record, 185, 1767312000, 8);  // last downloaded
    putPascal(record, 193, "Sysop");
    putLittle(record, 224, flags, 4);
    putLittle(record, 228, 3, 4);
    putLittle(record, 232, 4096, 8);  // the description's offset in the .DES
    record[240] = 1;
    return record;
}

// Mystic's mystic.dat as far as the base readers look: the version first.
inline std::string mysticDat(const std::string& version) {
    std::string bytes(200, '\0');
    putPascal(bytes, 0, version);
    return bytes;
}

// WWIV: the |MARKER| header holding the count, and a file record whose name
// is written 8.3 with blanks ("FOO     .ZIP").
inline std::string wwivHeader(std::uint32_t count) {
    std::string record(144, '\0');
    record.replace(0, 8, "|MARKER|");
    putLittle(record, 136, 1798194671, 4);
    putLittle(record, 140, count, 4);
    return record;
}
inline std::string wwivRecord(const std::string& paddedName, std::uint32_t size) {
    std::string record(144, '\0');
    record.replace(0, paddedName.size(), paddedName);
    record.replace(13, 11, "Description");
    record.replace(72, 8, "12/25/26");
    putLittle(record, 140, size, 4);
    return record;
}

// Renegade 1.20: a .DIR record; flags bit 0 not validated, bit 1 offline.
inline std::string renegadeRecord(const std::string& paddedName, std::int32_t size, int flags = 0,
                                  const std::string& stale = "") {
    std::string record(124, '\0');
    putPascal(record, 0, paddedName, stale);
    putPascal(record, 13, "Description");
    putLittle(record, 70, static_cast<std::uint32_t>(size), 4);
    putPascal(record, 76, "Sysop");
    putLittle(record, 117, 0xFFFFFFFF, 4);
    record[123] = static_cast<char>(flags);
    return record;
}

// A record written `times` times over: a base of that many.
inline std::string repeated(const std::string& record, int times) {
    std::string bytes;
    for (int i = 0; i < times; ++i) bytes += record;
    return bytes;
}

// Where the real bases of today's boards are kept beside the project: as
// ZEL_BOARDS_DIR in the environment names, else as the build found them.
inline std::string boardsFolder() {
    const char* named = std::getenv("ZEL_BOARDS_DIR");
    return named ? named : ZEL_BOARDS_DIR;
}

// A base read as a run reads it, for its figures only (through `cache`, as a
// run's areas are, where one is given).
inline BaseTally readForTheRun(const std::string& path, BaseCache* cache = nullptr) {
    BaseSource source = baseSourceOf(path, path);
    source.cache = cache;
    source.forCheck = false;
    return readFileBase(source);
}

// Every figure of a reading, to set the run's beside the check's.
inline std::string figuresOf(const BaseTally& tally) {
    return baseSummary(tally) + "; " + std::to_string(tally.bytes) + " bytes" +
           (tally.bytesSaturated ? " (saturated)" : "") + "; header count " +
           std::to_string(tally.headerCount) + "; " + std::to_string(tally.tags.size()) + " tags";
}

// "FILE07.ZIP", and its 8.3 padded form "FILE07  .ZIP".
inline std::string dozenName(int i) {
    return "FILE" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".ZIP";
}
inline std::string dozenPadded(int i) {
    std::string name = dozenName(i);
    return name.substr(0, 6) + "  " + name.substr(6);
}

}  // namespace zel::test
