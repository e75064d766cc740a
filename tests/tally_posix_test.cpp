// The listing rules that only POSIX systems can show: names that differ
// only in case are different files there, and symbolic links are followed.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tally/tally.h"
#include "tally_support.h"
#include "test_support.h"

namespace zel {
namespace {

using test::expectDosPathsFound;
using test::TempFolder;
using test::writeFile;
using test::writeSelfNamingFiles;

// (Names that differ only in case and symbolic links are POSIX's; the same
// on Windows is in windows_test.cpp.)

// A file area as a FILES.BBS listing shows it: the files, and the listing
// among them. Each line alone, then all in one listing.
TEST(FilesBbsStyle, SizesComeFromTheListingsFolder) {
    TempFolder folder;
    ::mkdir((folder / "area").c_str(), 0755);
    ::mkdir((folder / "area/SUBDIR").c_str(), 0755);
    writeFile(folder / "area/pkz204g.exe", std::string(202, 'x'));
    writeFile(folder / "area/README.TXT", std::string(17, 'x'));
    writeFile(folder / "area/Readme.txt", std::string(5, 'x'));
    writeFile(folder / "area/a-very-long-file-name.tar.gz", std::string(31, 'x'));
    writeFile(folder / "area/NAME-ONLY.ZIP", std::string(3, 'x'));
    writeFile(folder / "outside.txt", std::string(1000, 'x'));
    ASSERT_EQ(::symlink("pkz204g.exe", (folder / "area/LINKED.EXE").c_str()), 0);
    ASSERT_EQ(::symlink("gone.zip", (folder / "area/DANGLING.ZIP").c_str()), 0);
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes, notFound;
    } cases[] = {
        {"a name in another case", "PKZ204G.EXE  PKZIP 2.04g", 1, 202, 0},
        {"an exact name wins", "Readme.txt   Read me", 1, 5, 0},
        {"of several names, the first in sorted order", "readme.TXT   Read me", 1, 17, 0},
        {"a name alone", "NAME-ONLY.ZIP", 1, 3, 0},
        {"a name longer than 12 characters", "a-very-long-file-name.tar.gz  Sources", 1, 31, 0},
        {"a missing file", "MISSING.ZIP  Offline, ask the sysop", 1, 0, 1},
        {"a folder of that name", "subdir       Not a file", 1, 0, 1},
        {"a link to a file counts the file", "linked.exe   A link", 1, 202, 0},
        {"a link to nothing", "DANGLING.ZIP A link", 1, 0, 1},
        {"a name leading out of the folder", "../outside.txt  x", 1, 0, 1},
        {"the folder itself", ".  x", 1, 0, 1},
        {"the folder above", "..", 1, 0, 1},
        {"a comment", "-------- Utilities --------", 0, 0, 0},
        {"a comment naming a file", "-pkz204g.exe", 0, 0, 0},
        {"a continuation line", "             | more about PKZIP", 0, 0, 0},
        {"a continuation naming a file", " PKZ204G.EXE", 0, 0, 0},
        {"an empty line", "", 0, 0, 0},
    };
    std::int64_t allFiles = 0, allBytes = 0, allNotFound = 0;
    std::string all;
    for (const auto& c : cases) {
        writeFile(folder / "area/FILES.BBS", c.line + "\r\n");
        ListingScanner listing;
        DirectoryTally tally = scanListing(listing, writtenEntry(folder / "area/FILES.BBS", ""),
                                           ListingStyle::filesBbs);
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
        EXPECT_EQ(tally.filesNotFound, c.notFound) << c.what;
        allFiles += c.files;
        allBytes += c.bytes;
        allNotFound += c.notFound;
        all += c.line + "\n";
    }
    all += "FILES.BBS    this listing\n";
    writeFile(folder / "area/FILES.BBS", all);
    ListingScanner listing;
    DirectoryTally tally =
        scanListing(listing, writtenEntry(folder / "area/FILES.BBS", ""), ListingStyle::filesBbs);
    EXPECT_EQ(tally.fileCount, allFiles + 1);
    EXPECT_EQ(tally.byteTotal, allBytes + static_cast<std::int64_t>(all.size()));
    EXPECT_EQ(tally.filesNotFound, allNotFound);
}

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

// A tab ends a FILES.BBS name and starts a continuation line as a blank
// does; the default rule still knows only the blank.
TEST(FilesBbsStyle, ATabActsAsABlank) {
    TempFolder folder;
    writeFile(folder / "pkz204g.exe", std::string(202, 'x'));
    struct {
        const char* what;
        std::string line;
        std::int64_t files, bytes, notFound, pcboardFiles;
    } cases[] = {
        {"a tab after the name", "PKZ204G.EXE\tPKZIP 2.04g", 1, 202, 0, 1},
        {"tabs and blanks after the name", "PKZ204G.EXE \t PKZIP", 1, 202, 0, 1},
        {"a tab in column 1", "\tPKZ204G.EXE continued", 0, 0, 0, 1},
        {"a missing name before a tab", "GONE.ZIP\tOffline", 1, 0, 1, 1},
    };
    for (const auto& c : cases) {
        writeFile(folder / "FILES.BBS", c.line + "\r\n");
        ListingScanner listing;
        DirectoryTally tally =
            scanListing(listing, writtenEntry(folder / "FILES.BBS", ""), ListingStyle::filesBbs);
        EXPECT_EQ(tally.fileCount, c.files) << c.what;
        EXPECT_EQ(tally.byteTotal, c.bytes) << c.what;
        EXPECT_EQ(tally.filesNotFound, c.notFound) << c.what;
        EXPECT_EQ(scanListing(listing, writtenEntry(folder / "FILES.BBS", "")).fileCount,
                  c.pcboardFiles)
            << c.what;
    }
}

}  // namespace
}  // namespace zel
