// What the file-base readers find in bases that are not as the board writes
// them, how a file is told to be of one kind or of none, and the run errors
// of a base that cannot be opened or read.
#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <string>

#include "base_fixtures.h"
#include "bases/bases.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using namespace test;

BaseTally readIn(const TempFolder& folder, const std::map<std::string, std::string>& files,
                 const std::string& listing) {
    for (const auto& [name, bytes] : files) writeFile(folder / name, bytes);
    std::string path = folder / listing;
    return readFileBase(baseSourceOf(path, path));
}

struct FindingCase {
    const char* what;
    std::map<std::string, std::string> files;
    std::string listing;
    BaseFindingKind kind;
    std::int64_t record;
    const char* textHas;
    std::int64_t counted;
};

// Bytes that read as 124 Mystic records and 121 Renegade ones alike: every
// length byte and flag in range for both, one name ("A") for both.
std::string mysticAndRenegadeAlike() {
    std::string bytes(121 * 124, 'A');
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        std::size_t mystic = at % 121, renegade = at % 124;
        if (mystic == 0 || mystic == 79 || mystic == 110 || renegade == 0 || renegade == 13 ||
            renegade == 76 || renegade == 123)
            bytes[at] = '\0';
    }
    bytes[0] = 1;
    return bytes;
}

TEST(FileBaseFindings, NameTheRecordAndWhatIsWrong) {
    // Records past the first block, which the kind is recognised by.
    const std::string firstBlock = repeated(mysticRecord("A.ZIP", 1), 34);
    const FindingCase cases[] = {
        {"a Synchronet name with no end", {{"a.sid", smbRecord(1, 5, std::string(65, 'N'))},
                                           {"a.shd", smbHeader()}},
         "a.sid", BaseFindingKind::badName, 1, "fills its field", 1},
        {"an empty Mystic name", {{"a.dir", mysticRecord("A.ZIP", 1) + mysticRecord("", 2)}},
         "a.dir", BaseFindingKind::badName, 2, "the name is empty", 2},
        {"a Mystic name with a control character",
         {{"a.dir", firstBlock + mysticRecord("BAD\x07.ZIP", 1)}}, "a.dir",
         BaseFindingKind::badName, 35, "'BAD?.ZIP' is not text", 35},
        {"WWIV's header counting 5 of 3",
         {{"a.dir", wwivHeader(5) + repeated(wwivRecord("A       .ZIP", 10), 3)}}, "a.dir",
         BaseFindingKind::headerCount, 0, "the header counts 5 files, the base holds 3", 3},
        {"a Renegade size below 0", {{"A.DIR", renegadeRecord("A       .ZIP", -5)}}, "A.DIR",
         BaseFindingKind::badSize, 1, "below 0", 1},
        {"a Synchronet 3.18 description past the .dat",
         {{"a.ixb", ixbRecord("A", "ZIP", 0) + ixbRecord("B", "ZIP", 118)},
          {"a.dat", std::string(118, ' ')}},
         "a.ixb", BaseFindingKind::badOffset, 2, "at 118", 2},
        // A length byte past its field part way: no Mystic 1.12 base, and nothing counts.
        {"a Mystic record not of 1.12",
         {{"a.dir", firstBlock + std::string(1, '\xC8') + mysticRecord("C", 3).substr(1)}},
         "a.dir", BaseFindingKind::notThisKind, 35, "no Mystic 1.12 base", 0},
        {"Mystic flags above 0x3F", {{"a.dir", firstBlock + mysticRecord("C.ZIP", 3, 0x40)}},
         "a.dir", BaseFindingKind::notThisKind, 35, "flags", 0},
        // One odd record in the second 256 KiB block, plain blocks around it:
        // the run counts a plain block in one pass, this one record by record.
        {"a Mystic record not of 1.12 in the second block",
         {{"a.dir", repeated(mysticRecord("A.ZIP", 1), 2200) + mysticRecord("C.ZIP", 3, 0x40) +
                        repeated(mysticRecord("B.ZIP", 2), 2200)}},
         "a.dir", BaseFindingKind::notThisKind, 2201, "flags", 0},
        {"a Renegade record not of 1.20 in the second block",
         {{"A.DIR", repeated(renegadeRecord("A       .ZIP", 1), 2200) + std::string(1, '\x0D') +
                        renegadeRecord("C       .ZIP", 3).substr(1) +
                        repeated(renegadeRecord("B       .ZIP", 2), 2200)}},
         "A.DIR", BaseFindingKind::notThisKind, 2201, "a name's length byte", 0},
        {"a WWIV name past its field in the second block",
         {{"a.dir", wwivHeader(4401) + repeated(wwivRecord("A       .ZIP", 1), 2200) +
                        wwivRecord("NAME_RUNS_PAST", 3) +
                        repeated(wwivRecord("B       .ZIP", 2), 2200)}},
         "a.dir", BaseFindingKind::notThisKind, 2201, "a name runs past its field", 0},
        {"a first block not of Mystic 1.12", {{"a.dir", mysticRecord("C.ZIP", 3, 0x40)}}, "a.dir",
         BaseFindingKind::unknownBinary, 0, "no 121-byte Mystic 1.12 records", 0},
        // 256-byte records whose names run past 1.12 A49's field: neither Mystic's, nor any kind.
        {"no Mystic 1.12 A49", {{"a.dir", repeated(std::string(1, '\xFF') + std::string(255, 'x'), 3)}},
         "a.dir", BaseFindingKind::unknownBinary, 0, "nor 256-byte 1.12 A49 ones", 0},
        {"a message base's index", {{"m.sid", smbRecord(1, 5, "MSG")}, {"m.shd", smbHeader(0x0310, 0)}},
         "m.sid", BaseFindingKind::unknownBinary, 0, "binary, and no file base", 0},
        {"text", {{"a.txt", "FILE.ZIP 1234 a file\r\n"}}, "a.txt", BaseFindingKind::unknownBinary,
         0, "no file base the tool knows", 0},
        {"two kinds alike", {{"a.dir", mysticAndRenegadeAlike()}}, "a.dir",
         BaseFindingKind::twoKinds, 0, "mystic-1.12 and renegade-1.20 alike", 0},
    };
    for (const FindingCase& c : cases) {
        TempFolder folder;
        BaseTally tally = readIn(folder, c.files, c.listing);
        ASSERT_EQ(tally.findings.size(), 1u) << c.what;
        const BaseFinding& finding = tally.findings[0];
        EXPECT_EQ(finding.kind, c.kind) << c.what;
        EXPECT_EQ(finding.record, c.record) << c.what;
        EXPECT_NE(finding.text.find(c.textHas), std::string::npos) << c.what << ": " << finding.text;
        EXPECT_EQ(tally.counted, c.counted) << c.what;
        if (c.counted == 0) {
            EXPECT_EQ(tally.bytes, 0) << c.what;
        }
        // The run looks for none of these, yet counts as the check does.
        EXPECT_EQ(figuresOf(readForTheRun(folder / c.listing)), figuresOf(tally)) << c.what;
    }
}

// Of 25 bad names, the first 20 are kept and all 25 counted.
TEST(FileBaseFindings, KeepTwentyOfEachKind) {
    TempFolder folder;
    std::string dir = repeated(mysticRecord("", 1), 25) + mysticRecord("GOOD.ZIP", 2);
    BaseTally tally = readIn(folder, {{"a.dir", dir + "cut"}}, "a.dir");
    EXPECT_EQ(tally.counted, 26);
    EXPECT_EQ(tally.findingCounts[static_cast<std::size_t>(BaseFindingKind::badName)], 25);
    EXPECT_EQ(tally.findingCounts[static_cast<std::size_t>(BaseFindingKind::cutShort)], 1);
    ASSERT_EQ(tally.findings.size(), 21u);
    EXPECT_EQ(tally.findings[19].record, 20);
    EXPECT_EQ(tally.findings[20].kind, BaseFindingKind::cutShort);
    EXPECT_EQ(tally.findings[20].record, 27);
}

// Sizes add up to INT64_MAX and stay there, never wrapping below it.
TEST(FileBaseFindings, BytesSaturate) {
    TempFolder folder;
    const std::string record = smbRecord(1, 0xFFFFFFFFFFFFu, "BIG.ISO");  // 2^48 - 1 bytes
    BaseTally below = readIn(folder, {{"a.sid", repeated(record, 32000)}, {"a.shd", smbHeader()}},
                             "a.sid");
    EXPECT_EQ(below.bytes, 32000 * static_cast<std::int64_t>(0xFFFFFFFFFFFF));
    EXPECT_FALSE(below.bytesSaturated);
    BaseTally past = readIn(folder, {{"b.sid", repeated(record, 33000)}, {"b.shd", smbHeader()}},
                            "b.sid");
    EXPECT_EQ(past.counted, 33000);
    EXPECT_EQ(past.bytes, INT64_MAX);
    EXPECT_TRUE(past.bytesSaturated);
    EXPECT_EQ(figuresOf(readForTheRun(folder / "a.sid")), figuresOf(below));
    EXPECT_EQ(figuresOf(readForTheRun(folder / "b.sid")), figuresOf(past));
}

struct ErrorCase {
    const char* what;
    std::map<std::string, std::string> files;
    std::string listing;
    int code;
    FailurePoint point;
    const char* detailHas;
};

TEST(FileBaseErrors, FailTheRunWithThePathAndTheReason) {
    const ErrorCase cases[] = {
        {"a missing base", {}, "none.dir", kDosFileNotFound, FailurePoint::openListing,
         "none.dir': No such file or directory"},
        {"an index with no .shd", {{"a.sid", smbRecord(1, 1, "A")}}, "a.sid", kDosFileNotFound,
         FailurePoint::openListing, "its header file '"},
        {"an index with no .dat", {{"a.ixb", ixbRecord("A", "ZIP", 0)}}, "a.ixb",
         kDosFileNotFound, FailurePoint::openListing, "its data file '"},
#ifdef ZEL_HAVE_SQLITE
        {"no database after SQLite's header",
         {{"a.sqlite3", std::string("SQLite format 3\0", 16) + std::string(4000, '\x5A')}},
         "a.sqlite3", kDosGeneralFailure, FailurePoint::openListing, "a.sqlite3': "},
#else
        {"an SQLite base without SQLite",
         {{"a.sqlite3", std::string("SQLite format 3\0", 16) + std::string(100, '\0')}},
         "a.sqlite3", kDosGeneralFailure, FailurePoint::openListing, "need SQLite"},
#endif
    };
    for (const ErrorCase& c : cases) {
        TempFolder folder;
        try {
            readIn(folder, c.files, c.listing);
            ADD_FAILURE() << c.what << ": no run error";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, c.code) << c.what << ": " << error.detail;
            EXPECT_EQ(error.point, c.point) << c.what;
            EXPECT_NE(error.detail.find("cannot open listing '" + (folder / c.listing)),
                      std::string::npos)
                << c.what << ": " << error.detail;
            EXPECT_NE(error.detail.find(c.detailHas), std::string::npos)
                << c.what << ": " << error.detail;
        }
    }
}

// A read that fails part way through a base fails the run at the
// listing-read point, in the system's words.
int readsBeforeFailing = 0;
ssize_t failingRead(int fd, void* into, std::size_t size) {
    if (readsBeforeFailing-- == 0) {
        errno = EIO;
        return -1;
    }
    return systemFileServices().read(fd, into, size < 1000 ? size : 1000);  // small reads
}

TEST(FileBaseErrors, AFailedReadFailsAtTheListingReadPoint) {
    TempFolder folder;
    writeFile(folder / "a.dir", repeated(mysticRecord("A.ZIP", 1), 40));
    std::string path = folder / "a.dir";
    fileServices.read = failingRead;
    readsBeforeFailing = 3;  // the fourth read of the first block fails
    try {
        readFileBase(baseSourceOf(path, path));
        ADD_FAILURE() << "no run error";
    } catch (const RunError& error) {
        EXPECT_EQ(error.point, FailurePoint::readListing);
        EXPECT_EQ(error.code, kDosGeneralFailure);
        EXPECT_EQ(error.detail, "cannot read listing '" + path + "': Input/output error");
    }
    fileServices = systemFileServices();
}

}  // namespace
}  // namespace zel
