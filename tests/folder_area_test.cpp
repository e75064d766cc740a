// --listing=folder: an area's files are the regular files directly in its
// folder. What counts and what is left out, the folder found the DOS way,
// its errors, and auto and the check on configurations that name folders.
#include "tally/folder_area.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tally/tally.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::TempFolder;
using test::writeFile;

// What a case puts in the area's folder, area/Util.
enum Content {
    file,
    emptyFile,
    dotFile,
    subFolder,
    linkToFile,
    linkToFolder,
    dangling,
    loop,
    fifo
};

// Needs area/Util to exist already, which the test sees to with makeFolders. A failed ASSERT here
// leaves only this function, not the test that called it, so the test still runs on to its own
// checks.
void make(const TempFolder& folder, Content content) {
    std::string area = folder / "area/Util/";
    switch (content) {
        case file:
            writeFile(area + "PKZ204G.EXE", std::string(202, 'x'));
            break;
        case emptyFile:
            writeFile(area + "empty.txt", "");
            break;
        case dotFile:
            writeFile(area + ".hidden", std::string(7, 'x'));
            // Two dot files from the one content, so the expected dotFiles is 2 wherever this
            // appears.
            writeFile(area + ".upload.tmp", std::string(9, 'x'));
            break;
        case subFolder:
            ASSERT_EQ(::mkdir((area + "sub").c_str(), 0755), 0);
            // If the sub-folder were entered, these 50 bytes would show up in the byte total,
            // which the expected figures leave at 0.
            writeFile(area + "sub/inner.zip", std::string(50, 'x'));
            break;
        case linkToFile:
            writeFile(folder / "outside.zip", std::string(31, 'x'));
            // A relative link target is resolved from the folder holding the link, so this one
            // climbs from area/Util to the top of the temporary folder. The count must give the 31
            // bytes of outside.zip, not the length of the link itself.
            ASSERT_EQ(::symlink("../../outside.zip", (area + "LINKED.ZIP").c_str()), 0);
            break;
        case linkToFolder:
            ASSERT_EQ(::symlink("..", (area + "up").c_str()), 0);
            break;
        case dangling:
            ASSERT_EQ(::symlink("gone.zip", (area + "DANGLING.ZIP").c_str()), 0);
            break;
        case loop:
            // The link names itself, so following it can never end at a file.
            ASSERT_EQ(::symlink("round", (area + "round").c_str()), 0);
            break;
        case fifo:
            ASSERT_EQ(::mkfifo((area + "pipe").c_str(), 0644), 0);  // opened, it would hang
            break;
    }
}

// Six fields of one 8-byte type leave no padding between them, which is what lets the test compare
// two of these with memcmp. The order matters, as both the cases and the figures found are filled
// in by position.
struct Figures {
    std::int64_t files, bytes, subFolders, dotFiles, links, others;
};

// Each case is run once for each of three spellings of the same folder, through both the survey
// and the plain scan. The last case adds up the ones before it: 202 + 0 + 31 is 233 bytes in 3
// files, and the links to a folder, to nothing and to itself make 3 links.
TEST(FolderStyle, CountsTheRegularFilesDirectlyInTheFolder) {
    struct {
        const char* what;
        std::vector<Content> contents;
        Figures expected;
    } cases[] = {
        {"an empty folder", {}, {0, 0, 0, 0, 0, 0}},
        {"a file", {file}, {1, 202, 0, 0, 0, 0}},
        {"an empty file counts", {emptyFile}, {1, 0, 0, 0, 0, 0}},
        {"dot files are left out", {dotFile}, {0, 0, 0, 2, 0, 0}},
        {"a sub-folder is not entered", {subFolder}, {0, 0, 1, 0, 0, 0}},
        {"a link counts the file it leads to", {linkToFile}, {1, 31, 0, 0, 0, 0}},
        {"a link to a folder counts nothing", {linkToFolder}, {0, 0, 0, 0, 1, 0}},
        {"a link to nothing counts nothing", {dangling}, {0, 0, 0, 0, 1, 0}},
        {"a link round in a loop counts nothing", {loop}, {0, 0, 0, 0, 1, 0}},
        {"a FIFO counts nothing and is never opened", {fifo}, {0, 0, 0, 0, 0, 1}},
        {"all of them",
         {file, emptyFile, dotFile, subFolder, linkToFile, linkToFolder, dangling, loop, fifo},
         {3, 233, 1, 2, 3, 1}},
    };
    for (const auto& c : cases) {
        // The folder on disk is always area/Util; a drive letter, backslashes, other case and a
        // trailing backslash must all lead to it with the same figures.
        for (const char* written : {"area/Util", "C:AREA\\UTIL", "Area\\util\\"}) {
            // A new folder for each spelling, since mkdir, symlink and mkfifo in make would fail
            // on names left from the pass before.
            TempFolder folder;
            test::makeFolders(folder / "area/Util");
            for (Content content : c.contents) make(folder, content);
            // The names written are relative, so the scan has to run from inside the temporary
            // folder. The old working folder is kept here and put back before the results are
            // checked.
            char here[4096];
            ASSERT_NE(::getcwd(here, sizeof here), nullptr);
            ASSERT_EQ(::chdir(folder.path.c_str()), 0);
            ListingScanner listing;
            ListingSurvey count =
                surveyListing(listing, writtenEntry(written, ""), ListingStyle::folder);
            DirectoryTally tally =
                scanListing(listing, writtenEntry(written, ""), ListingStyle::folder);
            ASSERT_EQ(::chdir(here), 0);
            std::string what = std::string(c.what) + ", written " + written;
            const FolderLeftOut& leftOut = count.leftOut;
            Figures got{count.folder.tally.fileCount, count.folder.tally.byteTotal,
                        leftOut.subFolders,           leftOut.dotFiles,
                        leftOut.links,                leftOut.others};
            // Compares all six figures at once; the message then spells out each one, as a failed
            // memcmp would not show which differs.
            EXPECT_EQ(std::memcmp(&got, &c.expected, sizeof got), 0)
                << what << ": " << got.files << " files, " << got.bytes << " bytes, "
                << got.subFolders << " sub-folders, " << got.dotFiles << " dot files, " << got.links
                << " links, " << got.others << " others";
            EXPECT_EQ(tally.fileCount, c.expected.files) << what;
            EXPECT_EQ(tally.byteTotal, c.expected.bytes) << what;
            EXPECT_EQ(tally.style, ListingStyle::folder) << what;
            // Links that lead nowhere are left out of the folder's count and must not be reported
            // as files not found.
            EXPECT_EQ(tally.filesNotFound, 0) << what;
        }
    }
}

// The two functions below are plugged in as plain function pointers and can capture nothing, so
// the error a case wants reaches them through this variable. It must be set before the scan
// starts.
int failedFolderError = 0;

FolderStream* folderThatCannotBeOpened(const char*) {
    errno = failedFolderError;
    return nullptr;
}

// Gives -1 with errno set on the first read, so the folder has been opened by the real service
// before the failure comes.
int folderThatCannotBeRead(FolderStream*, FolderEntry&) {
    errno = failedFolderError;
    return -1;
}

RunError folderFailure(const std::string& written) {
    try {
        ListingScanner scanner;
        scanListing(scanner, writtenEntry(written, ""), ListingStyle::folder);
    } catch (const RunError& error) {
        return error;
    }
    // Reached only when the scan succeeds. No case expects this text, so a scan that should have
    // failed shows up as a mismatch in the checks.
    return {0, FailurePoint::interrupt, "no failure"};
}

// One errno can end in different codes: with ENOENT, a missing last part gives kDosFileNotFound,
// while a missing folder on the way to it gives kDosPathNotFound. The point differs too: a refused
// open (EACCES) is reported as a failed read, but running out of descriptors (EMFILE) as a failed
// open.
TEST(FolderStyle, FailsAsAListingDoes) {
    TempFolder folder;
    test::makeFolders(folder / "area/Util");
    writeFile(folder / "area/FILES.BBS", "A.ZIP\r\n");
    struct {
        const char* what;
        std::string written;
        // Replacements for the folder services; null leaves the real one in place.
        FolderStream* (*open)(const char*);
        int (*read)(FolderStream*, FolderEntry&);
        // The errno the replacement gives, 0 where the failure comes from the real file system.
        int error;
        int code;
        FailurePoint point;
        const char* reason;
    } cases[] = {
        {"a file named where a folder is wanted", folder / "area/FILES.BBS", nullptr, nullptr, 0,
         kDosPathNotFound, FailurePoint::openListing, "Not a directory"},
        {"a file named the DOS way", folder / "AREA\\files.bbs", nullptr, nullptr, 0,
         kDosPathNotFound, FailurePoint::openListing, "Not a directory"},
        {"a missing folder", folder / "area/GONE", nullptr, nullptr, 0, kDosFileNotFound,
         FailurePoint::openListing, "No such file or directory"},
        {"a missing folder on the way", folder / "gone/UTIL", nullptr, nullptr, 0, kDosPathNotFound,
         FailurePoint::openListing, "No such file or directory"},
        {"a folder that may not be read", folder / "area/Util", folderThatCannotBeOpened, nullptr,
         EACCES, kDosAccessDenied, FailurePoint::readListing, "Permission denied"},
        {"a folder that fails as it is read", folder / "area/Util", nullptr, folderThatCannotBeRead,
         EIO, kDosGeneralFailure, FailurePoint::readListing, "Input/output error"},
        {"no descriptor left", folder / "area/Util", folderThatCannotBeOpened, nullptr, EMFILE,
         kDosTooManyOpenFiles, FailurePoint::openListing, "Too many open files"},
    };
    for (const auto& c : cases) {
        if (c.open) fileServices.openFolder = c.open;
        if (c.read) fileServices.readFolder = c.read;
        failedFolderError = c.error;
        RunError error = folderFailure(c.written);
        // The services are shared by the whole program, so they are put back before anything is
        // checked and before the next case, which may need the real ones.
        fileServices = systemFileServices();
        EXPECT_EQ(error.code, c.code) << c.what;
        EXPECT_EQ(error.point, c.point) << c.what;
        // The verb in the message goes with the failure point, and the name is quoted as it was
        // written, backslashes and case included, not as it was found on disk.
        std::string action = c.point == FailurePoint::openListing ? "open" : "read";
        EXPECT_EQ(error.detail, "cannot " + action + " folder '" + c.written + "': " + c.reason)
            << c.what;
    }
}

// Cuts each directory's object out of a JSON report, one to a line, from {"number" to the next
// closing brace. This relies on the objects having no nested object and no brace in their strings.
std::string reportDirectories(const std::string& json) {
    std::string lines;
    for (std::size_t at = json.find("{\"number\""); at != std::string::npos;
         at = json.find("{\"number\"", at + 1)) {
        lines += json.substr(at, json.find('}', at) + 1 - at) + "\n";
    }
    return lines;
}

// A board whose areas are folders beside one whose areas have listings.
void writeMixedArea(const TempFolder& folder) {
    test::makeFolders(folder / "files/util");
    writeFile(folder / "files/util/PKZ204G.EXE", std::string(202, 'x'));
    writeFile(folder / "files/util/.message", "x");
    // This listing is 20 bytes long and is itself a regular file in the folder. Read as a folder,
    // files/util therefore holds 2 files and 202 + 20 = 222 bytes; read through the listing it
    // holds 1 file of 202.
    writeFile(folder / "files/util/FILES.BBS", "PKZ204G.EXE  PKZIP\r\n");
    writeFile(folder / "games.lst", dosLines({test::listingLine("DOOM.ZIP", "2000", " 01-01-94")}));
    // Five heading lines come before the first area's entry.
    writeFile(folder / "a.cfg",
              dosLines({"h1", "h2", "h3", "h4", "h5", entryLine("C:FILES\\UTIL", "Folder"),
                        entryLine("games.lst", "Listing"),
                        entryLine("FILES\\UTIL\\FILES.BBS", "Beside its files")}));
}

// The first and third areas share one folder but are named differently: naming the folder counts
// what is in it, naming its FILES.BBS counts what that lists. The sizes in the third come from the
// files on disk, as the listing gives none.
TEST(FolderStyle, AutoReadsAFolderAsFolder) {
    TempFolder folder;
    writeMixedArea(folder);
    test::ToolRun run =
        test::runTool({"--listing=auto", "--format=json", "a.cfg", "r.json"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(reportDirectories(test::readFile(folder / "r.json")),
              "{\"number\": 1, \"listing\": \"C:FILES\\\\UTIL\", \"description\": \"Folder\", "
              "\"files\": 2, \"bytes\": 222, \"style\": \"folder\"}\n"
              "{\"number\": 2, \"listing\": \"games.lst\", \"description\": \"Listing\", "
              "\"files\": 1, \"bytes\": 2000, \"style\": \"entries\"}\n"
              "{\"number\": 3, \"listing\": \"FILES\\\\UTIL\\\\FILES.BBS\", \"description\": "
              "\"Beside its files\", \"files\": 1, \"bytes\": 202, \"style\": \"files-bbs\"}\n");
}

// With no option a folder named as a listing is what it always was: a
// listing that cannot be read, run error 5, and no report.
TEST(FolderStyle, TheDefaultStillFailsOnAFolder) {
    TempFolder folder;
    writeMixedArea(folder);
    test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "Runtime error 005 at 0001:0060.\r\n");
    EXPECT_EQ(run.err, "zel_cnt: cannot read listing 'C:FILES\\UTIL': Is a directory\n");
    EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
}

TEST(FolderStyle, TheCheckSumsUpEachFolderAndGoesOnPastOneItCannotRead) {
    TempFolder folder;
    writeMixedArea(folder);
    // Adds the one sub-folder the check must report as left out; the one dot file is .message from
    // writeMixedArea.
    test::makeFolders(folder / "files/util/old");
    writeFile(folder / "b.cfg",
              dosLines({"h1", "h2", "h3", "h4", "h5", entryLine("games.lst", "A file"),
                        entryLine("FILES\\UTIL", "Folder")}));
    ::setenv("LC_ALL", "C", 1);
    test::ToolRun run = test::runTool({"--check", "--listing=folder", "b.cfg"}, folder.path);
    ::unsetenv("LC_ALL");
    // The area that could not be read is the one finding. It still counts among the 2 directories,
    // but adds no files or bytes.
    EXPECT_EQ(run.status, 10);
    EXPECT_EQ(run.out,
              "games.lst: cannot open folder 'games.lst': Not a directory\n"
              "FILES\\UTIL: read as folder: 2 files, 222 bytes; left out: 1 sub-folder, 1 dot "
              "file, 0 links to no file, 0 others (FIFOs, sockets, devices)\n"
              "zel_cnt: 2 directories, 2 files, 222 bytes, 0 megabytes; 1 finding\n");
}

// files-bbs reads its folder the same way: without regard to case only the
// letters A to Z match, in names of any length.
TEST(FilesBbsStyle, OnlyLettersMatchWithoutRegardToCase) {
    // Each file has a size of its own, 1 to 6 bytes, so the byte total tells which file was
    // matched. The near misses are characters beside the letters: @ and ` differ by the same 0x20
    // as a capital and its small letter, as do [ and {, so folding case by that bit alone would
    // match them wrongly.
    TempFolder folder;
    writeFile(folder / "[A].ZIP", "1");
    writeFile(folder / "@B.ZIP", "22");
    // The literal is split because C is a hexadecimal digit and would otherwise be taken into the
    // \x8e escape.
    writeFile(folder /
                  "\x8e"
                  "C.ZIP",
              "333");
    writeFile(folder / "a-longer-name-than-eight-bytes.tar.gz", "4444");
    writeFile(folder / "x.Z", "55555");
    writeFile(folder / "12345678.z", "666666");
    struct {
        const char* listed;
        // The size of the file that should match, or -1 where none should; the checks turn -1 into
        // 0 bytes and one file not found.
        std::int64_t bytes;
    } cases[] = {
        {"[a].zip", 1},
        {"{a}.zip", -1},
        {"@b.zip", 2},
        {"`b.zip", -1},
        {"\x8e"
         "c.zip",
         3},
        {"\x84"
         "C.ZIP",
         -1},
        {"A-LONGER-NAME-THAN-EIGHT-BYTES.TAR.GZ", 4},
        {"a-longer-name-than-eight-bytes.tar.g", -1},
        {"X.z", 5},
        {"x.[", -1},
        {"y.Z", -1},
        {"12345678.Z", 6},
        {"12345678.[", -1},
        {"02345678.z", -1},
    };
    for (const auto& c : cases) {
        // The listing is written anew with a single name, so each result belongs to that name
        // alone.
        writeFile(folder / "FILES.BBS", std::string(c.listed) + "  a file\r\n");
        ListingScanner listing;
        DirectoryTally tally =
            scanListing(listing, writtenEntry(folder / "FILES.BBS", ""), ListingStyle::filesBbs);
        EXPECT_EQ(tally.byteTotal, c.bytes < 0 ? 0 : c.bytes) << c.listed;
        EXPECT_EQ(tally.filesNotFound, c.bytes < 0 ? 1 : 0) << c.listed;
    }
}

}  // namespace
}  // namespace zel
