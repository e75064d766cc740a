// The listing scan. This is the hot path of a run over a large file base: each
// line is looked at in the reader's buffer, where only its first character and
// its size field are read.
#include "tally/tally.h"

namespace zel {

namespace {

constexpr std::size_t kSizeColumn = 14;
constexpr std::size_t kSizeWidth = 8;

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

}  // namespace

std::int32_t parseSize(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ') ++at;
    bool negative = false;
    if (at < field.size() && (field[at] == '+' || field[at] == '-')) negative = field[at++] == '-';
    int base = 10;
    if (at < field.size() && field[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == field.size()) return 0;  // empty, blanks, a lone sign or a lone "$"
    // Eight characters hold at most 2^28 - 1; unsigned arithmetic keeps a
    // longer field from overflowing.
    std::uint32_t value = 0;
    for (; at < field.size(); ++at) {
        int digit = digitValue(field[at], base);
        if (digit < 0) return 0;  // a blank or any other character after the number
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    return static_cast<std::int32_t>(negative ? 0u - value : value);
}

void tallyLine(DirectoryTally& tally, std::string_view line) {
    if (line.empty() || line[0] == ' ') return;  // an empty line or a continuation line
    ++tally.fileCount;
    tally.byteTotal += parseSize(columns(line, kSizeColumn, kSizeWidth));
}

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry) {
    DirectoryTally tally;
    if (entry.listingPath.empty()) return tally;
    openText(listing, entry.listingPath, FailurePoint::openListing, FailurePoint::readListing,
             "listing");
    while (!atEnd(listing)) tallyLine(tally, readLineView(listing));
    closeText(listing, FailurePoint::closeListing);
    return tally;
}

}  // namespace zel
