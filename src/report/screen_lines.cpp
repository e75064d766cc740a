// The directory line and the totals, as both the bulletin and the console
// show them.
#include "report/screen_lines.h"

#include <algorithm>
#include <string>

#include "report/coded_text.h"
#include "textio/code_page.h"
#include "textio/colour_codes.h"
#include "textio/short_text.h"

namespace zel {

namespace {

// The bulletin's colours: the figures each in their own, the descriptions
// (kDescriptionColour) and the labels light cyan, the rule cyan on blue.
constexpr int kNumberColour = 0x0F, kFilesColour = 0x0A, kBytesColour = 0x0C;
constexpr int kLabelColour = 0x0B;
constexpr int kRuleColour = 0x13, kAfterRuleColour = 0x07;

constexpr int kNumberWidth = 5, kFilesWidth = 10, kBytesWidth = 15, kTotalWidth = 10;
constexpr std::string_view kLead = "  ";  // before a description and a total's label

// The description starts in column 33, past the figures and the lead (wider
// figures than their columns would move it; no board has them), and may
// take the rest of the 79 columns. The report's line puts "@X0B", four bytes,
// before it.
constexpr std::size_t kColumnsBeforeDescription =
    kNumberWidth + kFilesWidth + kBytesWidth + kLead.size();
constexpr std::size_t kDescriptionColumnsMax = kCallerLineColumns - kColumnsBeforeDescription;
constexpr std::size_t kReportLeadBytes = kLead.size() + 4;

struct TotalLine {
    std::string_view label;
    int colour;
    std::int64_t RunTotals::*figure;
};
const TotalLine kTotalLines[] = {
    {"Total Directories:  ", 0x0D, &RunTotals::directoryCount},
    {"Total Files:        ", 0x0E, &RunTotals::fileTotal},
    {"Total MegaBytes:    ", 0x09, &RunTotals::megabytesRounded},
};

const std::string kRule = ruleLine();

}  // namespace

void writeDirectoryLine(const LineSink& sink, std::int64_t directoryNumber,
                        const DirectoryTally& tally, std::string_view description) {
    sink.colour(sink.to, kNumberColour);
    sink.number(sink.to, directoryNumber, kNumberWidth);
    sink.colour(sink.to, kFilesColour);
    sink.number(sink.to, tally.fileCount, kFilesWidth);
    sink.colour(sink.to, kBytesColour);
    sink.number(sink.to, tally.byteTotal, kBytesWidth);
    sink.text(sink.to, kLead);
    std::size_t lead = kLead.size() + sink.colour(sink.to, kDescriptionColour);
    // As joinShort(lead, description) would cut it.
    sink.text(sink.to, description.substr(0, kShortTextMax - lead));
    sink.lineEnd(sink.to);
}

std::size_t directoryLineColumns(std::string_view description) {
    return kColumnsBeforeDescription +
           plainText(description.substr(0, kShortTextMax - kReportLeadBytes)).size();
}

std::string_view descriptionThatFits(std::string_view description) {
    if (directoryLineColumns(description) <= kCallerLineColumns) return description;
    std::size_t columns = 0, end = 0;
    for (std::size_t at = 0; at < description.size() && columns < kDescriptionColumnsMax;) {
        CodedPiece piece = firstPiece(description.substr(at));
        if (piece.kind == CodedPiece::text) {
            std::size_t kept = std::min(piece.bytes.size(), kDescriptionColumnsMax - columns);
            columns += kept;
            end = at + kept;
        }
        at += piece.bytes.size();
    }
    return description.substr(0, end);
}

void writeSummaryLines(const LineSink& sink, const RunTotals& totals) {
    sink.colour(sink.to, kRuleColour);
    sink.text(sink.to, kRule);
    sink.colour(sink.to, kAfterRuleColour);
    sink.lineEnd(sink.to);
    sink.lineEnd(sink.to);
    for (const TotalLine& line : kTotalLines) {
        sink.text(sink.to, kLead);
        sink.colour(sink.to, kLabelColour);
        sink.text(sink.to, line.label);
        sink.colour(sink.to, line.colour);
        sink.number(sink.to, totals.*line.figure, kTotalWidth);
        sink.lineEnd(sink.to);
    }
    sink.lineEnd(sink.to);
}

}  // namespace zel
