// --check: the findings on a small area that holds one of each kind, their
// form, their limit per listing, and the exit statuses.
#include <gtest/gtest.h>
#include <stdlib.h>

#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// Pads the path with blanks to 32 columns, so that the description starts in column 33, where the
// tool reads it: "one.dir" gets 25 blanks. The path must have at most 32 characters, because the
// unsigned subtraction would wrap round for a longer one. Entries that break the column rule are
// therefore spelled out by hand in the tests.
std::string entryLine(const std::string& path, const std::string& description) {
    return path + std::string(32 - path.size(), ' ') + description;
}

// Runs the tool with the locale's character set chosen.
ToolRun runInLocale(const char* locale, const std::vector<std::string>& arguments,
                    const std::string& folder) {
    ::setenv("LC_ALL", locale, 1);
    // LC_ALL is set in the test's own process and removed after the run, so that a later call to
    // runTool does not inherit this locale.
    ToolRun run = test::runTool(arguments, folder);
    ::unsetenv("LC_ALL");
    return run;
}

// An area with one of each finding, read by auto: entry lines that lose
// part of themselves, blank entries, a missing listing, a listing of entries
// under a heading (one with a control code, one of 0 bytes), a FILES.BBS
// beside its files with one missing, and a heading too long to show whole.
void writeTroubledArea(const TempFolder& folder) {
    // The file's 5 bytes are the size expected for FILES.BBS, whose lines give none; GONE.ZIP, not
    // in the folder, adds nothing.
    writeFile(folder / "A.ZIP", std::string(5, 'x'));
    // The first line is no entry, the second is an entry whose 0 yields the "no size read"
    // finding, and the third supplies the listing's 100 bytes. B.ZIP is not in the folder either,
    // yet a listing read as entries gets no finding for that.
    writeFile(folder / "one.dir",
              dosLines({"Heading \x01\x1b[2J", "A.ZIP 0 01-01-94", "B.ZIP 100 01-01-94 x"}));
    // None of these lines is an entry, so auto goes on to its second step, where one of the two
    // names listed is found in the folder.
    writeFile(folder / "FILES.BBS", dosLines({"A.ZIP  here", "GONE.ZIP  offline", "-- comment"}));
    std::vector<std::string> long_heading;
    // Twenty-two headings are two more than the 20 findings of a kind shown for one listing, so
    // the closing "... and 2 more" line has something to count.
    for (int i = 1; i <= 22; ++i) long_heading.push_back("Heading " + std::to_string(i));
    // One entry after all the headings is enough for auto's first step to choose entries; its 7
    // bytes go into the run's total.
    long_heading.push_back("C.ZIP 7 2001-02-03");
    writeFile(folder / "long.dir", dosLines(long_heading));
    writeFile(
        folder / "a.cfg",
        dosLines({"h1", "h2", "h3", "h4", "h5", entryLine("one.dir", "Entries"),
                  "bad\tpath.dir                    Tab",
                  "a-listing-path-far-too-long-for-its-columns  Cut",
                  std::string("FILES.BBS") + std::string(22, ' ') + "XFiles", "   ",
                  entryLine("missing.dir", "Missing"), entryLine("long.dir", "Long"), "", ""}));
}

// Compares the whole output, so the order counts too: the configuration's own findings come first,
// then each listing in entry order with its "read as" line before its findings. In the C locale a
// control byte from a listing or a path is shown as a dot, as in "Heading ..[2J" and
// "bad.path.dir".
TEST(Check, ShowsEachFindingInTheCompilersForm) {
    TempFolder folder;
    writeTroubledArea(folder);
    // A report name is passed although nothing may be written to it, so that the last expectation
    // can show that r.bbs was not made.
    ToolRun run = runInLocale("C", {"--check", "--listing=auto", "a.cfg", "r.bbs"}, folder.path);
    std::string expected =
        "a.cfg:7: tab in the listing path's columns 1 to 31: it is part of the path\n"
        "a.cfg:8: listing path runs past column 31 and is cut to "
        "'a-listing-path-far-too-long-for'\n"
        "a.cfg:9: 'X' in column 32 is lost: descriptions start in column 33\n"
        "a.cfg:10: blank entry, counted as a directory\n"
        "a.cfg:13: 2 blank entries at the end, each counted as a directory\n"
        "one.dir: read as entries (auto, step 1: 2 entries, 2 file lines from the first entry "
        "on, 3 names listed, 1 of them in the folder, 1 of 3 file lines with a size): 3 lines, "
        "2 files, 100 bytes; not counted: 0 continuation, 0 comment, 0 empty, 1 not an entry\n"
        "one.dir:1: not counted: Heading ..[2J\n"
        "one.dir:2: no size read: A.ZIP 0 01-01-94\n"
        "bad.path.dir: cannot open listing 'bad.path.dir': No such file or directory\n"
        "a-listing-path-far-too-long-for: cannot open listing "
        "'a-listing-path-far-too-long-for': No such file or directory\n"
        "FILES.BBS: read as files-bbs (auto, step 2: 0 entries, 0 file lines from the first "
        "entry on, 2 names listed, 1 of them in the folder, 0 of 3 file lines with a size): 3 "
        "lines, 2 files, 5 bytes; not counted: 0 continuation, 1 comment, 0 empty, 0 not an "
        "entry\n"
        "FILES.BBS:2: listed file not found: GONE.ZIP\n"
        "missing.dir: cannot open listing 'missing.dir': No such file or directory\n"
        "long.dir: read as entries (auto, step 1: 1 entries, 1 file lines from the first entry "
        "on, 23 names listed, 0 of them in the folder, 0 of 23 file lines with a size): 23 "
        "lines, 1 files, 7 bytes; not counted: 0 continuation, 0 comment, 0 empty, 22 not an "
        "entry\n";
    for (int i = 1; i <= 20; ++i) {
        expected +=
            "long.dir:" + std::to_string(i) + ": not counted: Heading " + std::to_string(i) + "\n";
    }
    expected += "long.dir: ... and 2 more not counted\n";
    // Nine entries count as directories, the three blank ones and the three that cannot be opened
    // included. The bytes are 100 + 5 + 7. The findings are 5 in a.cfg, 2 in one.dir, 1 in
    // FILES.BBS, 3 listings not opened and all 22 headings, those not shown included; "read as"
    // lines are not findings.
    expected += "zel_cnt: 9 directories, 5 files, 112 bytes, 0 megabytes; 33 findings\n";
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 10);
    EXPECT_FALSE(test::fileExists(folder / "r.bbs")) << "a check writes no report";
}

// In a UTF-8 locale listing text shows the glyphs of code page 437.
TEST(Check, ShowsListingTextAsThePlainConsoleDoes) {
    TempFolder folder;
    // The first line is no entry, so its text is quoted in a finding. It holds a high byte, a
    // control code and 0x7F, and each must come out as a glyph, not as a dot.
    writeFile(folder / "one.dir", dosLines({"\xC4\xC4 \x01 Heading \x7F", "A.ZIP 1 01-01-94"}));
    writeFile(folder / "a.cfg", dosLines({"", "", "", "", "", entryLine("one.dir", "x")}));
    ToolRun run = runInLocale("C.UTF-8", {"--check", "--listing=entries", "a.cfg"}, folder.path);
    EXPECT_NE(run.out.find("one.dir:1: not counted: \u2500\u2500 \u263A Heading \u2302\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.status, 10);
}

// A configuration's description is written as it is, never cut; the check
// names an entry line whose directory line passes the 79 columns of callers'
// screens (the figures take 32), in the screen dialects only.
TEST(Check, NamesAnEntryLineWiderThanCallersScreens) {
    TempFolder folder;
    writeFile(folder / "one.dir", dosLines({test::listingLine("A.ZIP", "1", "  01-01-94")}));
    // 79 columns less the 32 of the figures leave 47 for the description, so this is the longest
    // that fits and one more character makes 80.
    const std::string fits(47, 'd');
    // Each finding is the text after "directory line takes ". In the ansi case the four characters
    // of @X0E are not counted: 32 + 47 + 3 make 82, which is 3 too many.
    struct {
        std::string description;
        std::string format;
        std::string finding;  // "" for none
    } cases[] = {
        {fits, "pcboard", ""},
        {fits + "e", "pcboard", "80 columns, past the 79 of callers' screens, and wraps there: the "
                                "description is written as it is; shorten it by 1 character"},
        {fits + "e", "ascii", "80 columns, past the 79 of callers' screens, and wraps there: the "
                              "description is written as it is; shorten it by 1 character"},
        {fits + "@X0Eefg", "ansi", "82 columns, past the 79 of callers' screens, and wraps there: "
                                   "the description is written as it is; shorten it by 3 characters"},
        {"@X0C" + fits + "@X0E", "pipe", ""},  // colour codes take no column
        {fits + "e", "json", ""},
        {fits + "e", "html", ""},
    };
    const std::string oneDir =
        "one.dir: read as pcboard: 1 lines, 1 files, 1 bytes; not counted: 0 continuation, 0 "
        "comment, 0 empty, 0 not an entry\n";
    for (const auto& c : cases) {
        writeFile(folder / "a.cfg",
                  dosLines({"", "", "", "", "", entryLine("one.dir", c.description)}));
        ToolRun run = runInLocale("C", {"--check", "--format=" + c.format, "a.cfg"}, folder.path);
        std::string findings = c.finding.empty() ? "" : "a.cfg:6: directory line takes " + c.finding + "\n";
        EXPECT_EQ(run.out, findings + oneDir + "zel_cnt: 1 directory, 1 file, 1 byte, 0 megabytes; " +
                               (c.finding.empty() ? "0 findings\n" : "1 finding\n"))
            << c.description << " " << c.format;
        EXPECT_EQ(run.status, c.finding.empty() ? 0 : 10) << c.description << " " << c.format;
        // The report writes it whole.
        run = runInLocale("C", {"a.cfg", "r.bbs"}, folder.path);
        // The same configuration without --check ends with 0 even where the check gave 10: a wide
        // line is a finding, not a failure of the run.
        EXPECT_EQ(run.status, 0) << run.err;
        // The line end is part of the text searched for, so a description cut short or followed by
        // anything else fails here.
        EXPECT_NE(test::readFile(folder / "r.bbs").find("  @X0B" + c.description + "\r\n"),
                  std::string::npos)
            << c.description;
    }
}

TEST(Check, ExitStatuses) {
    TempFolder folder;
    // The second line continues the first one's description; it is why the expected text has 2
    // lines but 1 file, and it is no finding.
    writeFile(folder / "one.dir",
              dosLines({test::listingLine("A.ZIP", "1", "  01-01-94"), " more"}));
    writeFile(folder / "clean.cfg", dosLines({"", "", "", "", "", entryLine("one.dir", "x")}));
    writeFile(folder / "empty.cfg", dosLines({"h1", "h2"}));
    // Sizes of 15 hexadecimal digits: nine of them pass the largest byte
    // total, in one listing or one in each of nine areas.
    const std::string huge = "A.ZIP $FFFFFFFFFFFFFFF 12-31-99";
    // Each size is 1152921504606846975. Eight of them make 9223372036854775800, still 7 below the
    // largest total, so it is the ninth that passes it.
    writeFile(folder / "nine.dir", dosLines(std::vector<std::string>(9, huge)));
    writeFile(folder / "huge.dir", dosLines({huge}));
    writeFile(folder / "huge.cfg", dosLines({"", "", "", "", "", entryLine("nine.dir", "x")}));
    writeFile(folder / "areas.cfg",
              dosLines({"", "", "", "", "", entryLine("huge.dir", "1"), entryLine("huge.dir", "2"),
                        entryLine("huge.dir", "3"), entryLine("huge.dir", "4"),
                        entryLine("huge.dir", "5"), entryLine("huge.dir", "6"),
                        entryLine("huge.dir", "7"), entryLine("huge.dir", "8"),
                        entryLine("huge.dir", "9")}));
    std::string oneHuge =
        "huge.dir: read as entries: 1 lines, 1 files, 1152921504606846975 bytes; not counted: 0 "
        "continuation, 0 comment, 0 empty, 0 not an entry\n";
    std::string nineAreas;
    // The same listing is named by nine entries and is read and reported afresh for each, so its
    // line is expected nine times.
    for (int i = 0; i < 9; ++i) nineAreas += oneHuge;
    // Lines written in a UTF-8 editor (an em dash, box drawing, an accent),
    // and lines that are meant: code page 437 past 0x7F that is no valid
    // UTF-8 (a box line of 0xC4, an accented 0x82), and pure ASCII.
    writeFile(folder / "utf8-headers.cfg",
              dosLines({"ZEL \xE2\x80\x94 Files", "h2", "h3", "\xE2\x94\x80\xE2\x94\x80", "h5",
                        entryLine("one.dir", "x")}));
    writeFile(folder / "utf8-description.cfg",
              dosLines({"", "", "", "", "", entryLine("one.dir", "Caf\xC3\xA9 utilities")}));
    // In UTF-8 a byte 0xC4 must be followed by one from 0x80 to 0xBF, and 0x82 cannot begin a
    // character. Here 0xC4 stands before a blank, another 0xC4 or the line's end, and 0x82 follows
    // a plain letter, so no line reads as UTF-8.
    writeFile(folder / "cp437.cfg", dosLines({"ZEL \xC4 Files", "caf\x82", "", "\xC4\xC4\xC4", "",
                                              entryLine("one.dir", "Caf\x82 \xC4\xC4")}));
    writeFile(folder / "ascii.cfg",
              dosLines({"ZEL - Files", "", "", "--", "", entryLine("one.dir", "Cafe -- docs")}));
    const std::string utf8Advice =
        " reads as UTF-8: callers' screens show code page 437; convert it with iconv -f UTF-8 "
        "-t CP437//TRANSLIT\n";
    std::string oneDir =
        "one.dir: read as pcboard: 2 lines, 1 files, 1 bytes; not counted: 1 continuation, 0 "
        "comment, 0 empty, 0 not an entry\n";
    const std::string oneClean = "zel_cnt: 1 directory, 1 file, 1 byte, 0 megabytes; 0 findings\n";
    // A missing configuration gives 2 and its message on standard output, even under --check. In
    // the two overflow cases the total stays at the limit while files are still counted, and the
    // one finding is named for the listing or for the run, whichever total passed it. The
    // megabytes are rounded: cutting the fraction off would give 8796093022207.
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
    } cases[] = {
        {{"--check", "clean.cfg"}, 0, oneDir + oneClean},
        {{"--check", "utf8-headers.cfg"},
         10,
         "utf8-headers.cfg:1: header line" + utf8Advice + "utf8-headers.cfg:4: header line" +
             utf8Advice + oneDir +
             "zel_cnt: 1 directory, 1 file, 1 byte, 0 megabytes; 2 findings\n"},
        {{"--check", "utf8-description.cfg"},
         10,
         "utf8-description.cfg:6: description" + utf8Advice + oneDir +
             "zel_cnt: 1 directory, 1 file, 1 byte, 0 megabytes; 1 finding\n"},
        {{"--check", "cp437.cfg"}, 0, oneDir + oneClean},
        {{"--check", "ascii.cfg"}, 0, oneDir + oneClean},
        {{"--check", "empty.cfg"},
         10,
         "empty.cfg: no entries: the report lists no directories\n"
         "zel_cnt: 0 directories, 0 files, 0 bytes, 0 megabytes; 1 finding\n"},
        {{"--check", "none.cfg"}, 2, "Runtime error 002 at 0001:0020.\r\n"},
        {{"--check", "--listing=entries", "huge.cfg"},
         10,
         "nine.dir: read as entries: 9 lines, 9 files, 9223372036854775807 bytes; not counted: 0 "
         "continuation, 0 comment, 0 empty, 0 not an entry\n"
         "nine.dir: the listing's byte total would pass 9223372036854775807 here: it stays at it\n"
         "zel_cnt: 1 directory, 9 files, 9223372036854775807 bytes, 8796093022208 megabytes; 1 "
         "finding\n"},
        {{"--check", "--listing=entries", "areas.cfg"},
         10,
         nineAreas +
             "huge.dir: the run's byte total would pass 9223372036854775807 here: it stays at it\n"
             "zel_cnt: 9 directories, 9 files, 9223372036854775807 bytes, 8796093022208 "
             "megabytes; 1 finding\n"},
    };
    for (const auto& c : cases) {
        ToolRun run = runInLocale("C", c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << c.arguments.back();
        EXPECT_EQ(run.out, c.out) << c.arguments.back();
    }
    // --check with no configuration named is refused with 1, apart from the 10 for findings, and
    // leaves standard output empty.
    ToolRun bare = test::runTool({"--check"}, folder.path);
    EXPECT_EQ(bare.status, 1);
    EXPECT_EQ(bare.out, "");
}

}  // namespace
}  // namespace zel
