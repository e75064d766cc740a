// Whole runs of the built tool on POSIX systems: a sparse listing past 4 GiB,
// dates after 2038, interrupts, the options, the help on a terminal and into
// a full disk, reports through pipes and sockets, and every way a report path
// can lead back to the configuration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <regex>
#include <set>

#include "base_fixtures.h"
#include "run/options.h"
#include "run_support.h"
#include "test_support.h"
#include "virtual_terminal.h"

namespace zel {
namespace {

using test::closingBlock;
using test::dosLines;
using test::entryLine;
using test::folderEntries;
using test::kPlainHeaders;
using test::kPlainOpening;
using test::oneFileListing;
using test::readFile;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// A listing of 3 GiB, past where 32-bit file offsets end: one file line whose
// description runs on through a hole of 3 GiB, then the last lines. The hole
// takes no disk space, but the whole of it is read.
TEST(Run, AListingOfThreeGigabytesIsReadToItsEnd) {
    TempFolder folder;
    const off_t hole = off_t{3} << 30;
    std::string head = "BIG.ISO      99999999 01-01-99  and then ";
    std::string tail = "\r\n" + dosLines({test::listingLine("LAST.ZIP", "123", " 01-01-99  a"),
                                          "                      | more of it",
                                          test::listingLine("END.ZIP", "4567", " 01-01-99  b")});
    int fd = ::open((folder / "big.lst").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    bool written =
        ::pwrite(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size()) &&
        ::pwrite(fd, tail.data(), tail.size(), hole) == static_cast<ssize_t>(tail.size());
    struct stat info;
    ASSERT_EQ(::fstat(fd, &info), 0);
    ::close(fd);
    if (!written || info.st_blocks > 2048) {
        GTEST_SKIP() << "this file system has no room for a sparse 3 GiB file";
    }
    ASSERT_EQ(info.st_size, hole + static_cast<off_t>(tail.size()));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("big.lst", "Big")}));
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         3@X0C      100004689  @X0BBig\r\n" +
                  closingBlock(1, 3, 95));
}

// Files dated after 2038, as a wrong clock or an old archive's dates make
// them: the folder and listing found the DOS way, the old report replaced
// with its permission bits kept.
TEST(Run, FilesDatedAfter2038AreUsed) {
    TempFolder folder;
    ASSERT_EQ(::mkdir((folder / "Areas").c_str(), 0755), 0);
    writeFile(folder / "Areas/Util.Lst", oneFileListing(1234));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("AREAS\\UTIL.LST", "Util")}));
    writeFile(folder / "r.bbs", "old");
    ASSERT_EQ(::chmod((folder / "r.bbs").c_str(), 0640), 0);
    const timespec in2040[2] = {{2208988800, 0}, {2208988800, 0}};
    for (const char* name : {"Areas/Util.Lst", "r.bbs", "Areas"}) {
        ASSERT_EQ(::utimensat(AT_FDCWD, (folder / name).c_str(), in2040, 0), 0) << name;
    }
    ToolRun run = runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         1@X0C           1234  @X0BUtil\r\n" +
                  closingBlock(1, 1, 0));
    struct stat info;
    ASSERT_EQ(::stat((folder / "r.bbs").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Ctrl-C or SIGTERM in the middle of a run: status 255, no message, and the
// earlier report untouched.
TEST(Run, InterruptKeepsTheOldReport) {
    for (int signal : {SIGINT, SIGTERM}) {
        TempFolder folder;
        writeFile(folder / "one.lst", oneFileListing(100));
        ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
        writeFile(folder / "a.cfg",
                  kPlainHeaders + dosLines({entryLine("one.lst", "One"), "slow.lst"}));
        writeFile(folder / "r.bbs", "old bulletin");
        std::vector<std::string> before = folderEntries(folder.path);
        ToolRun run =
            test::runToolAndSignal({"a.cfg", "r.bbs"}, folder.path, folder / "slow.lst", signal);
        EXPECT_EQ(run.status, 255) << signal;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(readFile(folder / "r.bbs"), "old bulletin");
        EXPECT_EQ(folderEntries(folder.path), before);
    }
}

// Pipes and sockets by name, and symbolic links, are POSIX's (the same on
// Windows is in windows_test.cpp).

// The options: a table of argument lists and what each gives. A wrong call
// names what is wrong (and the choices), points at --help the GNU way, and
// writes no file.
TEST(Run, OptionsAndTheirOutcomes) {
    const std::string help = helpText(), version = "zel_cnt " ZEL_VERSION "\n";
    const std::string formats =
        "; valid arguments are 'pcboard', 'ansi', 'pipe', 'ctrl-a', 'ascii', 'json', 'html'";
    const std::string styles =
        "; valid arguments are 'pcboard', 'entries', 'files-bbs', 'folder', 'base', 'auto'";
    const std::string usage = "Syntax:      ZEL_CNT <cfgfile> <outfile>";
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string out;
        std::string err;          // a complaint is followed by the pointer to --help
        std::string report;       // the report file written, if any
        std::string reportStart;  // how it starts: which dialect it is in
    } cases[] = {
        // clang-format off
        {{"--help"}, 0, help, "", "", ""},
        {{"-h"}, 0, help, "", "", ""},
        {{"a.cfg", "r.bbs", "--help"}, 0, help, "", "", ""},
        {{"--help", "--format=nope"}, 0, help, "", "", ""},
        {{"--version"}, 0, version, "", "", ""},
        {{"--version", "a.cfg", "r.bbs"}, 0, version, "", "", ""},
        {{"a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"--format=pcboard", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"--format=ansi", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "\x1b[2J"},
        {{"--format", "pipe", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "|CL\r\n"},
        {{"a.cfg", "--format=ctrl-a", "r.bbs"}, 0, "", "", "r.bbs", "\001L\r\n"},
        {{"a.cfg", "r.bbs", "--format", "ascii"}, 0, "", "", "r.bbs", "\r\nh1\r\n"},
        {{"--format=ascii", "a.cfg", "r.bbs", "--format=json"}, 0, "", "", "r.bbs", "{\"headers\""},
        {{"--form=json", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "{\"headers\""},
        {{"--format=html", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "<!DOCTYPE html>\n"},
        {{"a.cfg", "r.bbs", "extra", "-", "more"}, 0, "", "", "r.bbs", "@CLS@"},
        {{"-", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\nfrom-"},
        {{"--", "-dash.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\ndash"},
        {{"--format=json", "a.cfg", "--", "--format=ansi"}, 0, "", "", "--format=ansi", "{"},
        {{"--listing=entries", "a.cfg", "r.bbs"}, 0, "", "", "r.bbs", "@CLS@\r\n"},
        {{"a.cfg", "--listing", "files-bbs", "--format=ascii", "r.bbs"}, 0, "", "", "r.bbs", "\r\nh1\r\n"},
        {{"--format=nope", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'nope' for '--format'" + formats, "", ""},
        {{"--listing=files.bbs", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'files.bbs' for '--listing'" + styles, "", ""},
        {{"a.cfg", "r.bbs", "--listing"}, 1, "", "option '--listing' requires an argument" + styles, "", ""},
        {{"--format=ANSI", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'ANSI' for '--format'" + formats, "", ""},
        {{"--format=", "a.cfg", "r.bbs"}, 1, "", "invalid argument '' for '--format'" + formats, "", ""},
        {{"--format", "--help", "a.cfg", "r.bbs"}, 1, "", "invalid argument '--help' for '--format'" + formats, "", ""},
        {{"a.cfg", "r.bbs", "--format"}, 1, "", "option '--format' requires an argument" + formats, "", ""},
        {{"--nope", "a.cfg", "r.bbs"}, 1, "", "unrecognized option '--nope'", "", ""},
        {{"--frmat=json", "a.cfg", "b"}, 1, "", "unrecognized option '--frmat=json'", "", ""},
        {{"--form=JSON", "a.cfg", "r.bbs"}, 1, "", "invalid argument 'JSON' for '--format'" + formats, "", ""},
        {{"a.cfg", "r.bbs", "--nope=3"}, 1, "", "unrecognized option '--nope=3'", "", ""},
        {{"-x", "a.cfg", "r.bbs"}, 1, "", "invalid option -- 'x'", "", ""},
        {{"--format=nope", "--help"}, 1, "", "invalid argument 'nope' for '--format'" + formats, "", ""},
        {{"--help=yes"}, 1, "", "option '--help' doesn't allow an argument", "", ""},
        {{"--format=json"}, 1, "", usage, "", ""},
        {{"--", "a.cfg"}, 1, "", usage, "", ""},
        // clang-format on
    };
    for (const auto& c : cases) {
        std::string call;
        for (const std::string& word : c.arguments) call += " " + word;
        TempFolder folder;
        writeFile(folder / "a.cfg", kPlainHeaders);
        writeFile(folder / "-", dosLines({"from-", "", "", "", ""}));
        writeFile(folder / "-dash.cfg", dosLines({"dash", "", "", "", ""}));
        std::vector<std::string> before = folderEntries(folder.path);

        ToolRun run = runTool(c.arguments, folder.path);
        EXPECT_EQ(run.status, c.status) << call;
        EXPECT_EQ(run.out, c.out) << call;
        if (c.err.rfind(usage, 0) == 0) {
            EXPECT_EQ(run.err.rfind(usage, 0), 0u) << call << ": " << run.err;
        } else if (!c.err.empty()) {
            EXPECT_EQ(run.err, "zel_cnt: " + c.err + "\nTry 'zel_cnt --help' for more information.\n")
                << call;
        } else {
            EXPECT_EQ(run.err, "") << call;
        }
        std::vector<std::string> after = before;
        if (!c.report.empty()) {
            after.push_back(c.report);
            std::sort(after.begin(), after.end());
            EXPECT_EQ(readFile(folder / c.report).rfind(c.reportStart, 0), 0u) << call;
        }
        EXPECT_EQ(folderEntries(folder.path), after) << call;
    }
}

// Every dialect is written through the same temporary file: a run that
// fails leaves the earlier report as it was and nothing beside it.
TEST(Run, EveryDialectKeepsTheOldReportWhenARunFails) {
    for (const char* dialect : {"pcboard", "ansi", "pipe", "ctrl-a", "ascii", "json", "html"}) {
        TempFolder folder;
        writeFile(folder / "one.lst", oneFileListing(100));
        writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("one.lst", "One"),
                                                              entryLine("lost.lst", "Lost")}));
        writeFile(folder / "r.bbs", "yesterday's bulletin");
        std::vector<std::string> before = folderEntries(folder.path);
        ToolRun run = runTool({"--format", dialect, "a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 2) << dialect;
        EXPECT_EQ(run.out, "Runtime error 002 at 0001:0050.\r\n") << dialect;
        EXPECT_EQ(readFile(folder / "r.bbs"), "yesterday's bulletin") << dialect;
        EXPECT_EQ(folderEntries(folder.path), before) << dialect;
    }
}

// On a terminal, the help, the version and a wrong call draw no console:
// the screen gets their text alone, line feeds made CR LF by the terminal.
TEST(Run, HelpVersionAndWrongCallsDrawNoConsole) {
    const std::string complaint =
        "zel_cnt: invalid argument 'x' for '--format'; valid arguments are 'pcboard', 'ansi', "
        "'pipe', 'ctrl-a', 'ascii', 'json', 'html'\nTry 'zel_cnt --help' for more information.\n";
    struct {
        std::vector<std::string> arguments;
        int status;
        std::string text;
    } cases[] = {
        {{"--help"}, 0, helpText()},
        {{"--version"}, 0, "zel_cnt " ZEL_VERSION "\n"},
        {{"--format=x", "a.cfg", "r.bbs"}, 1, complaint},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        writeFile(folder / "a.cfg", kPlainHeaders);
        test::TerminalRun run = test::runOnTerminal(c.arguments, folder.path, 25, 80);
        EXPECT_EQ(run.status, c.status) << c.arguments[0];
        EXPECT_EQ(run.screenBytes, std::regex_replace(c.text, std::regex("\n"), "\r\n"))
            << c.arguments[0];
        EXPECT_FALSE(test::fileExists(folder / "r.bbs"));
    }
}

// Options after the plain arguments, even where getopt would stop at the
// first plain argument.
TEST(Run, OptionsAfterPlainArgumentsWithPosixlyCorrect) {
    TempFolder folder;
    writeFile(folder / "a.cfg", kPlainHeaders);
    ::setenv("POSIXLY_CORRECT", "1", 1);
    ToolRun run = runTool({"a.cfg", "r.bbs", "--format=json"}, folder.path);
    ::unsetenv("POSIXLY_CORRECT");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(folder / "r.bbs").rfind("{\"headers\"", 0), 0u);
}

// The section of `text` from the line `heading` to the next line starting
// with `nextHeading`.
std::string section(const std::string& text, const std::string& heading,
                    const std::string& nextHeading) {
    std::size_t start = text.find("\n" + heading + "\n");
    EXPECT_NE(start, std::string::npos) << heading;
    if (start == std::string::npos) return "";
    std::size_t end = text.find("\n" + nextHeading, start + heading.size() + 2);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// "--format", "-h" and the like, not the "-a" of "ctrl-a".
std::set<std::string> optionWords(const std::string& text) {
    std::set<std::string> words;
    std::regex option(R"((^|[^A-Za-z0-9-])(--?[a-z][a-z-]*))");
    for (std::sregex_iterator at(text.begin(), text.end(), option), end; at != end; ++at) {
        words.insert((*at)[2]);
    }
    return words;
}

// --help, the README and the manual page name the same options and the same
// dialects, and the version is the build's.
TEST(Run, HelpReadmeAndManualPageAgree) {
    ToolRun run = runTool({"--help"}, ".");
    ASSERT_EQ(run.status, 0);
    std::string help = run.out.substr(run.out.find("\nOptions:\n"));
    std::set<std::string> options = optionWords(help);
    EXPECT_EQ(options, (std::set<std::string>{"--format", "--listing", "--areas", "--dos-drive",
                                              "--check", "-h", "--help", "--version"}));
    // The values each option takes, as --help lists them under it.
    auto choicesOf = [&help](const std::string& option) {
        std::size_t from = help.find("\n  " + option + "=");
        std::size_t to = help.find("\n  -", from + 1);
        std::string block = help.substr(from, to - from);
        std::vector<std::string> names;
        std::regex choice(R"(\n      ([a-z-]+) )");
        for (std::sregex_iterator at(block.begin(), block.end(), choice), end; at != end; ++at) {
            names.push_back((*at)[1]);
        }
        return names;
    };
    std::vector<std::string> dialects = choicesOf("--format");
    EXPECT_EQ(dialects, (std::vector<std::string>{"pcboard", "ansi", "pipe", "ctrl-a", "ascii",
                                                  "json", "html"}));
    std::vector<std::string> styles = choicesOf("--listing");
    EXPECT_EQ(styles, (std::vector<std::string>{"pcboard", "entries", "files-bbs", "folder", "base",
                                               "auto"}));
    dialects.insert(dialects.end(), styles.begin(), styles.end());

    std::string readme = readFile(std::string(ZEL_SOURCE_DIR) + "/README.md");
    std::string manual = readFile(std::string(ZEL_SOURCE_DIR) + "/doc/zel_cnt.1");
    std::string manualOptions = section(manual, ".SH OPTIONS", ".SH ");
    manualOptions = std::regex_replace(manualOptions, std::regex(R"(\\-)"), "-");
    struct {
        const char* where;
        std::string text;
    } documents[] = {
        {"README", section(readme, "## Options", "## ")},
        {"manual page", manualOptions},
    };
    for (const auto& document : documents) {
        EXPECT_EQ(optionWords(document.text), options) << document.where;
        for (const std::string& dialect : dialects) {
            EXPECT_TRUE(std::regex_search(document.text, std::regex("\\b" + dialect + "\\b")))
                << document.where << " says nothing of " << dialect;
        }
    }
    // The shell's completion offers every option and every value.
    std::string completion =
        readFile(std::string(ZEL_SOURCE_DIR) + "/packaging/zel_cnt.bash-completion");
    for (const std::string& option : options) {
        EXPECT_NE(completion.find(" " + option), std::string::npos) << "completion: " << option;
    }
    for (const std::string& value : dialects) {
        EXPECT_TRUE(std::regex_search(completion, std::regex("[\" ]" + value + "[\" ]")))
            << "completion: " << value;
    }
    EXPECT_NE(manual.find("\"zel_cnt " ZEL_VERSION "\""), std::string::npos)
        << "manual page version";
    EXPECT_NE(readme.find("zel-cnt_" ZEL_VERSION "_amd64.deb"), std::string::npos);
}

// A FILES.BBS area named the DOS way: the sizes come from the folder, a
// listed file that is not there counts 0 bytes and is told of on standard
// error, and the run still completes.
TEST(Run, FilesBbsAreaTakesItsSizesFromTheFolder) {
    TempFolder folder;
    ASSERT_EQ(test::makeFolder(folder / "areas"), 0);
    ASSERT_EQ(test::makeFolder(folder / "areas/util"), 0);
    writeFile(folder / "areas/util/files.bbs",
              dosLines({"PKZ204G.EXE  PKZIP 2.04g", " | Creates .ZIP", "GONE.ZIP     Offline",
                        "-- comment", "Tde32.zip    Thomson-Davis"}));
    writeFile(folder / "areas/util/pkz204g.exe", std::string(1234, 'x'));
    writeFile(folder / "areas/util/TDE32.ZIP", std::string(66, 'y'));
    writeFile(folder / "a.cfg",
              kPlainHeaders + dosLines({entryLine("AREAS\\UTIL\\FILES.BBS", "Util")}));

    ToolRun run = runTool({"--listing=files-bbs", "a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "zel_cnt: 'AREAS\\UTIL\\FILES.BBS': 1 listed file not found\n");
    EXPECT_EQ(readFile(folder / "r.bbs"),
              kPlainOpening + "@X0F    1@X0A         3@X0C           1300  @X0BUtil\r\n" +
                  closingBlock(1, 3, 0));

    // The same area counted the default way: every line not starting with a
    // blank is a file, and no size is in columns 14 to 21; nothing is told.
    ToolRun plain = runTool({"a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(plain.status, 0);
    EXPECT_EQ(plain.err, "");
    EXPECT_NE(readFile(folder / "r.bbs").find("@X0A         4@X0C              0"),
              std::string::npos);
}

// On a terminal the line of listed files not found waits until the console
// is finished, so that it cannot tear the picture.
TEST(Run, NotesWaitForTheConsoleToFinish) {
    TempFolder folder;
    writeFile(folder / "files.bbs", dosLines({"GONE.ZIP     Offline"}));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("files.bbs", "Gone")}));
    test::TerminalRun run =
        test::runOnTerminal({"--listing=files-bbs", "a.cfg", "r.bbs"}, folder.path, 25, 80);
    EXPECT_EQ(run.status, 0);
    std::size_t note = run.screenBytes.find("zel_cnt: 'files.bbs': 1 listed file not found");
    ASSERT_NE(note, std::string::npos) << run.screenBytes;
    EXPECT_LT(run.screenBytes.rfind('\x1b'), note) << "the note came before the console ended";
}


// Synchronet 3.18 bases of one file each, "a0001.ixb" and its .dat on, each
// described "Area 0001": each run over them writes a note for each. The
// configuration's lines, `after` last; and each base's note.
std::vector<std::string> writeNotedBases(const TempFolder& folder, int count,
                                         std::vector<std::string>& notes,
                                         const std::vector<std::string>& after = {}) {
    std::vector<std::string> lines = {"h1", "h2", "h3", "h4", "h5"};
    for (int i = 1; i <= count; ++i) {
        std::string number = std::string(4 - std::to_string(i).size(), '0') + std::to_string(i);
        writeFile(folder / ("a" + number + ".ixb"), test::ixbRecord("A", "ZIP", 0));
        writeFile(folder / ("a" + number + ".dat"), std::string(118, '\3'));
        lines.push_back(entryLine("a" + number + ".ixb", "Area " + number));
        notes.push_back("zel_cnt: 'a" + number +
                        ".ixb': synchronet-3.18 keeps no sizes: 1 file counted as 0 bytes\n");
    }
    lines.insert(lines.end(), after.begin(), after.end());
    return lines;
}

// What the child wrote into the reading end of `ends` until it closed it,
// and how the child ended; the writing end is the child's alone.
ToolRun readChildsStream(pid_t child, const int ends[2]) {
    ::close(ends[1]);
    ToolRun run;
    char block[4096];
    ssize_t got;
    while ((got = ::read(ends[0], block, sizeof block)) > 0) run.out.append(block, got);
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

// Runs the tool in `folder` with its standard output and error both into
// one pipe, and gives what came through it.
ToolRun runIntoOnePipe(const std::vector<std::string>& arguments, const std::string& folder) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        int none = ::open("/dev/null", O_RDONLY);
        ::dup2(none, 0);
        ::dup2(ends[1], 1);
        ::dup2(ends[1], 2);
        ::close_range(3, ~0u, 0);
        test::execTool(arguments);
    }
    return readChildsStream(child, ends);
}

// Away from a terminal the notes are written together, yet each still comes
// before all the run writes after it: its directory's line of a report into
// the same pipe (of 1,200 directories, some come after the report's first
// 64 KiB were written), the run error's message on standard output.
TEST(Run, NotesKeepTheirPlaceAmongWhatTheRunWrites) {
    struct {
        const char* what;
        int bases;
        std::vector<std::string> after;
        const char* report;
        int status;
        std::string tail;  // what follows the last note; empty: the report does
    } cases[] = {
        {"a report into the pipe", 60, {}, "/dev/stderr", 0, ""},
        {"a report into the pipe, written in blocks", 1200, {}, "/dev/stdout", 0, ""},
        {"a run error", 60, {entryLine("gone.ixb", "Gone")}, "r.bbs", 2,
         "Runtime error 002 at 0001:0050.\r\n"
         "zel_cnt: cannot open listing 'gone.ixb': No such file or directory\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        std::vector<std::string> notes;
        writeFile(folder / "a.cfg", dosLines(writeNotedBases(folder, c.bases, notes, c.after)));
        ToolRun run = runIntoOnePipe({"--listing=base", "a.cfg", c.report}, folder.path);
        EXPECT_EQ(run.status, c.status) << c.what;
        std::size_t at = 0;
        for (int i = 0; i < c.bases; ++i) {
            std::size_t note = run.out.find(notes[i], at);
            ASSERT_NE(note, std::string::npos) << c.what << ": " << notes[i];
            at = note + notes[i].size();
            std::string line = "@X0BArea " + notes[i].substr(11, 4) + "\r\n";
            if (c.tail.empty()) {
                EXPECT_LT(note, run.out.find(line)) << c.what << ": " << line;
            }
        }
        std::string closing = closingBlock(c.bases, c.bases, 0);
        if (c.tail.empty()) {
            ASSERT_GE(run.out.size(), closing.size()) << c.what;
            EXPECT_EQ(run.out.substr(run.out.size() - closing.size()), closing) << c.what;
        } else {
            EXPECT_EQ(run.out.substr(at), c.tail) << c.what;
        }
    }
}

// An interrupt while a FIFO listing holds the run up: the notes of the bases
// before it are all written, and nothing else.
TEST(Run, NotesBeforeAnInterruptAreWritten) {
    TempFolder folder;
    std::vector<std::string> notes;
    std::vector<std::string> lines =
        writeNotedBases(folder, 60, notes, {entryLine("slow.lst", "Slow")});
    ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
    writeFile(folder / "a.cfg", dosLines(lines));
    ToolRun run = test::runToolAndSignal({"--listing=auto", "a.cfg", "r.bbs"}, folder.path,
                                         folder / "slow.lst", SIGINT);
    std::string all;
    for (const std::string& note : notes) all += note;
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, all);
}

// Where standard error or output is a terminal, each note is written as it
// comes: it is there by the time the run waits for the FIFO after its base.
TEST(Run, NotesAtATerminalAreWrittenAtOnce) {
    for (int terminalFd : {2, 1}) {
        TempFolder folder;
        std::vector<std::string> notes;
        std::vector<std::string> lines =
            writeNotedBases(folder, 1, notes, {entryLine("slow.lst", "Slow")});
        ASSERT_EQ(::mkfifo((folder / "slow.lst").c_str(), 0600), 0);
        writeFile(folder / "a.cfg", dosLines(lines));
        int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(terminal, 0);
        ASSERT_EQ(::grantpt(terminal), 0);
        ASSERT_EQ(::unlockpt(terminal), 0);
        std::string side = ::ptsname(terminal);
        std::string errPath = folder / "err";
        pid_t child = ::fork();
        if (child == 0) {
            ::setsid();  // no controlling terminal: the console is not drawn
            if (::chdir(folder.path.c_str()) != 0) ::_exit(120);
            int tty = ::open(side.c_str(), O_RDWR | O_NOCTTY);
            int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int none = ::open("/dev/null", O_RDWR);
            ::dup2(none, 0);
            ::dup2(terminalFd == 2 ? none : err, 1);
            ::dup2(terminalFd == 2 ? tty : err, 2);
            ::dup2(tty, terminalFd);
            ::close_range(3, ~0u, 0);
            test::execTool({"--listing=auto", "a.cfg", "r.bbs"});
        }
        int feeder = -1;
        for (int waited = 0; feeder < 0 && waited < 300000; ++waited) {
            feeder = ::open((folder / "slow.lst").c_str(), O_WRONLY | O_NONBLOCK);
            if (feeder < 0) ::usleep(1000);
        }
        EXPECT_GE(feeder, 0) << "the run never opened the FIFO";
        std::string seen;
        if (terminalFd == 2) {
            pollfd ready{terminal, POLLIN, 0};
            char block[4096];
            while (seen.find('\n') == std::string::npos && ::poll(&ready, 1, 10000) > 0) {
                ssize_t got = ::read(terminal, block, sizeof block);
                if (got <= 0) break;
                seen.append(block, got);
            }
        } else {
            seen = readFile(errPath);
        }
        // The terminal ends its lines with CR LF.
        std::string note = notes[0].substr(0, notes[0].size() - 1);
        EXPECT_EQ(seen.substr(0, note.size()), note) << "terminal on " << terminalFd;
        ::close(feeder);
        int status = 0;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "terminal on " << terminalFd;
        ::close(terminal);
    }
}

// --help or --version that cannot be written is a failure, not a success.
TEST(Run, HelpIntoAFullDiskFails) {
    TempFolder folder;
    if (!test::makeFullDevice(folder / "full")) GTEST_SKIP() << "no device node can be made here";
    std::string nowhere = test::nullDevice(folder.path);
    for (const char* option : {"--help", "--version"}) {
        pid_t child = ::fork();
        if (child == 0) {
            ::setsid();
            int full = ::open((folder / "full").c_str(), O_WRONLY);
            int none = ::open(nowhere.c_str(), O_WRONLY);
            ::dup2(full, 1);
            ::dup2(none, 2);
            test::execTool({option});
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 101) << option;
    }
}

// Runs the tool in `folder` with standard output or error (`fd`) writing
// into a pipe or a socket, and gives what came through it; the other of the
// two goes to `run.err`.
ToolRun runIntoStream(const std::vector<std::string>& arguments, const std::string& folder, int fd,
                      bool socket) {
    int ends[2];
    int made = socket ? ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends)
                      : ::pipe2(ends, O_CLOEXEC);
    EXPECT_EQ(made, 0);
    TempFolder capture;
    std::string otherPath = capture / "other";
    pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        int none = ::open("/dev/null", O_RDONLY);
        int other = ::open(otherPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(none, 0);
        ::dup2(other, fd == 1 ? 2 : 1);
        ::dup2(ends[1], fd);
        ::close_range(3, ~0u, 0);
        test::execTool(arguments);
    }
    ToolRun run = readChildsStream(child, ends);
    run.err = readFile(otherPath);
    return run;
}

// A report path behind which stands the tool's own standard output or
// error, a pipe or a socket: the whole report goes through it.
TEST(Run, ReportIntoAPipeOrASocket) {
    TempFolder folder;
    writeFile(folder / "one.lst", oneFileListing(345));
    writeFile(folder / "a.cfg", kPlainHeaders + dosLines({entryLine("one.lst", "Games")}));
    ASSERT_EQ(::symlink("/dev/stdout", (folder / "to-stdout").c_str()), 0);
    ASSERT_EQ(::symlink("/proc/self/fd/1", (folder / "to-proc").c_str()), 0);
    ASSERT_EQ(::symlink("to-stdout", (folder / "to-link").c_str()), 0);
    const std::string expected = kPlainOpening +
                                 "@X0F    1@X0A         1@X0C            345  @X0BGames\r\n" +
                                 closingBlock(1, 1, 0);
    struct {
        const char* path;
        int fd;
    } cases[] = {
        {"/dev/stdout", 1}, {"/dev/stderr", 2}, {"/dev/fd/1", 1}, {"/proc/self/fd/1", 1},
        {"/dev/fd/2", 2},   {"to-stdout", 1},   {"to-proc", 1},   {"to-link", 1},
    };
    std::vector<std::string> before = folderEntries(folder.path);
    for (bool socket : {false, true}) {
        for (const auto& c : cases) {
            std::string what = std::string(c.path) + (socket ? " on a socket" : " on a pipe");
            ToolRun run = runIntoStream({"a.cfg", c.path}, folder.path, c.fd, socket);
            EXPECT_EQ(run.status, 0) << what << ": " << run.err;
            EXPECT_EQ(run.out, expected) << what;
            EXPECT_EQ(run.err, "") << what;
            EXPECT_EQ(folderEntries(folder.path), before) << what << ": nothing made beside";
        }
    }
}

// However the report path reaches the configuration, the run stops before
// anything is written, and the configuration keeps every byte.
TEST(Run, TheConfigurationIsNeverReplaced) {
    TempFolder folder;
    ASSERT_EQ(::mkdir((folder / "sub").c_str(), 0755), 0);
    writeFile(folder / "one.lst", oneFileListing(345));
    const std::string config = kPlainHeaders + dosLines({entryLine("one.lst", "Games")});
    writeFile(folder / "zel_cnt.cfg", config);
    writeFile(folder / "copy.cfg", config);
    ASSERT_EQ(::symlink("zel_cnt.cfg", (folder / "link.bbs").c_str()), 0);
    ASSERT_EQ(::symlink("../link.bbs", (folder / "sub/link.bbs").c_str()), 0);
    ASSERT_EQ(::link((folder / "zel_cnt.cfg").c_str(), (folder / "hard.bbs").c_str()), 0);
    ASSERT_EQ(::symlink("later.bbs", (folder / "dangling.bbs").c_str()), 0);
    struct {
        const char* what;
        std::string configPath, reportPath;
    } same[] = {
        {"the same path", "zel_cnt.cfg", "zel_cnt.cfg"},
        {"a ./ prefix", "zel_cnt.cfg", "./zel_cnt.cfg"},
        {"a folder and back", "zel_cnt.cfg", "sub/../zel_cnt.cfg"},
        {"the whole path", "zel_cnt.cfg", folder / "zel_cnt.cfg"},
        {"a symlink", "zel_cnt.cfg", "link.bbs"},
        {"a symlink to a symlink", "zel_cnt.cfg", "sub/link.bbs"},
        {"a hard link", "zel_cnt.cfg", "hard.bbs"},
        {"the configuration by a symlink", "link.bbs", "zel_cnt.cfg"},
    };
    std::vector<std::string> before = folderEntries(folder.path);
    for (const auto& c : same) {
        ToolRun run = runTool({c.configPath, c.reportPath}, folder.path);
        EXPECT_EQ(run.status, 5) << c.what;
        EXPECT_EQ(run.out, "Runtime error 005 at 0001:0010.\r\n") << c.what;
        EXPECT_EQ(run.err, "zel_cnt: cannot create report '" + c.reportPath +
                               "': it is the configuration file\n")
            << c.what;
        EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config) << c.what;
        EXPECT_EQ(folderEntries(folder.path), before) << c.what << ": nothing written";
    }

    const std::string report = kPlainOpening +
                               "@X0F    1@X0A         1@X0C            345  @X0BGames\r\n" +
                               closingBlock(1, 1, 0);
    struct {
        const char* what;
        std::string reportPath, writtenAt;
    } different[] = {
        {"a report beside it", "r.bbs", "r.bbs"},
        {"a report that does not exist yet", "new.bbs", "new.bbs"},
        {"a copy of the configuration", "copy.cfg", "copy.cfg"},
        {"a symlink to no file yet", "dangling.bbs", "later.bbs"},
    };
    writeFile(folder / "r.bbs", "old");
    for (const auto& c : different) {
        ToolRun run = runTool({"zel_cnt.cfg", c.reportPath}, folder.path);
        EXPECT_EQ(run.status, 0) << c.what << ": " << run.err;
        EXPECT_EQ(readFile(folder / c.writtenAt), report) << c.what;
        EXPECT_EQ(readFile(folder / "zel_cnt.cfg"), config) << c.what;
    }
}

}  // namespace
}  // namespace zel
