// The listing scan. This is the hot path of a run over a large file base: each
// line is looked at in the reader's buffer, where only its first character and
// its size field are read.
#include "tally/tally.h"

#include <cerrno>
#include <cstring>
#include <iterator>

namespace zel {

namespace {

constexpr std::size_t kSizeColumn = 14;
constexpr std::size_t kSizeWidth = 8;
constexpr std::size_t kHeadWidth = kSizeColumn + kSizeWidth - 1;  // all a line's count depends on

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// The usual size field, eight bytes of blanks and then decimal digits, or of
// blanks alone, read in one go: the bytes are tested and turned into digits
// together in one 64-bit word. False for any other field.
bool readPlainSize(const char* field, std::int64_t& size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    std::uint64_t bytes;
    std::memcpy(&bytes, field, sizeof bytes);  // the first character is the lowest byte
    std::uint64_t digits = bytes ^ (kOnes * '0');  // a digit byte becomes 0 to 9
    std::uint64_t notDigit = (((digits & kLowBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
    std::uint64_t blanks = bytes ^ (kOnes * ' ');  // a blank byte becomes 0
    std::uint64_t blank = ~(((blanks & kLowBits) + kLowBits) | blanks) & kHighBits;
    std::uint64_t digit = ~notDigit & kHighBits;
    if ((digit | blank) != kHighBits) return false;  // a sign, "$", a tab, a letter...
    std::uint64_t firstDigit = digit & (~digit + 1);
    if (digit != 0 && blank > firstDigit) return false;  // a blank after a digit
    digits &= ~((blank >> 7) * 0xFF);                     // leading blanks count as zeros
    // Pairs, then fours, then all eight digits: 8 = 2 x 2 x 2.
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
              ((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >> 32;
    size = static_cast<std::int64_t>(digits);
    return true;
}

}  // namespace

std::int32_t parseSize(std::string_view field) {
    std::size_t at = 0;
    while (at < field.size() && field[at] == ' ') ++at;
    // Nearly every size is blanks and decimal digits: read those straight off.
    if (at < field.size() && static_cast<unsigned char>(field[at] - '0') < 10) {
        std::uint32_t value = 0;
        for (; at < field.size(); ++at) {
            unsigned digit = static_cast<unsigned char>(field[at] - '0');
            if (digit > 9) return 0;
            value = value * 10 + digit;
        }
        return static_cast<std::int32_t>(value);
    }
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
    // Continuation lines follow file lines in no pattern a processor could
    // predict, so both kinds take the same path and the file test only masks.
    std::int64_t isFile = !line.empty() && line[0] != ' ';
    std::int64_t size = 0;
    if (line.size() < kHeadWidth || !readPlainSize(line.data() + kSizeColumn - 1, size)) {
        size = parseSize(columns(line, kSizeColumn, kSizeWidth));
    }
    tally.fileCount += isFile;
    tally.byteTotal += size & -isFile;
}

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry) {
    DirectoryTally tally;
    if (entry.listingPath.empty()) return tally;
    if (!openTextIfThere(listing, entry.listingPath, FailurePoint::openListing,
                         FailurePoint::readListing, "listing")) {
        int code;
        std::string found = findDosPath(entry.listingPath, code);
        if (found.empty()) {
            failRun(FailurePoint::openListing, code, "open listing", entry.listingPath, ENOENT);
        }
        openText(listing, found, FailurePoint::openListing, FailurePoint::readListing, "listing");
    }
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kHeadWidth)) {
        for (std::size_t i = 0; i < count; ++i) tallyLine(tally, heads[i]);
    }
    closeText(listing, FailurePoint::closeListing);
    return tally;
}

}  // namespace zel
