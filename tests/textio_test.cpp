// Line reading, short texts, number fields, the run error and the report file.
// (What needs FIFOs, symbolic links, owners or permission bits is in
// textio_posix_test.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <set>
#include <thread>

#include "reference_lines.h"
#include "test_support.h"
#include "textio/byte_buffer.h"
#include "textio/file_services.h"
#include "textio/line_reader.h"
#include "textio/report_file.h"
#include "textio/run_error.h"
#include "textio/short_text.h"
#include "textio_support.h"

namespace zel {
namespace {

using test::cutTo;
using test::readAllHeads;
using test::readAllLines;
using test::readFile;
using test::recorded;
using test::RecordingServices;
using test::referenceLines;
using test::runErrorCodeOf;
using test::TempFolder;
using test::writeFile;
using test::writeReport;

// Where two lists of lines first differ, for a readable failure.
std::string firstDifference(const std::vector<std::string>& got,
                            const std::vector<std::string>& expected) {
    // Running to the longer list's size lets a missing or extra line be reported; both size checks
    // must come before the lists are indexed.
    for (std::size_t i = 0; i < std::max(got.size(), expected.size()); ++i) {
        if (i >= got.size()) return "line " + std::to_string(i) + " missing";
        if (i >= expected.size()) return "extra line " + std::to_string(i) + ": '" + got[i] + "'";
        if (got[i] != expected[i]) {
            // Only 40 characters of each line are shown, but the sizes are those of the whole
            // lines, so a difference in length further on still shows.
            return "line " + std::to_string(i) + ": got " + std::to_string(got[i].size()) +
                   " characters '" + got[i].substr(0, 40) + "', expected " +
                   std::to_string(expected[i].size()) + " '" + expected[i].substr(0, 40) + "'";
        }
    }
    return "none";
}

// Line by line and by heads of every width and batch size, a file must give
// the same lines.
void expectSameLinesEveryWay(const std::string& path, const std::vector<std::string>& expected,
                             const std::string& what) {
    // The expected lines must already be cut to 255 characters, as readLine gives them; the heads
    // are then compared with the same lines cut to their width.
    std::vector<std::string> lines = readAllLines(path);
    EXPECT_TRUE(lines == expected) << what << ": " << firstDifference(lines, expected);
    // This makes 18 more readings of the file. A capacity of 1 ends a batch after each line, while
    // 1024 takes a small file in one batch; asking ahead checks that the heads stay valid while
    // the reader looks further.
    for (std::size_t width : {1, 21, 255}) {
        for (std::size_t capacity : {1, 3, 1024}) {
            for (bool askingAhead : {false, true}) {
                std::vector<std::string> heads = readAllHeads(path, width, capacity, askingAhead);
                EXPECT_TRUE(heads == cutTo(expected, width))
                    << what << ": heads of " << width << ", " << capacity << " at a time"
                    << (askingAhead ? ", asking ahead" : "") << ": "
                    << firstDifference(heads, cutTo(expected, width));
            }
        }
    }
}

TEST(ReadLine, FollowsTheLineRules) {
    const std::string x255(255, 'x'), x300(300, 'x');
    // A line keeps 255 characters and the rest is dropped up to its line end: 300 x and CR LF give
    // one line of 255, with no empty line after it. In "c\n\rd" the LF ends c and the CR ends an
    // empty line, as only CR followed by LF counts as one end. Literals are split after \x1a where
    // the next letter is a hexadecimal digit and would join the escape. The text starting with a
    // zero byte needs its length given, or it would end there.
    struct {
        const char* what;
        std::string bytes;
        std::vector<std::string> lines;
    } cases[] = {
        {"CR LF lines", "A\r\nB\r\n", {"A", "B"}},
        {"a 300-character line is cut", x300 + "\r\nnext\r\n", {x255, "next"}},
        {"exactly 255 characters", x255 + "\r\nz", {x255, "z"}},
        {"256 characters and a line feed", x255 + "y\nz", {x255, "z"}},
        {"the CR LF after a cut line is one line end", x300 + "\r\n", {x255}},
        {"a cut line ended by Ctrl-Z", x300 + "\x1amore\r\n", {x255}},
        {"a cut line ended by the end of the file", x300, {x255}},
        {"line feeds alone end lines", "one\ntwo\n", {"one", "two"}},
        {"carriage returns alone end lines", "one\rtwo\r", {"one", "two"}},
        {"LF CR is two line ends", "a\rb\r\nc\n\rd", {"a", "b", "c", "", "d"}},
        {"Ctrl-Z ends the file",
         "A\r\n\x1a"
         "B\r\n",
         {"A"}},
        {"Ctrl-Z inside a line",
         "AB\x1a"
         "CD\r\n",
         {"AB"}},
        {"a Ctrl-Z first",
         "\x1a"
         "A\r\n",
         {}},
        {"an empty file", "", {}},
        {"a last line without a line end", "first\r\nlast", {"first", "last"}},
        {"empty lines", "\r\n\r\n", {"", ""}},
        {"bytes pass through unchanged",
         std::string("\0\xC4\xFF\t\x1b[2J\r\n", 10),
         {std::string("\0\xC4\xFF\t\x1b[2J", 8)}},
    };
    // One folder serves all the cases, since writeFile truncates the file left by the case before.
    TempFolder folder;
    for (const auto& c : cases) {
        writeFile(folder / "file", c.bytes);
        expectSameLinesEveryWay(folder / "file", c.lines, c.what);
        // The reference is checked against these handwritten lines too, because the block boundary
        // test has nothing else to compare with.
        EXPECT_EQ(referenceLines(c.bytes), c.lines) << "reference: " << c.what;
    }
}

// Lines of every length from 0 to 300 with every kind of line end, over more
// than two read blocks, so that block ends fall inside lines, between a CR and
// its LF, and inside overlong lines.
TEST(ReadLine, BlockBoundariesChangeNothing) {
    const char* ends[] = {"\r\n", "\n", "\r"};
    std::string bytes;
    // A round adds about 45,550 bytes, so 16 rounds pass the 716,800 wanted. Adding the round to
    // the length gives each length a different line end in the next round, and all three within
    // three rounds.
    for (int round = 0; bytes.size() < 700 * 1024; ++round) {
        for (int length = 0; length <= 300; ++length) {
            bytes.append(static_cast<std::size_t>(length), static_cast<char>('a' + length % 26));
            bytes += ends[(length + round) % 3];
        }
    }
    // The text after the long line shows that reading picks up at the right place once the
    // overlong part has been skipped, and that a last line needs no line end.
    bytes += std::string(600 * 1024, 'L') + "\r\nend";  // longer than a block
    TempFolder folder;
    writeFile(folder / "big", bytes);
    expectSameLinesEveryWay(folder / "big", referenceLines(bytes), "over several blocks");
}

TEST(FindLineEnd, FindsTheFirstCarriageReturnOrLineFeed) {
    std::string text(100, 'a');
    for (std::size_t at = 0; at < text.size(); ++at) {
        for (char end : {'\r', '\n'}) {
            std::string probe = text;
            probe[at] = end;
            // A second line end up to three places later shows that the first one is returned, not
            // just any. At the last position both fall on the same byte, which is then a line
            // feed.
            probe[std::min(at + 3, probe.size() - 1)] = '\n';
            EXPECT_EQ(findLineEnd(probe.data(), probe.data() + probe.size()) - probe.data(),
                      static_cast<std::ptrdiff_t>(at))
                << "line end at " << at;
        }
    }
    // With no line end in the range, the result is the end pointer, not null.
    EXPECT_EQ(findLineEnd(text.data(), text.data() + text.size()), text.data() + text.size());
}

TEST(ShortText, JoinKeepsTheFirst255Characters) {
    const std::string a253(253, 'a'), a255(255, 'a');
    // 253 characters and the four of "@X07" make 257, so the last two are dropped, even though
    // that cuts the colour code in half.
    struct {
        std::string first, second, joined;
    } cases[] = {
        {a253, "@X07", a253 + "@X"},
        {a255, "anything", a255},
        {"abc", "@X07", "abc@X07"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinShort(c.first, c.second), c.joined) << c.first.size() << "+" << c.second;
    }
}

TEST(ShortText, ColumnsStopAtTheEnd) {
    // Columns count from 1: from 2, three characters of "abcdef" are "bcd". A count past the end
    // gives what is there, and a start past the end gives an empty text.
    struct {
        const char* text;
        std::size_t first, count;
        const char* part;
    } cases[] = {
        {"abcdef", 2, 3, "bcd"}, {"abcdef", 5, 8, "ef"}, {"abcdef", 7, 1, ""},
        {"abcdef", 6, 1, "f"},   {"", 1, 5, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(columns(c.text, c.first, c.count), c.part) << c.text << " " << c.first;
    }
}

TEST(FormatNumber, RightJustifiedNeverCut) {
    // The width is a minimum: -42 in 5 gets two blanks, while 123 in 2 keeps its three digits. The
    // smallest 64-bit value is written as a subtraction because its digits without the sign do not
    // fit a signed 64-bit literal.
    struct {
        std::int64_t value;
        int width;
        const char* field;
    } cases[] = {
        {-42, 5, "  -42"},
        {123, 2, "123"},
        {0, 5, "    0"},
        {12, 10, "        12"},
        {3000000000LL, 10, "3000000000"},
        {-9223372036854775807LL - 1, 5, "-9223372036854775808"},
        {7, 40, "                                       7"},  // wider than any number
    };
    for (const auto& c : cases) EXPECT_EQ(formatNumber(c.value, c.width), c.field) << c.value;
    // The same field added after what a line holds, and into a buffer of
    // bytes that must grow for it, the bytes before it kept.
    for (const auto& c : cases) {
        std::string line = "@X0E";
        appendNumber(line, c.value, c.width);
        EXPECT_EQ(line, std::string("@X0E") + c.field) << c.value;
        ByteBuffer buffer;
        std::string before(250, 'x');
        appendBytes(buffer, before);
        appendNumberField(buffer, c.value, c.width);
        // The bar shows that the buffer's content ends right after the field, with no byte too
        // many or too few.
        appendBytes(buffer, "|");
        EXPECT_EQ(bufferedText(buffer), before + c.field + "|") << c.value;
    }
}

TEST(RunError, OsErrorsMapOntoCodes) {
    // runErrorCode sees only the error number, so ENOENT is 2 here; telling a missing folder from
    // a missing file takes the path, which the next test covers through openText.
    struct {
        int osError, code;
    } cases[] = {
        {ENOENT, 2},   {ENOTDIR, 3},  {EMFILE, 4},  {ENFILE, 4}, {EACCES, 5},  {EPERM, 5},
        {EISDIR, 5},   {ENOSPC, 101}, {EROFS, 150}, {EIO, 162},  {ELOOP, 162},
#ifdef EDQUOT  // a system with disk quotas
        {EDQUOT, 101},
#endif
    };
    for (const auto& c : cases) EXPECT_EQ(runErrorCode(c.osError), c.code) << c.osError;
}

TEST(RunError, NotFoundIsTwoForAFileAndThreeForAFolder) {
    TempFolder folder;
    writeFile(folder / "plain", "x");
    // A missing file and a missing folder on the way both give ENOENT, so the code depends on
    // whether the folder exists. A path without a slash is looked for in the current folder and
    // gives 2.
    struct {
        std::string path;
        int code;
    } cases[] = {
        {folder / "missing.lst", 2},
        {folder / "nofolder/missing.lst", 3},
        {folder / "plain/missing.lst", 3},
        {"missing-in-current-folder.lst", 2},
    };
    for (const auto& c : cases) {
        TextLineReader reader;
        // The error is caught here and not through runErrorCodeOf, which would keep only the code
        // and lose the point and the detail.
        try {
            openText(reader, c.path, FailurePoint::openListing, FailurePoint::readListing,
                     "listing");
            // Without this, a file that opened after all would pass the test unnoticed.
            ADD_FAILURE() << c.path << " opened";
        } catch (const RunError& error) {
            EXPECT_EQ(error.code, c.code) << c.path;
            EXPECT_EQ(error.point, FailurePoint::openListing);
            EXPECT_NE(error.detail.find("cannot open listing '" + c.path + "'"), std::string::npos)
                << error.detail;
        }
    }
}

TEST(RunError, MessageAndDistinctLocations) {
    // The code is padded to three digits, so 2 is printed as 002. An interrupt gives no message at
    // all, whatever its code.
    EXPECT_EQ(runErrorMessage({2, FailurePoint::openConfig, ""}),
              "Runtime error 002 at 0001:0020.\r\n");
    EXPECT_EQ(runErrorMessage({162, FailurePoint::readListing, ""}),
              "Runtime error 162 at 0001:0060.\r\n");
    EXPECT_EQ(runErrorMessage({255, FailurePoint::interrupt, ""}), "");
    std::set<std::string> seen;
    // The loop takes the points as numbered from 0 with interrupt as the last; one added after
    // interrupt would not be checked for a location of its own.
    for (int point = 0; point < static_cast<int>(FailurePoint::interrupt); ++point) {
        std::string location = failureLocation(static_cast<FailurePoint>(point));
        EXPECT_TRUE(seen.insert(location).second) << "location used twice: " << location;
    }
}

// ---------------------------------------------------------------------------
// The report file is replaced whole or not at all.

TEST(ReportFile, NewReportGetsTheUsualModeAndExactBytes) {
    TempFolder folder;
    std::string big;
    // The 20,000 lines come to 228,890 bytes, so the report cannot pass through in a single 64 KiB
    // piece.
    for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\r\n";  // > 64 KiB
    writeReport(folder / "new.bbs", big);
    EXPECT_EQ(readFile(folder / "new.bbs"), big);
    struct stat info;
    ASSERT_EQ(::stat((folder / "new.bbs").c_str(), &info), 0);
    // umask can be read only by setting it, so it is put back at once. With a mask of 022 the
    // expected mode is 0644.
    mode_t mask = ::umask(0);
    ::umask(mask);
    EXPECT_EQ(info.st_mode & 07777, 0666 & ~mask);
    // The report must be the only entry: no temporary file may stay behind once it is committed.
    EXPECT_EQ(test::folderEntries(folder.path), std::vector<std::string>{"new.bbs"});
}

TEST(ReportFile, FailuresCarryTheirCodes) {
    TempFolder folder;
    ASSERT_EQ(test::makeFolder(folder / "afolder"), 0);
    writeFile(folder / "plain", "x");
    struct {
        const char* what;
        std::string path;
        int code;
    } cases[] = {
        {"missing folder", folder / "nofolder/report.bbs", 3},
        {"folder on the way is a file", folder / "plain/report.bbs", 3},
        {"report path is a folder", folder / "afolder", 5},
        {"disk full", folder / "full", 101},
    };
    // Where no such device can be made, the path would be an ordinary new file and the report
    // would succeed, so the case is skipped below.
    bool full = test::makeFullDevice(folder / "full");
    for (const auto& c : cases) {
        if (c.code == 101 && !full) continue;  // no device of its own to be had here
        // The whole of writeReport runs inside the step, so an error counts whether it comes up on
        // creating, writing or committing; success gives 0, which matches no case.
        EXPECT_EQ(runErrorCodeOf([&] { writeReport(c.path, "text"); }), c.code) << c.what;
    }
}

// Reading straight through is hinted to the system only for a file larger
// than a block: on a small one the call would cost more than it saves.
TEST(ReadLine, OnlyAFileLargerThanABlockIsHinted) {
    struct {
        const char* what;
        std::size_t bytes;
        int hints;
    } cases[] = {
        {"an empty file", 0, 0},
        {"a small file", 1500, 0},
        {"a byte short of a block", 128 * 1024 - 1, 0},
        {"three blocks", 3 * 128 * 1024 + 10, 1},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        std::string bytes;
        while (bytes.size() < c.bytes) bytes += "FILE.ZIP      1234 x\r\n";
        // The text is cut to the exact size, often inside a line: 1500 bytes are 68 lines of 22
        // and the first four characters of another.
        bytes.resize(c.bytes);
        writeFile(folder / "file", bytes);
        // Made anew for each case, this sets the count of hints back to 0, and its destructor
        // restores the system's services. Three blocks still expect one hint, as it is given once
        // for the file and not for each block.
        RecordingServices services;
        EXPECT_EQ(readAllLines(folder / "file"), referenceLines(bytes)) << c.what;
        EXPECT_EQ(recorded.hints, c.hints) << c.what;
    }
}

}  // namespace
}  // namespace zel
