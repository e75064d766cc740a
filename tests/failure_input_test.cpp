// Bad input: none of it may crash, hang or make memory grow. (What needs
// FIFOs or symbolic links is in failure_posix_test.cpp; the file operations
// made to fail are in failure_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "failure_support.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::entry;
using test::kHeaders;
using test::readFile;
using test::TempFolder;
using test::writeFile;

TEST(BadInput, AHundredThousandEntries) {
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "1", " 01-01-94  a")}));
    std::string config = kHeaders;
    for (int i = 0; i < 100000; ++i) config += entry("one.lst", "Area") + "\r\n";
    writeFile(folder / "a.cfg", config);
    test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
    ASSERT_EQ(run.status, 0) << run.err;
    std::string report = readFile(folder / "r.bbs");
    EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 7 + 100000 + 7);
    EXPECT_NE(report.find("@X0F100000@X0A         1@X0C              1  @X0BArea\r\n"),
              std::string::npos);
    EXPECT_NE(report.find("Total Directories:  @X0D    100000\r\n"), std::string::npos);
    EXPECT_NE(report.find("Total Files:        @X0E    100000\r\n"), std::string::npos);
}

// Configurations of random bytes, NULs and 8-bit bytes among them: each run
// either completes or stops with a run error, and never crashes.
TEST(BadInput, RandomConfigurations) {
    std::uint64_t state = 99;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<unsigned>(state >> 33);
    };
    TempFolder folder;
    writeFile(folder / "one.lst", dosLines({test::listingLine("A.ZIP", "1")}));
    for (int round = 0; round < 40; ++round) {
        std::string config;
        for (unsigned i = 0, length = next() % 2000; i < length; ++i) {
            config += static_cast<char>(next() % 4 == 0 ? "\r\n\x1a\0 "[next() % 5] : next() % 256);
        }
        if (round % 2) config = kHeaders + entry("one.lst", config.substr(0, 100));
        writeFile(folder / "a.cfg", config);
        writeFile(folder / "r.bbs", "old");
        test::ToolRun run = test::runTool({"a.cfg", "r.bbs"}, folder.path);
        EXPECT_TRUE(run.status == 0 || run.status == 2 || run.status == 3 || run.status == 5 ||
                    run.status == 162)
            << "round " << round << ": status " << run.status << " " << run.err;
        if (run.status != 0) {
            EXPECT_EQ(readFile(folder / "r.bbs"), "old") << "round " << round;
        } else {
            EXPECT_EQ(readFile(folder / "r.bbs").rfind("@CLS@\r\n", 0), 0u) << "round " << round;
        }
    }
}

}  // namespace
}  // namespace zel
