// The file-base readers on bases built here to each board's layout: their
// figures, the files they hand on, and the kind their content is taken for.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base_fixtures.h"
#include "bases/bases.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::TempFolder;
using namespace test;

struct Built {
    std::map<std::string, std::string> files;  // name in the folder -> bytes
    std::string listing;                       // the name the listing path gives
};

// Writes the files into the folder and reads the base through its listing. They stay there after
// the call, so a test can read the same bytes again another way. When handed is given, the name
// and size of each file the reader visits are appended to it in visiting order; it is not cleared
// first.
BaseTally readBuilt(const TempFolder& folder, const Built& built,
                    std::vector<std::pair<std::string, std::int64_t>>* handed = nullptr) {
    for (const auto& [name, bytes] : built.files) writeFile(folder / name, bytes);
    std::string path = folder / built.listing;
    BaseFileVisit visit;
    // Without handed the visit stays an empty function, so the reader is also exercised with
    // nobody to hand files to.
    if (handed) visit = [&](const BaseFile& file) { handed->emplace_back(file.name, file.size); };
    return readFileBase(baseSourceOf(path, path), visit);
}

const std::string kCutShort(50, 'x');  // half a record: a base being appended to

// Twelve files of (i + 1) * 100 bytes, the last of `last` bytes instead.
std::uint64_t dozenSize(int i, std::uint64_t last) { return i == 11 ? last : (i + 1) * 100u; }

// Sizes 100 to 1100 for the first eleven add up to 6600, and the twelfth brings the total to
// 5000006600, more than 32 bits can hold.
Built smbDozen() {
    std::string sid;
    for (int i = 0; i < 12; ++i) {
        std::string name = i == 11 ? std::string(60, 'L') + ".ZIP" : dozenName(i);  // 64
        sid += smbRecord(i + 1, dozenSize(i, 5000000000u), name);
    }
    // This record and the next both count as deleted: 14 records, 12 counted, and their 999 and
    // 777 bytes must not show up in the total.
    sid += smbRecord(13, 999, "GONE.ZIP", 0x8000 | 0x0010);  // deleted
    sid += smbRecord(0, 777, "NONE.ZIP");                    // numbered 0: no file
    return {{{"dozen.sid", sid + kCutShort}, {"dozen.shd", smbHeader()}}, "dozen.sid"};
}

// The index gives name and extension apart, and an offset into the .dat. Each file has 118 bytes
// there: the twelfth starts at 11 * 118 = 1298 and ends at 1416, exactly the .dat's length, so no
// offset is reported as lying past it.
Built ixbDozen() {
    std::string ixb;
    for (int i = 0; i < 12; ++i) ixb += ixbRecord(dozenName(i).substr(0, 6), "ZIP", i * 118);
    // The tail must be shorter than one index record, or the base would hold more than 12 records;
    // hence ten bytes here and not kCutShort.
    return {{{"dozen.ixb", ixb + std::string(10, 'x')}, {"dozen.dat", std::string(12 * 118, '\3')}},
            "dozen.ixb"};
}

// The last size, 4000000000, fits 32 bits only unsigned; read as signed it would come out
// negative.
Built mysticDozen() {
    std::string dir;
    // The three flagged files are still counted: one is reported as offline, two as unvalidated.
    // Only 0x04, on the record added after the loop, takes a file out of the count.
    const int flags[12] = {0, 0, 0x01, 0x02, 0x08, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        // Leaves old bytes in the name field after FILE06.ZIP. A reader that ignored the length
        // byte would hand on the longer name.
        std::string stale = i == 6 ? "_WITH_A_LONGER_OLD_NAME.ZIP" : "";
        dir += mysticRecord(dozenName(i), dozenSize(i, 4000000000u), flags[i], stale);
    }
    dir += mysticRecord("GONE.ZIP", 999, 0x04);
    // Thirteen 121-byte records and 50 bytes more make 1623: 13 whole records and one cut short.
    return {{{"dozen.dir", dir + kCutShort}}, "dozen.dir"};
}

// 1.12 A49: the last of twelve past 4 GiB, the eleventh's name all 160
// characters of its field, offline, unvalidated, failed, free and hatched
// ones, a deleted one; cut short. Its length fits neither record size, and
// its records read as 1.12 A48's in none: no mystic.dat is needed.
Built mysticA49Dozen() {
    // The length is 13 * 256 + 50 = 3378 bytes, which divided by 121 leaves 111, so the length
    // alone settles neither record size and the records themselves must decide.
    std::string dir;
    // Compared with mysticDozen, 0x10 and 0x20 are added; they change neither the offline nor the
    // unvalidated figure, which stay at 1 and 2.
    const std::uint32_t flags[12] = {0, 0, 0x01, 0x02, 0x08, 0x10, 0x20, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        std::string name = i == 10 ? std::string(156, 'N') + ".ZIP" : dozenName(i);
        std::string stale = i == 6 ? "_WITH_A_LONGER_OLD_NAME.ZIP" : "";
        dir += mysticA49Record(name, dozenSize(i, 5000000000u), flags[i], stale);
    }
    dir += mysticA49Record("GONE.ZIP", 999, 0x04);
    return {{{"dozen.dir", dir + kCutShort}}, "dozen.dir"};
}

// Names not padded to 8.3, stale bytes after their NUL: still WWIV's.
Built wwivShortNames() {
    std::string dir = wwivHeader(2);
    for (const char* name : {"A.ZIP\0OLDNAME", "B.ZIP\0\0\0\0\0\0\0"}) {
        // The length is given because a string made from the pointer alone would stop at the first
        // NUL and lose the stale bytes. Twelve bytes of the first literal are A.ZIP, the NUL and
        // OLDNAM.
        std::string record = wwivRecord(std::string(name, 12), 1000);
        // Overwrites the byte after those twelve, so the name's end can be found only by its first
        // NUL, not by a NUL in the last place.
        record[12] = 'X';
        dir += record;
    }
    return {{{"short.dir", dir}}, "short.dir"};
}

Built wwivDozen() {
    // The header's count has to match the records that follow: a different number would add a
    // headerCount finding, and the fixture test accepts none but cutShort.
    std::string dir = wwivHeader(12);
    for (int i = 0; i < 12; ++i) dir += wwivRecord(dozenPadded(i), dozenSize(i, 4000000000u));
    return {{{"dozen.dir", dir + kCutShort}}, "dozen.dir"};
}

// Sizes are signed 32-bit here, so the last is 2000000000, below the limit of 2147483647; a larger
// one could turn negative and be reported as a bad size.
Built renegadeDozen() {
    std::string dir;
    const int flags[12] = {0, 0, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; ++i) {
        // The seventh's name is shorter than the one it replaced.
        dir += renegadeRecord(i == 6 ? "F6.ZIP" : dozenPadded(i),
                              static_cast<std::int32_t>(dozenSize(i, 2000000000)), flags[i],
                              i == 6 ? "OLDNAM" : "");
    }
    // No record is deleted, so all 12 count; the two flags give one offline and one unvalidated
    // file.
    return {{{"DOZEN.DIR", dir + kCutShort}}, "DOZEN.DIR"};
}

// One base and all that its reading must give. The rows are filled by position, so the seven
// numbers have to keep this order; what only labels failures.
struct FixtureCase {
    const char* what;
    std::function<Built()> build;
    const char* kind;
    std::int64_t records, counted, bytes, deleted, offline, unvalidated, cutShort;
    const char* summary;
};

// Each dozen's bytes are 6600 plus its last size, except Synchronet 3.18's, which stay 0 because
// that base keeps no sizes. An empty WWIV base still has its header, while an empty Mystic one is
// a file of no bytes.
const FixtureCase kFixtures[] = {
    {"Synchronet 3.19 empty", [] { return Built{{{"e.sid", ""}, {"e.shd", smbHeader(0x0300)}}, "e.sid"}; },
     "synchronet-3.19", 0, 0, 0, 0, 0, 0, 0,
     "synchronet-3.19: 0 records, 0 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short"},
    {"Synchronet 3.19 dozen", smbDozen, "synchronet-3.19", 14, 12, 5000006600, 2, 0, 0, 1,
     "synchronet-3.19: 14 records, 12 counted, 2 deleted, 0 offline, 0 unvalidated, 1 cut short"},
    {"Synchronet 3.18 empty", [] { return Built{{{"e.ixb", ""}, {"e.dat", ""}}, "e.ixb"}; },
     "synchronet-3.18", 0, 0, 0, 0, 0, 0, 0,
     "synchronet-3.18: 0 records, 0 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short; "
     "the base keeps no sizes"},
    {"Synchronet 3.18 dozen", ixbDozen, "synchronet-3.18", 12, 12, 0, 0, 0, 0, 1,
     "synchronet-3.18: 12 records, 12 counted, 0 deleted, 0 offline, 0 unvalidated, 1 cut short; "
     "the base keeps no sizes"},
    {"Mystic empty", [] { return Built{{{"e.dir", ""}}, "e.dir"}; }, "mystic-1.12", 0, 0, 0, 0,
     0, 0, 0, "mystic-1.12: 0 records, 0 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short"},
    {"Mystic dozen", mysticDozen, "mystic-1.12", 13, 12, 4000006600, 1, 1, 2, 1,
     "mystic-1.12: 13 records, 12 counted, 1 deleted, 1 offline, 2 unvalidated, 1 cut short"},
    {"Mystic 1.12 A49 empty, its .des and mystic.dat beside it",
     [] {
         // The .dir is as empty as in the plain Mystic case, which is taken for mystic-1.12; only
         // the files beside it can make this one mystic-1.12a49.
         return Built{{{"e.dir", ""}, {"e.des", ""}, {"mystic.dat", mysticDat("1.12 A49")}},
                      "e.dir"};
     },
     "mystic-1.12a49", 0, 0, 0, 0, 0, 0, 0,
     "mystic-1.12a49: 0 records, 0 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short"},
    {"Mystic 1.12 A49 dozen", mysticA49Dozen, "mystic-1.12a49", 13, 12, 5000006600, 1, 1, 2, 1,
     "mystic-1.12a49: 13 records, 12 counted, 1 deleted, 1 offline, 2 unvalidated, 1 cut short"},
    {"WWIV empty", [] { return Built{{{"e.dir", wwivHeader(0)}}, "e.dir"}; }, "wwiv-5", 0, 0, 0,
     0, 0, 0, 0, "wwiv-5: 0 records, 0 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short"},
    {"WWIV dozen", wwivDozen, "wwiv-5", 12, 12, 4000006600, 0, 0, 0, 1,
     "wwiv-5: 12 records, 12 counted, 0 deleted, 0 offline, 0 unvalidated, 1 cut short"},
    {"WWIV names not padded", wwivShortNames, "wwiv-5", 2, 2, 2000, 0, 0, 0, 0,
     "wwiv-5: 2 records, 2 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut short"},
    {"Renegade dozen", renegadeDozen, "renegade-1.20", 12, 12, 2000006600, 0, 1, 1, 1,
     "renegade-1.20: 12 records, 12 counted, 0 deleted, 1 offline, 1 unvalidated, 1 cut short"},
};

// A new folder for each case keeps one base's companions, such as mystic.dat, from changing what
// the next is taken for.
TEST(FileBaseFixtures, GiveTheirFiguresKindAndSummary) {
    for (const FixtureCase& c : kFixtures) {
        TempFolder folder;
        BaseTally tally = readBuilt(folder, c.build());
        EXPECT_STREQ(tally.kind, c.kind) << c.what;
        EXPECT_EQ(tally.records, c.records) << c.what;
        EXPECT_EQ(tally.counted, c.counted) << c.what;
        EXPECT_EQ(tally.bytes, c.bytes) << c.what;
        EXPECT_EQ(tally.deleted, c.deleted) << c.what;
        EXPECT_EQ(tally.offline, c.offline) << c.what;
        EXPECT_EQ(tally.unvalidated, c.unvalidated) << c.what;
        EXPECT_EQ(tally.cutShort, c.cutShort) << c.what;
        EXPECT_EQ(baseSummary(tally), c.summary) << c.what;
        // The only finding of these bases is the record cut short, numbered as the board would.
        std::int64_t cutAt = c.records + 1;
        // With no findings this loop checks nothing; that a cut record was noticed at all rests on
        // the cutShort figure above. For the Synchronet 3.19 dozen the finding must name record
        // 15, after 14 whole ones.
        for (const BaseFinding& finding : tally.findings) {
            EXPECT_EQ(finding.kind, BaseFindingKind::cutShort) << c.what << ": " << finding.text;
            EXPECT_EQ(finding.record, cutAt) << c.what;
        }
    }
}

// Each kind is one row of the kinds: found by its name, the only one of it,
// and read by a fixture here (the SQLite kinds' in sqlite_base_test.cpp), so
// that a kind added to the table comes with one.
TEST(FileBaseKinds, EachIsNamedOnceAndHasItsFixture) {
    // A new SQLite kind must be added here by hand, along with its test; any other kind is covered
    // by a row in kFixtures.
    const std::set<std::string> readBySqliteTests = {"enigma", "talisman"};
    std::set<std::string> fixtureKinds;
    for (const FixtureCase& c : kFixtures) fixtureKinds.insert(c.kind);
    std::set<std::string> names;
    for (const BaseKindRow* row : baseKinds()) {
        EXPECT_EQ(baseKindNamed(row->name), row) << row->name;
        // insert gives false in second when the name was already there, which shows two rows
        // sharing one name.
        EXPECT_TRUE(names.insert(row->name).second) << row->name << " twice";
        EXPECT_TRUE(fixtureKinds.count(row->name) || readBySqliteTests.count(row->name))
            << row->name << " has no fixture";
    }
    // The other direction: a fixture whose kind is in no row, through a renamed or mistyped kind,
    // fails here.
    for (const std::string& kind : fixtureKinds) EXPECT_TRUE(names.count(kind)) << kind;
    // A name close to real ones still gives a null pointer, not the nearest kind.
    EXPECT_EQ(baseKindNamed("mystic-1.13"), nullptr);
}

// The run reads only what decides the figures; they are the check's.
TEST(FileBaseFixtures, TheRunsReadingGivesTheChecksFigures) {
    for (const FixtureCase& c : kFixtures) {
        TempFolder folder;
        BaseTally checked = readBuilt(folder, c.build());
        // build is called again only for the listing's name; the files read are those readBuilt
        // wrote, so both readings see the same bytes.
        std::string path = folder / c.build().listing;
        EXPECT_EQ(figuresOf(readForTheRun(path)), figuresOf(checked)) << c.what;
    }
}

// What the readers hand on: names by their length byte (stale bytes past it
// ignored), 8.3 names without their padding, a 64-character name whole.
TEST(FileBaseFixtures, HandOnEachCountedFilesNameAndSize) {
    // at counts from 0 among the files handed on, not among the records. It equals the builder's
    // i, since deleted records come after the twelve. A size of -1 stands for a base that keeps
    // none, though its tally's bytes stay 0.
    struct {
        const char* what;
        Built (*build)();
        std::size_t at;
        std::string name;
        std::int64_t size;
    } cases[] = {
        {"Synchronet 64 characters", smbDozen, 11, std::string(60, 'L') + ".ZIP", 5000000000},
        {"Synchronet 3.18 padded", ixbDozen, 3, "FILE03.ZIP", -1},
        {"Mystic stale bytes", mysticDozen, 6, "FILE06.ZIP", 700},
        {"Mystic unsigned size", mysticDozen, 11, "FILE11.ZIP", 4000000000},
        {"Mystic 1.12 A49 stale bytes", mysticA49Dozen, 6, "FILE06.ZIP", 700},
        {"Mystic 1.12 A49 160 characters", mysticA49Dozen, 10, std::string(156, 'N') + ".ZIP",
         1100},
        {"Mystic 1.12 A49 past 4 GiB", mysticA49Dozen, 11, "FILE11.ZIP", 5000000000},
        {"WWIV padded", wwivDozen, 0, "FILE00.ZIP", 100},
        {"Renegade padded", renegadeDozen, 0, "FILE00.ZIP", 100},
        {"Renegade stale bytes", renegadeDozen, 6, "F6.ZIP", 700},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::vector<std::pair<std::string, std::int64_t>> handed;
        BaseTally tally = readBuilt(folder, c.build(), &handed);
        // These two stop the test rather than go on, because indexing handed at c.at would
        // otherwise run past its end.
        ASSERT_EQ(static_cast<std::int64_t>(handed.size()), tally.counted) << c.what;
        ASSERT_GT(handed.size(), c.at) << c.what;
        EXPECT_EQ(handed[c.at].first, c.name) << c.what;
        EXPECT_EQ(handed[c.at].second, c.size) << c.what;
    }
}

// Real bases, written by each board's own program or library, where they are
// kept beside the project; their figures are the ones their notes give.
TEST(RealFileBases, GiveTheirKnownFigures) {
    // SOURCES.md marks the folder as present. Without it the test is skipped, not failed, so the
    // suite also runs where the bases are not kept.
    const std::string boards = boardsFolder();
    if (!fileExists(boards + "/SOURCES.md"))
        GTEST_SKIP() << "no real bases at " << boards << "; this test needs that folder";
    // Only the two fdn_TICAREA bases count fewer files than they have records, 2 of 3. The
    // 705032704 of edge.dir is what 5000000000 leaves in 32 bits: 5000000000 - 4294967296.
    struct {
        const char* path;
        const char* kind;
        std::int64_t records, counted, bytes;
    } cases[] = {
        {"synchronet-3.21/data/dirs/empty.sid", "synchronet-3.19", 0, 0, 0},
        {"synchronet-3.21/data/dirs/mixed.sid", "synchronet-3.19", 13, 13, 8593279173},
        {"synchronet-3.21/data/dirs/removed.sid", "synchronet-3.19", 6, 6, 29000},
        {"synchronet-3.21/data/dirs/drift.sid", "synchronet-3.19", 5, 5, 150000},
        {"synchronet-3.19/data/dirs/mixed.sid", "synchronet-3.19", 13, 13, 3344581},
        {"synchronet-3.19/data/dirs/removed.sid", "synchronet-3.19", 6, 6, 29000},
        {"synchronet-3.18/data/dirs/mixed318.ixb", "synchronet-3.18", 12, 12, 0},
        {"synchronet-3.18/data/dirs/removed318.ixb", "synchronet-3.18", 6, 6, 0},
        {"wwiv-5/data/empty.dir", "wwiv-5", 0, 0, 0},
        {"wwiv-5/data/mixed.dir", "wwiv-5", 12, 12, 2150872083},
        {"wwiv-5/data/removed.dir", "wwiv-5", 6, 6, 29000},
        {"wwiv-5/data/drift.dir", "wwiv-5", 4, 4, 100000},
        {"mystic-1.12a39/empty.dir", "mystic-1.12", 0, 0, 0},
        {"mystic-1.12a39/mixed.dir", "mystic-1.12", 12, 12, 4501770},
        {"mystic-1.12a39/offline.dir", "mystic-1.12", 6, 6, 14000},
        {"mystic-1.12a39/removed.dir", "mystic-1.12", 2, 2, 1003},
        {"mystic-1.12a39/big500.dir", "mystic-1.12", 500, 500, 51201673},
        {"mystic-1.12a39/edge.dir", "mystic-1.12", 1, 1, 705032704},
        {"mystic-1.12a39/fdn_TICAREA.dir", "mystic-1.12", 3, 2, 9000},
        {"mystic-1.12a45/mixed.dir", "mystic-1.12", 12, 12, 4501770},
        {"mystic-1.12a45/fdn_TICAREA.dir", "mystic-1.12", 3, 2, 9000},
        {"mystic-1.12a45/big500.dir", "mystic-1.12", 500, 500, 51201673},
    };
    for (const auto& c : cases) {
        std::string path = boards + "/" + c.path;
        BaseTally tally = readFileBase(baseSourceOf(path, path));
        EXPECT_STREQ(tally.kind, c.kind) << c.path;
        EXPECT_EQ(tally.records, c.records) << c.path;
        EXPECT_EQ(tally.counted, c.counted) << c.path;
        EXPECT_EQ(tally.bytes, c.bytes) << c.path;
        // Unlike the built bases, these may have no finding at all. The message is evaluated only
        // when the check fails, so findings[0] is not touched while the list is empty.
        EXPECT_TRUE(tally.findings.empty()) << c.path << ": " << tally.findings[0].text;
    }
}

}  // namespace
}  // namespace zel
