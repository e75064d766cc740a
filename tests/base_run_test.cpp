// Whole runs over file bases: each base under --listing=base and under auto,
// as the JSON report gives it, as the check sums it up, and what standard
// error says; a text listing beside them reads as it always has.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bases/bases.h"

#include "base_fixtures.h"
#include "test_support.h"

namespace zel {
namespace {

using namespace test;

struct RunFixture {
    const char* what;
    std::map<std::string, std::string> files;
    std::string listing;
};

RunFixture mysticArea() {
    return {"Mystic",
            {{"m.dir", mysticRecord("A.ZIP", 100) + mysticRecord("B.ZIP", 4000000000u, 0x01) +
                           mysticRecord("OLD.ZIP", 50, 0x04) + "cut"}},
            "m.dir"};
}
RunFixture mysticA49Area() {
    return {"Mystic 1.12 A49",
            {{"m.dir", mysticA49Record("A.ZIP", 100) + mysticA49Record("B.ZIP", 5000000000u, 0x01) +
                           mysticA49Record("OLD.ZIP", 50, 0x04) + "cut"}},
            "m.dir"};
}
RunFixture smbArea() {
    return {"Synchronet",
            {{"s.sid", smbRecord(1, 5000000000u, "BIG.ISO") + smbRecord(2, 7, "SMALL.ZIP")},
             {"s.shd", smbHeader()}},
            "s.sid"};
}
RunFixture ixbArea() {
    return {"Synchronet 3.18",
            {{"o.ixb", ixbRecord("A", "ZIP", 0) + ixbRecord("B", "ZIP", 118)},
             {"o.dat", std::string(236, '\3')}},
            "o.ixb"};
}
RunFixture wwivArea() {
    return {"WWIV", {{"w.dir", wwivHeader(3) + repeated(wwivRecord("A       .ZIP", 10), 2)}}, "w.dir"};
}
RunFixture unknownBinary() {
    return {"binary", {{"x.bin", std::string("\x7F" "ELF\2\1\1\0\0\0", 10) + std::string(300, 'x')}},
            "x.bin"};
}
RunFixture noListing() { return {"no listing", {}, ""}; }
RunFixture textListing() {
    return {"text", {{"t.lst", dosLines({listingLine("A.ZIP", "100"), listingLine("B.ZIP", "23")})}},
            "t.lst"};
}

struct RunCase {
    RunFixture (*fixture)();
    const char* style;
    std::int64_t files, bytes;
    const char* jsonStyle;
    const char* kind;        // the JSON "base", or nullptr where there is none
    const char* summary;     // the check's first line, after "LISTING: "
    const char* errorLine;   // on standard error, or "" for none
};

const RunCase kRunCases[] = {
    {mysticArea, "base", 2, 4000000100, "base", "mystic-1.12",
     "read as base: mystic-1.12: 3 records, 2 counted, 1 deleted, 1 offline, 0 unvalidated, 1 cut "
     "short; 2 files, 4000000100 bytes", ""},
    {mysticArea, "auto", 2, 4000000100, "base", "mystic-1.12",
     "read as base (auto, by its content): mystic-1.12: 3 records, 2 counted, 1 deleted, 1 "
     "offline, 0 unvalidated, 1 cut short; 2 files, 4000000100 bytes", ""},
    {mysticA49Area, "base", 2, 5000000100, "base", "mystic-1.12a49",
     "read as base: mystic-1.12a49: 3 records, 2 counted, 1 deleted, 1 offline, 0 unvalidated, 1 "
     "cut short; 2 files, 5000000100 bytes", ""},
    {mysticA49Area, "auto", 2, 5000000100, "base", "mystic-1.12a49",
     "read as base (auto, by its content): mystic-1.12a49: 3 records, 2 counted, 1 deleted, 1 "
     "offline, 0 unvalidated, 1 cut short; 2 files, 5000000100 bytes", ""},
    {smbArea, "base", 2, 5000000007, "base", "synchronet-3.19",
     "read as base: synchronet-3.19: 2 records, 2 counted, 0 deleted, 0 offline, 0 unvalidated, 0 "
     "cut short; 2 files, 5000000007 bytes", ""},
    {ixbArea, "auto", 2, 0, "base", "synchronet-3.18",
     "read as base (auto, by its content): synchronet-3.18: 2 records, 2 counted, 0 deleted, 0 "
     "offline, 0 unvalidated, 0 cut short; the base keeps no sizes; 2 files, 0 bytes",
     "zel_cnt: 'o.ixb': synchronet-3.18 keeps no sizes: 2 files counted as 0 bytes\n"},
    {wwivArea, "base", 2, 20, "base", "wwiv-5",
     "read as base: wwiv-5: 2 records, 2 counted, 0 deleted, 0 offline, 0 unvalidated, 0 cut "
     "short; 2 files, 20 bytes", ""},
    {unknownBinary, "auto", 0, 0, "base", "",
     "read as base (auto, by its content): no known base: 0 records, 0 counted, 0 deleted, 0 "
     "offline, 0 unvalidated, 0 cut short; 0 files, 0 bytes",
     "zel_cnt: 'x.bin': no listing the tool knows; nothing counted\n"},
    // An entry with no listing path opens nothing: no kind, nothing said.
    {noListing, "base", 0, 0, "base", nullptr, "", ""},
    {textListing, "auto", 2, 123, "pcboard", nullptr, "read as pcboard (auto, step 3", ""},
    // The default knows no bases: a base's bytes are lines to it, as ever
    // (files and bytes -1: whatever its lines give).
    {wwivArea, "pcboard", -1, -1, "pcboard", nullptr, "read as pcboard: ", ""},
};

TEST(BaseRuns, GiveTheirFiguresInTheReportAndTheCheck) {
    for (const RunCase& c : kRunCases) {
        RunFixture fixture = c.fixture();
        std::string what = std::string(fixture.what) + " under " + c.style;
        TempFolder folder;
        for (const auto& [name, bytes] : fixture.files) writeFile(folder / name, bytes);
        writeFile(folder / "a.cfg", dosLines({"h1", "h2", "h3", "h4", "h5",
                                              entryLine(fixture.listing, "The area")}));
        std::string listing = std::string("--listing=") + c.style;
        ToolRun run = runTool({listing, "--format=json", "a.cfg", "r.json"}, folder.path);
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
        EXPECT_EQ(run.err, c.errorLine) << what;
        std::string expected = "\"style\": \"" + std::string(c.jsonStyle) + "\"" +
                               (c.kind ? std::string(", \"base\": \"") + c.kind + "\"" : "") + "}";
        if (c.files >= 0) {
            expected = "\"files\": " + std::to_string(c.files) + ", \"bytes\": " +
                       std::to_string(c.bytes) + ", " + expected;
        }
        std::string report = readFile(folder / "r.json");
        EXPECT_NE(report.find(expected), std::string::npos) << what << ": " << report;
        if (!c.kind) {
            EXPECT_EQ(report.find("\"base\":"), std::string::npos) << what;
        }
        ToolRun check = runTool({"--check", listing, "a.cfg"}, folder.path);
        if (fixture.listing.empty()) {
            EXPECT_EQ(check.out.find("no listing the tool knows"), std::string::npos) << check.out;
        } else {
            EXPECT_EQ(check.out.rfind(fixture.listing + ": " + c.summary, 0), 0u)
                << what << ": " << check.out;
        }
    }
}

// The check shows each finding with its record number, and a whole ENiGMA
// database is not needed for it: a Mystic base of bad names will do.
TEST(BaseRuns, TheCheckShowsTwentyFindingsOfAKindAndHowManyMore) {
    TempFolder folder;
    writeFile(folder / "m.dir", repeated(mysticRecord("", 1), 23) + mysticRecord("A.ZIP", 2));
    writeFile(folder / "a.cfg", dosLines({"h1", "h2", "h3", "h4", "h5", entryLine("m.dir", "M")}));
    ToolRun check = runTool({"--check", "--listing=base", "a.cfg"}, folder.path);
    EXPECT_EQ(check.status, 10);
    EXPECT_NE(check.out.find("\nm.dir:1: the name is empty\n"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("\nm.dir:20: the name is empty\n"), std::string::npos);
    EXPECT_EQ(check.out.find("\nm.dir:21: "), std::string::npos);
    EXPECT_NE(check.out.find(" and 3 more names empty or not text\n"), std::string::npos);
    EXPECT_NE(check.out.find("; 23 findings\n"), std::string::npos);
}


// One record's summary is singular: "1 record", as the report's "1 file".
TEST(BaseRuns, TheSummarySaysOneRecord) {
    TempFolder folder;
    writeFile(folder / "m.dir", mysticRecord("A.ZIP", 100));
    writeFile(folder / "a.cfg", dosLines({"h1", "h2", "h3", "h4", "h5", entryLine("m.dir", "M")}));
    ToolRun check = runTool({"--check", "--listing=base", "a.cfg"}, folder.path);
    EXPECT_EQ(check.out.rfind("m.dir: read as base: mystic-1.12: 1 record, 1 counted, ", 0), 0u)
        << check.out;
}

#ifndef _WIN32

// The built tool run as a child whose alarm ends it where it never would by
// itself: a hang fails the test (status 128 + SIGALRM), it does not hold it up.
ToolRun runToolWithin(const std::vector<std::string>& arguments, const std::string& folder,
                      unsigned seconds = 20) {
    std::string out = folder + "/.out", err = folder + "/.err";
    pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        test::standardFilesInto(out, err);
        ::alarm(seconds);  // kept across exec
        execTool(arguments);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ToolRun run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(out);
    run.err = readFile(err);
    ::unlink(out.c_str());
    ::unlink(err.c_str());
    return run;
}

const char kEarlier[] = "the earlier report\r\n";

void writeConfiguration(const TempFolder& folder, const std::string& listing) {
    writeFile(folder / "a.cfg", dosLines({"h1", "h2", "h3", "h4", "h5", entryLine(listing, "A")}));
}

// Under --listing=base the sysop said the file is a base: one no kind reads
// is no figure the tool knows, so the run stops (13, invalid data, where the
// listing is read) and the earlier report stays as it was. Under auto such a
// binary file still counts nothing, said on standard error.
TEST(BaseRuns, AFileNoKindReadsStopsTheRunUnderBase) {
    TempFolder folder;
    writeFile(folder / "mixed.des", std::string("\x0B" "Description\x01\x02", 14) + "text");
    writeFile(folder / "x.bin", std::string("\x7F" "ELF\2\1\1\0\0\0", 10) + std::string(300, 'x'));
    for (const char* listing : {"mixed.des", "x.bin"}) {
        writeConfiguration(folder, listing);
        writeFile(folder / "r.bbs", kEarlier);
        ToolRun run = runToolWithin({"--listing=base", "a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 13) << listing << ": " << run.err;
        EXPECT_EQ(run.out, "Runtime error 013 at 0001:0060.\r\n") << listing;
        EXPECT_EQ(run.err, "zel_cnt: cannot read listing '" + std::string(listing) +
                               "': " + (listing[0] == 'x' ? "binary, and no" : "no") +
                               " file base the tool knows\n");
        EXPECT_EQ(readFile(folder / "r.bbs"), kEarlier) << listing;
        ToolRun check = runToolWithin({"--check", "--listing=base", "a.cfg"}, folder.path);
        EXPECT_EQ(check.status, 10);
        EXPECT_NE(check.out.find(std::string(listing) + ": cannot read listing '"),
                  std::string::npos) << check.out;
    }
    writeConfiguration(folder, "x.bin");
    ToolRun autoRun = runToolWithin({"--listing=auto", "a.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(autoRun.status, 0);
    EXPECT_EQ(autoRun.err, "zel_cnt: 'x.bin': no listing the tool knows; nothing counted\n");
}

// An empty base is told by the file beside it, under auto as under base.
TEST(BaseRuns, AnEmptyBaseIsReadAsItsKindUnderAuto) {
    TempFolder folder;
    writeFile(folder / "e.sid", "");
    writeFile(folder / "e.shd", smbHeader());
    writeFile(folder / "m.dir", "");
    writeFile(folder / "m.des", "");
    writeFile(folder / "o.ixb", "");
    writeFile(folder / "o.dat", "");
    writeFile(folder / "t.lst", "");  // a text listing has no file beside it: as ever
    const std::pair<const char*, const char*> kCases[] = {{"e.sid", "synchronet-3.19"},
                                                          {"m.dir", "mystic-1.12"},
                                                          {"o.ixb", "synchronet-3.18"},
                                                          {"t.lst", nullptr}};
    for (const auto& [listing, kind] : kCases) {
        writeConfiguration(folder, listing);
        ToolRun run = runToolWithin({"--listing=auto", "--format=json", "a.cfg", "r.json"},
                                    folder.path);
        EXPECT_EQ(run.status, 0) << listing << run.err;
        std::string report = readFile(folder / "r.json");
        std::string expected = kind ? std::string("\"style\": \"base\", \"base\": \"") + kind + "\""
                                    : std::string("\"style\": \"pcboard\"}");
        EXPECT_NE(report.find(expected), std::string::npos) << listing << ": " << report;
        ToolRun check = runToolWithin({"--check", "--listing=auto", "a.cfg"}, folder.path);
        if (kind) {
            EXPECT_EQ(check.out.rfind(std::string(listing) + ": read as base (auto, by its content): " +
                                          kind + ": 0 records, 0 counted",
                                      0),
                      0u)
                << check.out;
        }
    }
}

// Auto looks at a FIFO's first block once: one holding a NUL is binary, and
// a FIFO is no regular file, so no base; it is not opened a second time
// (its writer is gone by then, and the open would wait for ever).
TEST(BaseRuns, ABinaryFifoIsReadOnceUnderAuto) {
    TempFolder folder;
    std::string fifo = folder / "f.dir";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    writeConfiguration(folder, "f.dir");
    for (bool check : {false, true}) {
        std::thread writer([&] {
            // Waits for the tool to open it, at most as long as its alarm.
            int fd = -1;
            for (int tries = 0; fd < 0 && tries < 20000; ++tries) {
                fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) ::usleep(1000);
            }
            if (fd < 0) return;
            ssize_t wrote = ::write(fd, "AB\0CD\r\n", 7);
            (void)wrote;
            ::close(fd);
        });
        ToolRun run = check ? runToolWithin({"--check", "--listing=auto", "a.cfg"}, folder.path)
                            : runToolWithin({"--listing=auto", "a.cfg", "r.bbs"}, folder.path);
        writer.join();
        EXPECT_EQ(run.status, check ? 10 : 0) << run.err;
        if (check) {
            EXPECT_NE(run.out.find("f.dir: binary, and no regular file: a file base is one; "
                                   "nothing counted\n"),
                      std::string::npos) << run.out;
        } else {
            EXPECT_EQ(run.err, "zel_cnt: 'f.dir': no listing the tool knows; nothing counted\n");
        }
    }
}

// A base is a regular file: one that is a device is never read (/dev/zero
// would give records for ever). Under base that is its run error (13), the
// earlier report kept; under auto nothing is counted; the check says so.
TEST(BaseRuns, ABaseThatIsADeviceIsNeverRead) {
    TempFolder folder;
    for (const char* name : {"z.dir", "z.ixb", "z.sqlite3", "y.sid"})
        ASSERT_EQ(::symlink("/dev/zero", (folder / name).c_str()), 0);
    writeFile(folder / "z.dat", "");
    writeFile(folder / "y.shd", smbHeader());
    for (const char* listing : {"z.dir", "z.ixb", "z.sqlite3", "z.sqlite3#retro", "y.sid"}) {
        writeConfiguration(folder, listing);
        writeFile(folder / "r.bbs", kEarlier);
        ToolRun run = runToolWithin({"--listing=base", "a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(run.status, 13) << listing << ": " << run.err;
        EXPECT_EQ(run.err, "zel_cnt: cannot read listing '" + std::string(listing) +
                               "': a character device, not a regular file as a file base is: "
                               "not read\n");
        EXPECT_EQ(readFile(folder / "r.bbs"), kEarlier) << listing;
        ToolRun autoRun = runToolWithin({"--listing=auto", "a.cfg", "r.bbs"}, folder.path);
        EXPECT_EQ(autoRun.status, 0) << listing << ": " << autoRun.err;
        for (const char* style : {"--listing=base", "--listing=auto"}) {
            ToolRun check = runToolWithin({"--check", style, "a.cfg"}, folder.path);
            EXPECT_EQ(check.status, 10) << listing << " " << style << ": " << check.out;
        }
    }
    // A Talisman list whose area names the device as its database.
    makeFolders(folder / "tal");
    writeFile(folder / "tal/fileconfs.toml",
              "[[fileconf]]\nname = \"G\"\nconfig = \"fb_general\"\nsec_level = 10\n");
    writeFile(folder / "tal/fb_general.toml",
              "[[filearea]]\nname = \"z\"\ndatabase = \"/dev/zero#\"\nfile_path = \"dl\"\n");
    writeFile(folder / "h.cfg", dosLines({"h1", "h2", "h3", "h4", "h5"}));
    writeFile(folder / "r.bbs", kEarlier);
    ToolRun areas = runToolWithin({"--areas=tal/fileconfs.toml", "h.cfg", "r.bbs"}, folder.path);
    EXPECT_EQ(areas.status, 13) << areas.err;
    EXPECT_EQ(readFile(folder / "r.bbs"), kEarlier);
    ToolRun areasCheck = runToolWithin({"--check", "--areas=tal/fileconfs.toml", "h.cfg"}, folder.path);
    EXPECT_EQ(areasCheck.status, 10) << areasCheck.out;
}

#endif  // _WIN32

}  // namespace
}  // namespace zel
