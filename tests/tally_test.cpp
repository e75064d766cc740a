// The configuration's header and entry lines, the size field, the listing
// line rule, and real listing files from public BBS archives.
#include "tally/tally.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>

#include "reference_lines.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::TempFolder;
using test::writeFile;

using test::listingLine;

TEST(HeaderLines, FiveLinesMissingOnesEmpty) {
    TempFolder folder;
    struct {
        std::string bytes;
        HeaderLines headers;
        bool entriesFollow;
    } cases[] = {
        {dosLines({"one", "two", "three"}), {"one", "two", "three", "", ""}, false},
        {dosLines({"1", "2", "3", "4", "5"}), {"1", "2", "3", "4", "5"}, false},
        {dosLines({"@X0E1", "", "3", "4", "5", "entry"}), {"@X0E1", "", "3", "4", "5"}, true},
        {"", {"", "", "", "", ""}, false},
    };
    for (const auto& c : cases) {
        writeFile(folder / "cfg", c.bytes);
        TextLineReader config;
        openText(config, folder / "cfg", FailurePoint::openConfig, FailurePoint::readConfig,
                 "configuration");
        EXPECT_EQ(readHeaderLines(config), c.headers) << c.bytes;
        EXPECT_EQ(!atEnd(config), c.entriesFollow) << c.bytes;
    }
}

TEST(CutEntry, ByColumnAlone) {
    const std::string long300 = "areas/util.lst" + std::string(18, ' ') + std::string(268, 'd');
    struct {
        const char* what;
        std::string line;
        std::string path, description;
    } cases[] = {
        {"a bare name", "UTIL.LST", "UTIL.LST", ""},
        {"a name of nine characters", "ABCDE.LST", "ABCDE.LST", ""},
        {"path then description at column 33", "util.lst" + std::string(24, ' ') + "Utilities",
         "util.lst", "Utilities"},
        {"description at column 34 keeps its blank",
         "util.lst" + std::string(25, ' ') + "Utilities", "util.lst", " Utilities"},
        {"description keeps trailing blanks", "u.lst" + std::string(27, ' ') + "Games  ", "u.lst",
         "Games  "},
        {"a line of 32 characters has no description", "u.lst" + std::string(27, ' '), "u.lst", ""},
        {"a path longer than 31 characters runs into the description",
         "areas/very/long/path/to/the/listing.lst", "areas/very/long/path/to/the/lis", "ing.lst"},
        {"column 32 is not looked at", std::string(31, 'p') + "XDesc", std::string(31, 'p'),
         "Desc"},
        {"an all-blank line", std::string(40, ' '), "", std::string(8, ' ')},
        {"an empty line", "", "", ""},
        {"a 300-character line: description is columns 33 to 255", long300.substr(0, 255),
         "areas/util.lst", std::string(223, 'd')},
    };
    for (const auto& c : cases) {
        DirectoryEntry entry = cutEntry(c.line);
        EXPECT_EQ(entry.listingPath, c.path) << c.what;
        EXPECT_EQ(entry.description, c.description) << c.what;
    }
}

TEST(ParseSize, ReadsDecimalAndHexadecimalFields) {
    struct {
        const char* field;
        std::int32_t value;
    } cases[] = {
        {"     123", 123},
        {"123     ", 0},
        {"12345678", 12345678},
        {"     $1F", 31},
        {"    $1f", 31},
        {"    -512", -512},
        {"    +512", 512},
        {"   -$100", -256},
        {"$FFFFFFF", 268435455},
        {"", 0},
        {"        ", 0},
        {"       -", 0},
        {"       $", 0},
        {"      -$", 0},
        {"  12 345", 0},
        {"  12,345", 0},
        {"   $1G", 0},
        {"     1A", 0},
        {"\t    123", 0},
        {"  - 12", 0},
        {"--12", 0},
        {"99999999", 99999999},
        {"0", 0},
        {"00000042", 42},
        {"$", 0},
        {"1", 1},
        {"   12/3", 0},
        {"        ", 0},
        {"       7", 7},
        {"7       ", 0},
        {" 1 2 3 4", 0},
        {"0000000A", 0},
        {"   \xB9\xB9\xB9\xB9", 0},
        {"1234567:", 0},
        {"/1234567", 0},
        {"   0 123", 0},
        {" \x80\x80\x80"
         "1234",
         0},
        {"       \xA0", 0},
        {"\x10\x10\x10\x10"
         "1234",
         0},
    };
    // Each field in a listing, among plain file lines and continuation lines
    // and in every place of a group of four: the scan reads lines in groups,
    // and a field must add the same whatever its neighbours.
    TempFolder folder;
    for (const auto& c : cases) {
        std::string field = c.field;
        if (field.size() != 8) continue;
        for (std::size_t place = 0; place < 4; ++place) {
            // Two plain files, and a continuation whose columns 14 to 21 hold digits.
            std::vector<std::string> group = {
                "FILENAME.ZIP " + field + " 01-01-95  y", listingLine("PLAIN.ZIP", "1", " x"),
                " " + listingLine("CONTINUED", "9999", " not a file").substr(1),
                listingLine("PLAIN.ZIP", "1", " x")};
            std::rotate(group.begin(), group.begin() + static_cast<std::ptrdiff_t>(place),
                        group.end());
            group.push_back(std::string(31, ' ') + "| a continuation");
            writeFile(folder / "sizes.lst", dosLines(group));
            TextLineReader reader;
            DirectoryTally scanned = scanListing(reader, {folder / "sizes.lst", ""});
            EXPECT_EQ(scanned.fileCount, 3) << "'" << c.field << "' in place " << place;
            EXPECT_EQ(scanned.byteTotal, 2 + c.value) << "'" << c.field << "' in place " << place;
        }
    }

    for (const auto& c : cases) {
        EXPECT_EQ(parseSize(c.field), c.value) << "'" << c.field << "'";
        // In a file line the field of columns 14 to 21 must read the same.
        std::string field = c.field;
        if (field.size() != 8) continue;
        DirectoryTally tally;
        tallyLine(tally, "FILENAME.ZIP " + field + " 01-01-95  description");
        EXPECT_EQ(tally.byteTotal, c.value) << "in a file line: '" << c.field << "'";
    }
}

TEST(TallyLine, ContinuationAndFileLines) {
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes;
    } cases[] = {
        {"size right-justified", "PKZ204G.EXE       123 02-01-93  PKZIP", 1, 123},
        {"size left-aligned", "PKZ204G.EXE  123      02-01-93", 1, 0},
        {"a bare name of 12 characters", "NETHACK3.ZIP", 1, 0},
        {"a name and a short size field", "FILE.ZIP       42", 1, 42},
        {"a title in column 1", "Utilities for DOS and OS/2", 1, 0},
        {"a rule of dashes", std::string(60, '-'), 1, 0},
        {"nine digits: only columns 14 to 21 are read", "BIG.ZIP      123456789 01-01-95", 1,
         12345678},
        {"hexadecimal size", "TDE32.ZIP      $3A2F0 03-03-94", 1, 238320},
        {"a continuation line", "                               | more text", 0, 0},
        {"a continuation of one blank", " ", 0, 0},
        {"a tab in column 1 makes a file line", "\t     123 x", 1, 0},
        {"an empty line is not a file line", "", 0, 0},
    };
    for (const auto& c : cases) {
        DirectoryTally tally;
        tallyLine(tally, c.line);
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
    }
}

TEST(ScanListing, CountsAWholeListing) {
    TempFolder folder;
    struct {
        const char* what;
        std::string bytes;
        std::int64_t files, bytesTotal;
    } cases[] = {
        {"files and continuations",
         dosLines({listingLine("A.ZIP", "100", " 01-01-90 first"),
                   "                               | more",
                   listingLine("B.ZIP", "$10", " 01-01-90 second"), "", "C.ZIP"}),
         3, 116},
        {"only continuation lines", dosLines({"  one", "  two"}), 0, 0},
        {"an empty listing", "", 0, 0},
        {"lines after a Ctrl-Z are not counted",
         dosLines({listingLine("A.ZIP", "100")}) + "\x1a" + dosLines({listingLine("B.ZIP", "200")}),
         1, 100},
        {"line feeds alone",
         listingLine("A.ZIP", "100", " x\n") + listingLine("B.ZIP", "200", " y\n") +
             "    continued\n",
         2, 300},
    };
    for (const auto& c : cases) {
        writeFile(folder / "list", c.bytes);
        TextLineReader listing;
        DirectoryTally tally = scanListing(listing, {folder / "list", "x"});
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytesTotal) << c.what;
    }
}

TEST(ScanListing, SizesAddUpPast32Bits) {
    TempFolder folder;
    std::vector<std::string> lines(30, "HUGE.ISO     99999999 01-01-99");
    writeFile(folder / "list", dosLines(lines));
    TextLineReader listing;
    DirectoryTally tally = scanListing(listing, {folder / "list", ""});
    EXPECT_EQ(tally.fileCount, 30);
    EXPECT_EQ(tally.byteTotal, 30LL * 99999999);
}

TEST(ScanListing, AnEmptyPathOpensNothing) {
    TextLineReader listing;
    DirectoryTally tally = scanListing(listing, {"", "No listing"});
    EXPECT_EQ(tally.fileCount, 0);
    EXPECT_EQ(tally.byteTotal, 0);
    EXPECT_EQ(listing.fd, -1);
}

TEST(ScanListing, OneReaderServesManyListings) {
    TempFolder folder;
    writeFile(folder / "a", dosLines({listingLine("A.ZIP", "100"), listingLine("B.ZIP", "200")}));
    writeFile(folder / "b", listingLine("C.ZIP", "7"));
    TextLineReader listing;
    DirectoryTally first = scanListing(listing, {folder / "a", ""});
    DirectoryTally second = scanListing(listing, {folder / "b", ""});
    DirectoryTally again = scanListing(listing, {folder / "a", ""});
    EXPECT_EQ(first.fileCount, 2);
    EXPECT_EQ(first.byteTotal, 300);
    EXPECT_EQ(second.fileCount, 1);
    EXPECT_EQ(second.byteTotal, 7);
    EXPECT_EQ(again.byteTotal, 300);
}

// Random listings of the bytes that matter (line ends, Ctrl-Z, blanks, digits,
// signs, "$", NUL, 8-bit bytes) tally as the line rules say, line by line.
TEST(ScanListing, RandomBytesTallyAsTheRulesSay) {
    const char alphabet[] = "\r\n\r\n\x1a      0123456789$-+aF\t\x00\xC4\xFF|";
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<std::size_t>(state >> 33);
    };
    TempFolder folder;
    for (int round = 0; round < 300; ++round) {
        std::string bytes;
        std::size_t length = next() % (round < 250 ? 600 : 300000);
        for (std::size_t i = 0; i < length; ++i) bytes += alphabet[next() % (sizeof alphabet - 1)];
        writeFile(folder / "list", bytes);
        DirectoryTally expected;
        for (const std::string& line : test::referenceLines(bytes)) {
            if (line.empty() || line[0] == ' ') continue;
            expected.fileCount += 1;
            expected.byteTotal += parseSize(columns(line, 14, 8));
        }
        TextLineReader listing;
        DirectoryTally tally = scanListing(listing, {folder / "list", ""});
        ASSERT_EQ(tally.fileCount, expected.fileCount) << "round " << round;
        ASSERT_EQ(tally.byteTotal, expected.byteTotal) << "round " << round;
    }
}

// Listing paths written under DOS, found in a tree made on this host. Each
// file holds one line naming itself, so the test sees which one was found.
struct DosPathCase {
    std::string written;
    std::string found;  // the file found, or "" when none
    int code;           // when none: 2 for a missing file, 3 for a missing folder
};

// Looks each path up in `folder`, where each file names itself.
void expectDosPathsFound(const TempFolder& folder, const std::vector<DosPathCase>& cases) {
    char here[4096];
    ASSERT_NE(::getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(::chdir(folder.path.c_str()), 0);
    for (const auto& c : cases) {
        int code = 0;
        std::string found = findDosPath(c.written, code);
        if (c.found.empty()) {
            EXPECT_EQ(found, "") << c.written;
            EXPECT_EQ(code, c.code) << c.written;
            TextLineReader listing;
            try {
                scanListing(listing, {c.written, ""});
                ADD_FAILURE() << c.written << " was found";
            } catch (const RunError& error) {
                EXPECT_EQ(error.code, c.code) << c.written;
                EXPECT_EQ(error.detail,
                          "cannot open listing '" + c.written + "': No such file or directory");
            }
        } else {
            ASSERT_NE(found, "") << c.written;
            EXPECT_EQ(test::readFile(found).substr(22), c.found) << c.written;
            TextLineReader listing;
            EXPECT_EQ(scanListing(listing, {c.written, ""}).byteTotal, 1) << c.written;
        }
    }
    ASSERT_EQ(::chdir(here), 0);
}

void writeSelfNamingFiles(const TempFolder& folder, const std::vector<const char*>& folders,
                          const std::vector<const char*>& files) {
    for (const char* sub : folders) test::makeFolder(folder / sub);
    for (const char* file : files) {
        writeFile(folder / file, listingLine("A.ZIP", "1", std::string(" ") + file));
    }
}

TEST(DosPaths, FoundWithoutRegardToCase) {
    TempFolder folder;
    writeSelfNamingFiles(folder, {"pcb", "Files", "Mixed", "Mixed/Case"},
                         {"pcb/dir1", "Files/Util.Lst", "Mixed/Case/Deep.lst"});
    std::string absolute = folder.path;  // "/tmp/zel_cnt_test.XXXXXX", written the DOS way
    if (absolute.size() >= 2 && absolute[1] == ':') absolute.erase(0, 2);  // Windows' own drive
    std::replace(absolute.begin(), absolute.end(), '/', '\\');
    for (char& c : absolute) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    expectDosPathsFound(folder, {
                                    {"PCB\\DIR1", "pcb/dir1", 0},
                                    {"pcb/DIR1", "pcb/dir1", 0},
                                    {"C:PCB\\DIR1", "pcb/dir1", 0},
                                    {"C:" + absolute + "\\PCB\\DIR1", "pcb/dir1", 0},
                                    {"c:\\" + absolute.substr(1) + "\\mixed\\CASE\\deep.LST",
                                     "Mixed/Case/Deep.lst", 0},
                                    {"FILES\\util.lst", "Files/Util.Lst", 0},
                                    {"PCB\\\\DIR1", "pcb/dir1", 0},
                                    {"PCB\\MISSING", "", 2},
                                    {"NOFOLDER\\DIR1", "", 3},
                                    {"PCB\\DIR1\\MORE", "", 3},
#ifndef _WIN32
                                    {"C:", "", 2},  // on Windows the current folder of drive C:
#endif
                                });
}

#ifndef _WIN32
// Names that differ only in case are different files on POSIX (on Windows
// they are one and the same).
TEST(DosPaths, OfNamesDifferingInCaseTheSameOneIsFound) {
    TempFolder folder;
    writeSelfNamingFiles(folder, {"Files"}, {"Files/Util.Lst", "Files/UTIL.LST", "Files/util.lst"});
    expectDosPathsFound(folder, {
                                    {"FILES\\util.lst", "Files/util.lst", 0},  // an exact name wins
                                    {"Files\\UTIL.lst", "Files/UTIL.LST",
                                     0},  // of several, the first in sorted order
                                });
}
#endif

// Real listing files from public BBS archives, read where they are kept (they
// are not ours to commit). Their expected counts are those the archive notes
// give for the tool's rules.
TEST(RealListings, GiveTheirKnownCounts) {
    const std::string folder = ZEL_REALDATA_DIR;
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) {
        GTEST_SKIP() << "no real listings at " << folder << "; this test needs that folder";
    }
    struct {
        const char* file;
        std::int64_t files, bytes;
    } cases[] = {
        {"wccpm_PCB_DIR1", 7, 123183},      {"wccpm_PCB_DIR89", 351, 5423568},
        {"wccpm_PCB_DIR226", 221, 5777997}, {"wccpm_PCB_DIR417", 22, 214597},
        {"wccpm_PCB_DIR166", 11, 914276},   {"wccpm_RBBS_226.DIR", 221, 5777997},
        {"wccpm_SF_SFFILES.89", 351, 1029}, {"wccpm_MAX_HC089.BBS", 345, 0},
        {"bfds_FILES.BBS", 842, 0},         {"superhackerdocs_FILES.BBS", 131, 0},
    };
    for (const auto& c : cases) {
        TextLineReader listing;
        DirectoryTally tally = scanListing(listing, {folder + "/" + c.file, ""});
        EXPECT_EQ(tally.fileCount, c.files) << c.file;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.file;
    }
}

}  // namespace
}  // namespace zel
