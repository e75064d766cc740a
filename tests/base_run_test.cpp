// Whole runs over file bases: each base under --listing=base and under auto,
// as the JSON report gives it, as the check sums it up, and what standard
// error says; a text listing beside them reads as it always has.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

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

}  // namespace
}  // namespace zel
