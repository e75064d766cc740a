// How a Mystic .DIR is told to be of 1.12 A49 (256-byte records) or of 1.12
// A48 and older (121-byte ones): by mystic.dat's version beside it where the
// records read as both, else by a length that fits one record size only;
// and what the A49 reader finds in records the board would not write.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base_fixtures.h"
#include "bases/bases.h"
#include "test_support.h"

namespace zel {
namespace {

using namespace test;

// An A49 record of a name and a size only, its times 0: the first block of
// 121 of them reads as 256 records of 1.12 A48 too (the name's letter, read
// as an A48 uploader's length further on, makes the A48 reader count nothing).
std::string bareA49Record(const std::string& name, std::uint64_t size) {
    std::string record(256, '\0');
    putPascal(record, 0, name);
    putLittle(record, 161, size, 8);
    return record;
}
const std::string kBothWhole = bareA49Record("A", 50) + repeated(bareA49Record("", 50), 120);

// Three A48 records and a few bytes: cut short, and its first 256 bytes
// read as an A49 record too.
const std::string kA48CutShort =
    mysticRecord("A.ZIP", 100) + mysticRecord("B.ZIP", 7) + mysticRecord("C.ZIP", 8) + "cut";

struct KindCase {
    const char* what;
    std::map<std::string, std::string> files;  // beside a.dir
    std::string base;                          // a.dir's bytes
    const char* kind;                          // "" for none: the finding names both
    std::int64_t records, counted;
};

const KindCase kKindCases[] = {
    {"both sizes fit, no mystic.dat", {}, kBothWhole, "", 0, 0},
    {"both sizes fit, mystic.dat of 1.12 A49", {{"mystic.dat", mysticDat("1.12 A49")}},
     kBothWhole, "mystic-1.12a49", 121, 121},
    {"both sizes fit, mystic.dat of a later alpha", {{"mystic.dat", mysticDat("1.12 A50")}},
     kBothWhole, "mystic-1.12a49", 121, 121},
    {"both sizes fit, MYSTIC.DAT of 1.12 A49", {{"MYSTIC.DAT", mysticDat("1.12 A49")}},
     kBothWhole, "mystic-1.12a49", 121, 121},
    {"both sizes fit, mystic.dat of 1.12 A45", {{"mystic.dat", mysticDat("1.12 A45")}},
     kBothWhole, "mystic-1.12", 256, 0},
    {"both sizes fit, mystic.dat cut inside its version", {{"mystic.dat", "\x08" "1.12 A"}},
     kBothWhole, "mystic-1.12", 256, 0},
    {"an A48 base cut short that reads as A49 too, no mystic.dat", {}, kA48CutShort,
     "mystic-1.12", 3, 3},
    {"the same, mystic.dat of 1.12 A49", {{"mystic.dat", mysticDat("1.12 A49")}}, kA48CutShort,
     "mystic-1.12a49", 1, 1},
    {"an empty base, mystic.dat of 1.10", {{"mystic.dat", mysticDat("1.10 A38")}}, "",
     "mystic-1.12", 0, 0},
    {"records that read as A49's only, mystic.dat of 1.12 A45",
     {{"mystic.dat", mysticDat("1.12 A45")}}, repeated(mysticA49Record("A.ZIP", 9), 4),
     "mystic-1.12a49", 4, 4},
};

TEST(MysticA49Bases, AreToldFromOlderOnesByMysticDatElseByTheirLength) {
    for (const KindCase& c : kKindCases) {
        TempFolder folder;
        for (const auto& [name, bytes] : c.files) writeFile(folder / name, bytes);
        writeFile(folder / "a.dir", c.base);
        std::string path = folder / "a.dir";
        BaseTally tally = readFileBase(baseSourceOf(path, path));
        EXPECT_STREQ(tally.kind, c.kind) << c.what;
        EXPECT_EQ(tally.records, c.records) << c.what;
        EXPECT_EQ(tally.counted, c.counted) << c.what;
        if (*c.kind == '\0') {
            ASSERT_EQ(tally.findings.size(), 1u) << c.what;
            EXPECT_EQ(tally.findings[0].kind, BaseFindingKind::twoKinds) << c.what;
            EXPECT_NE(tally.findings[0].text.find("mystic-1.12 and mystic-1.12a49 alike"),
                      std::string::npos) << c.what << ": " << tally.findings[0].text;
        }
    }
}

// A run reads each folder's mystic.dat once, and the next folder's its own.
TEST(MysticA49Bases, EachFolderTakesItsOwnMysticDat) {
    TempFolder folder;
    makeFolders(folder / "new");
    makeFolders(folder / "old");
    writeFile(folder / "new/mystic.dat", mysticDat("1.12 A49"));
    writeFile(folder / "old/mystic.dat", mysticDat("1.12 A48"));
    BaseCache cache;
    for (const char* area : {"new/a.dir", "old/a.dir", "new/b.dir", "old/b.dir"}) {
        writeFile(folder / area, kBothWhole);
        BaseTally tally = readForTheRun(folder / area, &cache);
        EXPECT_STREQ(tally.kind, area[0] == 'n' ? "mystic-1.12a49" : "mystic-1.12") << area;
    }
}

struct A49FindingCase {
    const char* what;
    std::string base;
    BaseFindingKind kind;
    std::int64_t record;
    const char* textHas;
    std::int64_t counted, bytes;
};

// The run counts a plain block in one pass, the check record by record: a
// record not of A49 in the second block is found by both.
std::string withRecordAt2201(const std::string& odd) {
    return repeated(mysticA49Record("A.ZIP", 1), 1024) + repeated(mysticA49Record("B.ZIP", 2), 1176) +
           odd + repeated(mysticA49Record("C.ZIP", 3), 10);
}
std::string withFlags(std::uint32_t flags) { return mysticA49Record("X.ZIP", 5, flags); }
std::string withNameLength(int length) {
    std::string record = mysticA49Record("X.ZIP", 5);
    record[0] = static_cast<char>(length);
    return record;
}
std::string withUploaderLength(int length) {
    std::string record = mysticA49Record("X.ZIP", 5);
    record[193] = static_cast<char>(length);
    return record;
}

const A49FindingCase kA49Findings[] = {
    {"a name's length past its field", withRecordAt2201(withNameLength(161)),
     BaseFindingKind::notThisKind, 2201, "no Mystic 1.12 A49 base: its name's length byte", 0, 0},
    {"an uploader's length past its field", withRecordAt2201(withUploaderLength(31)),
     BaseFindingKind::notThisKind, 2201, "its uploader's length byte", 0, 0},
    {"a flag 1.12 never sets", withRecordAt2201(withFlags(0x40)), BaseFindingKind::notThisKind,
     2201, "its flags hold bits", 0, 0},
    {"a flag in the flags' top byte", withRecordAt2201(withFlags(0x01000000)),
     BaseFindingKind::notThisKind, 2201, "its flags hold bits", 0, 0},
    {"a size past the largest signed 64-bit number",
     mysticA49Record("A.ZIP", 7) + mysticA49Record("HUGE.ZIP", 0x8000000000000000u),
     BaseFindingKind::badSize, 2, "the size 9223372036854775808", 2, 7},
    {"an empty name", mysticA49Record("A.ZIP", 7) + mysticA49Record("", 8),
     BaseFindingKind::badName, 2, "the name is empty", 2, 15},
};

TEST(MysticA49Bases, FindWhatTheBoardWouldNotWrite) {
    for (const A49FindingCase& c : kA49Findings) {
        TempFolder folder;
        writeFile(folder / "mystic.dat", mysticDat("1.12 A49"));
        writeFile(folder / "a.dir", c.base);
        std::string path = folder / "a.dir";
        BaseTally tally = readFileBase(baseSourceOf(path, path));
        EXPECT_STREQ(tally.kind, "mystic-1.12a49") << c.what;
        ASSERT_EQ(tally.findings.size(), 1u) << c.what;
        EXPECT_EQ(tally.findings[0].kind, c.kind) << c.what;
        EXPECT_EQ(tally.findings[0].record, c.record) << c.what;
        EXPECT_NE(tally.findings[0].text.find(c.textHas), std::string::npos)
            << c.what << ": " << tally.findings[0].text;
        EXPECT_EQ(tally.counted, c.counted) << c.what;
        EXPECT_EQ(tally.bytes, c.bytes) << c.what;
        EXPECT_EQ(tally.records, static_cast<std::int64_t>(c.base.size() / 256)) << c.what;
        // The run looks for none of these, yet counts as the check does.
        EXPECT_EQ(figuresOf(readForTheRun(path)), figuresOf(tally)) << c.what;
    }
}

}  // namespace
}  // namespace zel
