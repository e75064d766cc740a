// The report display file, checked byte for byte.
#include "report/report.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace zel {
namespace {

using test::readFile;
using test::TempFolder;

const std::string kRule(66, '\xC4');

template <typename Write>
std::string reportBytes(Write write, ReportDialect dialect = ReportDialect::pcboard) {
    TempFolder folder;
    {
        Report report;
        report.dialect = dialect;
        createReport(report.file, folder / "r.bbs");
        write(report);
        commitReport(report.file);
    }
    return readFile(folder / "r.bbs");
}

TEST(Report, OpeningBlock) {
    const std::string long252(252, 'h'), long255(255, 'h');
    HeaderLines headers = {"@X0E  Welcome", "", long252, long255, "\xC4\xC4 5"};
    std::string bytes = reportBytes([&](Report& r) { writeOpening(r, headers); });
    EXPECT_EQ(bytes,
              "@CLS@\r\n"
              "@X0E  Welcome@X07\r\n"
              "@X07\r\n" +
                  long252 + "@X0\r\n" + long255 + "\r\n" +
                  "\xC4\xC4 5@X07\r\n"
                  "\r\n");
}

TEST(Report, DirectoryLines) {
    struct {
        std::int64_t number;
        DirectoryTally tally;
        std::string description;
        std::string line;
    } cases[] = {
        {3, {12, 345}, "Games", "@X0F    3@X0A        12@X0C            345  @X0BGames\r\n"},
        {1, {0, 0}, "", "@X0F    1@X0A         0@X0C              0  @X0B\r\n"},
        {7, {2, -512}, "Odd", "@X0F    7@X0A         2@X0C           -512  @X0BOdd\r\n"},
        {123456,
         {12345678901LL, 1234567890123456LL},
         " x ",
         "@X0F123456@X0A12345678901@X0C1234567890123456  @X0B x \r\n"},
        {2,
         {1, 2},
         std::string(223, 'd'),
         "@X0F    2@X0A         1@X0C              2  @X0B" + std::string(223, 'd') + "\r\n"},
    };
    for (const auto& c : cases) {
        std::string bytes = reportBytes(
            [&](Report& r) { writeDirectory(r, c.number, {"x.lst", c.description}, c.tally); });
        EXPECT_EQ(bytes, c.line) << c.description;
    }
}

TEST(Report, ClosingBlock) {
    RunTotals totals;
    totals.directoryCount = 3;
    totals.fileTotal = 11;
    totals.megabytesRounded = 5;
    std::string bytes = reportBytes([&](Report& r) { writeClosing(r, totals); });
    EXPECT_EQ(bytes,
              "\r\n"
              "@X13" +
                  kRule +
                  "@X07\r\n"
                  "\r\n"
                  "  @X0BTotal Directories:  @X0D         3\r\n"
                  "  @X0BTotal Files:        @X0E        11\r\n"
                  "  @X0BTotal MegaBytes:    @X09         5\r\n"
                  "\r\n");
}

}  // namespace
}  // namespace zel
