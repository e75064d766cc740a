// The report's lines, exactly as the bulletin board's display file needs them.
#include "report/report.h"

namespace zel {

namespace {

// 66 box-drawing characters, code 196 in code page 437.
const std::string kRule(66, '\xC4');

}  // namespace

void writeOpening(TextLineWriter& report, const HeaderLines& headers) {
    writeText(report, "@CLS@");
    endLine(report);
    for (const ShortText& header : headers) {
        // A header longer than 251 characters loses part of the colour code.
        writeText(report, joinShort(header, "@X07"));
        endLine(report);
    }
    endLine(report);
}

void writeDirectory(TextLineWriter& report, std::int64_t directoryNumber,
                    const DirectoryTally& tally, std::string_view description) {
    writeText(report, "@X0F");
    writeNumber(report, directoryNumber, 5);
    writeText(report, "@X0A");
    writeNumber(report, tally.fileCount, 10);
    writeText(report, "@X0C");
    writeNumber(report, tally.byteTotal, 15);
    writeText(report, joinShort("  @X0B", description));
    endLine(report);
}

void writeClosing(TextLineWriter& report, const RunTotals& totals) {
    endLine(report);
    writeText(report, "@X13" + kRule + "@X07");
    endLine(report);
    endLine(report);
    writeText(report, "  @X0BTotal Directories:  @X0D");
    writeNumber(report, totals.directoryCount, 10);
    endLine(report);
    writeText(report, "  @X0BTotal Files:        @X0E");
    writeNumber(report, totals.fileTotal, 10);
    endLine(report);
    writeText(report, "  @X0BTotal MegaBytes:    @X09");
    writeNumber(report, totals.megabytesRounded, 10);
    endLine(report);
    endLine(report);
}

}  // namespace zel
