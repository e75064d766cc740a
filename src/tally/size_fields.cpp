// The size fields in the forms other than blanks and decimal digits: a sign,
// "$" and hexadecimal digits, thousands commas; in their columns and as the
// words of an entry read by its shape.
#include "tally/size_fields.h"

#include <algorithm>


namespace zel {

namespace {

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

// More digits than this are no file's size (a serial number, a phone number),
// and keep a listing's sum far from overflowing.
constexpr std::size_t kSizeDigitsMax = 15;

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

bool readSignedSize(std::string_view word, std::int64_t& size) {
    std::size_t at = 0;
    bool negative = false;
    if (at < word.size() && (word[at] == '+' || word[at] == '-')) negative = word[at++] == '-';
    int base = 10;
    if (at < word.size() && word[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == word.size() || word.size() - at > kSizeDigitsMax) return false;
    std::int64_t value = 0;
    for (; at < word.size(); ++at) {
        int digit = digitValue(word[at], base);
        if (digit < 0) return false;
        value = value * base + digit;
    }
    size = negative ? -value : value;
    return true;
}

bool readGroupedSize(std::string_view word, std::int64_t& size) {
    std::size_t lead = 0;
    while (lead < word.size() && isDecimalDigit(word[lead])) ++lead;
    if (lead == 0 || lead > 3 || lead == word.size() || (word.size() - lead) % 4 != 0) return false;
    // The digits are counted before they are read, so that a word too long
    // to be a size never overflows the value.
    std::size_t groups = (word.size() - lead) / 4;
    if (lead + 3 * groups > kSizeDigitsMax) return false;
    std::int64_t value = 0;
    for (std::size_t at = 0; at < word.size(); ++at) {
        bool comma = at >= lead && (at - lead) % 4 == 0;
        if (comma ? word[at] != ',' : !isDecimalDigit(word[at])) return false;
        if (!comma) value = value * 10 + (word[at] - '0');
    }
    size = value;
    return true;
}

bool readOtherEntrySize(const char* field, std::int64_t& size) {
    std::string_view text(field, kSizeWidth);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    return readSignedSize(text, size) || readGroupedSize(text, size);
}

}  // namespace zel
