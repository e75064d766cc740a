// What only Windows has: its error numbers, wide command lines and file
// names, code page 437 listing paths, a report the board holds open, and
// devices such as NUL.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "tally/tally.h"
#include "test_support.h"
#include "textio/file_services.h"
#include "textio/run_error.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"
#include "textio/windows_system.h"

namespace zel {
namespace {

using test::dosLines;
using test::readFile;
using test::TempFolder;
using test::writeFile;

const std::string kHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});

std::string entry(const std::string& path, const std::string& description) {
    return path + std::string(32 - path.size(), ' ') + description;
}

// Windows' error numbers are DOS's; each gives the run-error code DOS gave it.
TEST(WindowsErrors, GiveTheirDosCodes) {
    struct {
        unsigned long error;
        int code;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, 2},      {ERROR_TOO_MANY_OPEN_FILES, 4}, {ERROR_ACCESS_DENIED, 5},
        {ERROR_SHARING_VIOLATION, 5},   {ERROR_LOCK_VIOLATION, 5},      {ERROR_DISK_FULL, 101},
        {ERROR_HANDLE_DISK_FULL, 101},  {ERROR_WRITE_PROTECT, 150},     {ERROR_CRC, 162},
        {ERROR_GEN_FAILURE, 162},       {ERROR_NOT_READY, 162},         {ERROR_DIRECTORY, 3},
        {ERROR_NOT_ENOUGH_MEMORY, 162},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runErrorCode(errnoFromWindows(c.error)), c.code) << "Windows error " << c.error;
    }
    // A missing folder is told from a missing file by looking at the folder.
    EXPECT_EQ(errnoFromWindows(ERROR_PATH_NOT_FOUND), ENOENT);
}

TEST(WindowsText, WideNamesComeBackExactly) {
    const std::wstring names[] = {
        L"plain.bbs",
        L"\u043E\u0442\u0447\u0451\u0442.bbs",  // Cyrillic, outside the ANSI code page
        L"\u6587\u4EF6.cfg",                    // CJK
        L"\U0001F4BE disk.lst",                 // outside the Basic Multilingual Plane
        L"lone\xD800high",                      // surrogates no UTF-16 text may hold alone
        L"lone\xDC00low",
        L"\xDC00\xD800",
    };
    for (const std::wstring& name : names) {
        EXPECT_TRUE(wideFromUtf8(utf8FromWide(name)) == name) << utf8FromWide(name);
    }
    EXPECT_EQ(utf8FromWide(L"\u00E9\U0001F4BE"), "\xC3\xA9\xF0\x9F\x92\xBE");
}

// The configuration and the report named in characters of no ANSI code
// page: the run finds the one and makes the other under exactly those names.
// (Names with a lone surrogate are not tried: Wine keeps names as UTF-8 on
// the Unix side, where none can be made.)
TEST(WindowsText, CommandLineNamesAreKeptExactly) {
    TempFolder folder;
    std::string config = utf8FromWide(L"\u6587\u4EF6 \U0001F4BE.cfg");
    std::string report = utf8FromWide(L"\u043E\u0442\u0447\u0451\u0442.bbs");
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "7", " x")}));
    writeFile(folder / config, kHeaders + dosLines({entry("one.lst", "One")}));
    test::ToolRun run = test::runTool({config, report}, folder.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_NE(readFile(folder / report).find("@X0F    1@X0A         1@X0C              7"),
              std::string::npos);
    EXPECT_EQ(test::folderEntries(folder.path),
              (std::vector<std::string>{"one.lst", report, config}));
}

TEST(WindowsPaths, FolderAndNameOfAPath) {
    struct {
        std::string path, folder;
        std::size_t nameAt;
    } cases[] = {
        {"r.bbs", ".", 0},        {"sub\\r.bbs", "sub", 4},
        {"sub/r.bbs", "sub", 4},  {"C:\\bbs\\r.bbs", "C:\\bbs", 7},
        {"C:\\r.bbs", "C:\\", 3}, {"C:r.bbs", "C:", 2},
        {"\\r.bbs", "\\", 1},     {"C:\\bbs/sub\\r.bbs", "C:\\bbs/sub", 11},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parentFolder(c.path), c.folder) << c.path;
        EXPECT_EQ(nameStart(c.path), c.nameAt) << c.path;
    }
}

// A report named the Windows way is made beside the old one and put in its
// place there; nothing is left in the folder the tool runs in.
TEST(WindowsPaths, AReportNamedWithBackslashesIsReplacedInItsFolder) {
    TempFolder folder;
    test::makeFolder(folder / "display");
    writeFile(folder / "a.cfg", kHeaders);
    std::string whole = folder.path + "\\display\\whole.bbs";
    std::replace(whole.begin(), whole.end(), '/', '\\');
    for (std::string report : {std::string("display\\filecnt.bbs"), whole}) {
        std::string replaced = folder / ("display/" + report.substr(report.rfind('\\') + 1));
        writeFile(replaced, "old");
        test::ToolRun run = test::runTool({"a.cfg", report}, folder.path);
        ASSERT_EQ(run.status, 0) << report << ": " << run.out << run.err;
        EXPECT_EQ(readFile(replaced).substr(0, 7), "@CLS@\r\n") << report;
    }
    EXPECT_EQ(test::folderEntries(folder.path), (std::vector<std::string>{"a.cfg", "display"}));
    EXPECT_EQ(test::folderEntries(folder / "display"),
              (std::vector<std::string>{"filecnt.bbs", "whole.bbs"}));
}

// A listing path in a configuration is code page 437: 0x82 is an e acute.
TEST(WindowsText, ListingPathsAreCodePage437) {
    TempFolder folder;
    test::makeFolder(folder / utf8FromWide(L"Caf\u00E9"));
    writeFile(folder / utf8FromWide(L"Caf\u00E9/\u00C9t\u00E9.lst"),
              dosLines({test::listingLine("A.ZIP", "42", " x")}));
    for (std::string path : {"Caf\x82\\\x90t\x82.lst", "C:CAF\x82\\\x90T\x82.LST"}) {
        writeFile(folder / "a.cfg", kHeaders + dosLines({entry(path, "Caf\x82")}));
        test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
        ASSERT_EQ(run.status, 0) << path << ": " << run.out << run.err;
        EXPECT_NE(
            readFile(folder / "r.bbs").find("@X0A         1@X0C             42  @X0BCaf\x82\r\n"),
            std::string::npos)
            << path;
    }
}

// Holds a file open as a board holds the bulletin a caller reads: others may
// read it, nobody may delete or replace it.
struct HeldOpen {
    HANDLE handle;
    explicit HeldOpen(const std::string& path)
        : handle(CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() { release(); }
    void release() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
    }
};

void writeReport(const std::string& path, const std::string& text) {
    ReportFile writer;
    createReport(writer, path);
    writeText(writer, text);
    commitReport(writer);
}

TEST(HeldReport, IsReplacedOnceTheBoardLetsGo) {
    TempFolder folder;
    writeFile(folder / "r.bbs", "old");
    HeldOpen held(folder / "r.bbs");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    std::thread caller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        held.release();
    });
    auto start = std::chrono::steady_clock::now();
    writeReport(folder / "r.bbs", "new");
    auto waited = std::chrono::steady_clock::now() - start;
    caller.join();
    EXPECT_EQ(readFile(folder / "r.bbs"), "new");
    EXPECT_GE(waited, std::chrono::milliseconds(1000)) << "the report was replaced while held";
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"r.bbs"});
}

TEST(HeldReport, HeldPastTenSecondsFailsWithFive) {
    TempFolder folder;
    writeFile(folder / "r.bbs", "old");
    HeldOpen held(folder / "r.bbs");
    ASSERT_NE(held.handle, INVALID_HANDLE_VALUE);
    auto start = std::chrono::steady_clock::now();
    try {
        writeReport(folder / "r.bbs", "new");
        ADD_FAILURE() << "replaced a report held open";
    } catch (const RunError& error) {
        EXPECT_EQ(error.code, 5);
        EXPECT_EQ(error.point, FailurePoint::replaceReport);
    }
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::seconds(9));
    EXPECT_LT(waited, std::chrono::seconds(20));
    held.release();
    EXPECT_EQ(readFile(folder / "r.bbs"), "old");
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"r.bbs"});
}

// A device cannot be replaced: it is written directly, and no temporary
// file is left beside it.
TEST(Devices, AreWrittenDirectly) {
    TempFolder folder;
    writeFile(folder / "a.cfg", kHeaders);
    test::ToolRun run = test::runTool({"a.cfg", "NUL"}, folder.path);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"a.cfg"});
}

// The report is never written over the configuration, by whatever name it
// is given: Windows' own names for one file are told apart by the volume and
// the index of the file on it.
TEST(SameFile, TheConfigurationIsNeverReplaced) {
    TempFolder folder;
    test::makeFolder(folder / "sub");
    const std::string config = kHeaders + dosLines({entry("one.lst", "Games")});
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "345", " x")}));
    writeFile(folder / "zel_cnt.cfg", config);
    writeFile(folder / "copy.cfg", config);
    ASSERT_TRUE(CreateHardLinkW(wideFromUtf8(folder.path + "\\hard.bbs").c_str(),
                                wideFromUtf8(folder.path + "\\zel_cnt.cfg").c_str(), nullptr));
    std::string whole = folder / "zel_cnt.cfg";
    std::replace(whole.begin(), whole.end(), '/', '\\');
    for (std::string report : {"zel_cnt.cfg", "ZEL_CNT.CFG", ".\\zel_cnt.cfg",
                               "sub\\..\\Zel_Cnt.cfg", whole.c_str(), "hard.bbs"}) {
        test::ToolRun run = test::runTool({"zel_cnt.cfg", report}, folder.path);
        EXPECT_EQ(run.status, 5) << report;
        EXPECT_EQ(run.err,
                  "zel_cnt: cannot create report '" + report + "': it is the configuration file\n")
            << report;
        EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config) << report;
    }
    for (const char* report : {"r.bbs", "copy.cfg"}) {
        test::ToolRun run = test::runTool({"zel_cnt.cfg", report}, folder.path);
        EXPECT_EQ(run.status, 0) << report << ": " << run.err;
        EXPECT_NE(readFile(folder / report).find("@X0C            345  @X0BGames"),
                  std::string::npos)
            << report;
    }
    EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config);
}

// A FILES.BBS listing's sizes come from its folder: names in any case, as
// Windows finds them, and sizes past 4 GiB (a file of 5 GiB that takes no
// room, made sparse by Wine on the Unix side).
TEST(FilesBbsStyle, SizesComeFromTheFolderPastFourGigabytes) {
    TempFolder folder;
    test::makeFolder(folder / "area");
    test::makeFolder(folder / "area/SUBDIR");
    writeFile(folder / "area/pkz204g.exe", std::string(202, 'x'));
    writeFile(folder / "outside.txt", std::string(1000, 'x'));
    HANDLE big = CreateFileW(wideFromUtf8(folder.path + "\\area\\BIG.ISO").c_str(), GENERIC_WRITE,
                             0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(big, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = 5LL << 30;
    bool sized = SetFilePointerEx(big, size, nullptr, FILE_BEGIN) && SetEndOfFile(big);
    CloseHandle(big);
    if (!sized) GTEST_SKIP() << "no room for a file of 5 GiB here";
    const std::string lines = dosLines({
        "PKZ204G.EXE  PKZIP 2.04g",  // another case
        "big.iso      A disc image",
        "MISSING.ZIP  Offline",
        "subdir       Not a file",
        "..\\outside.txt  Out of the folder",
        "-pkz204g.exe  a comment",
        "FILES.BBS    this listing",
    });
    writeFile(folder / "area/FILES.BBS", lines);
    ListingScanner listing;
    DirectoryTally tally =
        scanListing(listing, writtenEntry(folder / "area/FILES.BBS", ""), ListingStyle::filesBbs);
    EXPECT_EQ(tally.fileCount, 6);
    EXPECT_EQ(tally.byteTotal, 202 + (5LL << 30) + static_cast<std::int64_t>(lines.size()));
    EXPECT_EQ(tally.filesNotFound, 3);
}

// A folder area on Windows: the entries' attributes and sizes come with the
// folder's search; a file named where the folder should be is no folder;
// auto, which Windows will not let open a folder as a file, reads it as one.
TEST(FolderStyle, CountsTheFilesDirectlyInTheFolder) {
    TempFolder folder;
    test::makeFolders(folder / "area/util/sub");
    writeFile(folder / "area/util/PKZ204G.EXE", std::string(202, 'x'));
    writeFile(folder / "area/util/empty.txt", "");
    writeFile(folder / "area/util/.hidden", std::string(7, 'x'));
    writeFile(folder / "area/util/sub/inner.zip", std::string(50, 'x'));
    for (ListingStyle style : {ListingStyle::folder, ListingStyle::automatic}) {
        for (const std::string& written : {folder / "area/util", folder.path + "\\AREA\\UTIL\\"}) {
            ListingScanner listing;
            DirectoryTally tally = scanListing(listing, writtenEntry(written, ""), style);
            EXPECT_EQ(tally.fileCount, 2) << written;
            EXPECT_EQ(tally.byteTotal, 202) << written;
            EXPECT_EQ(tally.style, ListingStyle::folder) << written;
        }
    }
    ListingScanner listing;
    try {
        scanListing(listing, writtenEntry(folder / "area/util/PKZ204G.EXE", ""),
                    ListingStyle::folder);
        ADD_FAILURE() << "a file was read as a folder";
    } catch (const RunError& error) {
        EXPECT_EQ(error.code, kDosPathNotFound);
        EXPECT_EQ(error.point, FailurePoint::openListing);
    }
}

// The file services open files for bytes: no CR LF is made of a LF, none
// undone, and a Ctrl-Z is a byte like any other to them.
TEST(Binary, FilesPassEveryByte) {
    TempFolder folder;
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    bytes += "\n\r\n\x1a\x1a";
    writeFile(folder / "in", bytes);
    int fd = systemFileServices().open((folder / "in").c_str(), 0);
    ASSERT_GE(fd, 0);
    std::string got(bytes.size() + 10, '\0');
    EXPECT_EQ(systemFileServices().read(fd, got.data(), got.size()),
              static_cast<ssize_t>(bytes.size()));
    got.resize(bytes.size());
    EXPECT_EQ(got, bytes);
    systemFileServices().close(fd);
    writeReport(folder / "out", bytes);
    EXPECT_EQ(readFile(folder / "out"), bytes);
}

}  // namespace
}  // namespace zel
