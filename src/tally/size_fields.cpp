// The size fields in the forms other than blanks and decimal digits: a sign,
// "$" and hexadecimal digits, thousands commas.
#include "tally/size_fields.h"

#include <algorithm>

#include "tally/tally.h"

namespace zel {

namespace {

int digitValue(char c, int base) {
    int value = -1;
    if (c >= '0' && c <= '9') value = c - '0';
    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
    return value < base ? value : -1;
}

bool isDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

// The pcboard forms: an optional sign, then decimal digits or "$" and
// hexadecimal digits, to the end of the text.
bool isSignedSize(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    int base = 10;
    if (at < text.size() && text[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == text.size()) return false;
    for (; at < text.size(); ++at) {
        if (digitValue(text[at], base) < 0) return false;
    }
    return true;
}

// Thousands grouped by commas: one to three digits, then groups of a comma
// and exactly three digits, to the end of the text ("11,392").
bool readGroupedSize(std::string_view text, std::int64_t& size) {
    std::size_t lead = 0;
    while (lead < text.size() && isDigit(text[lead])) ++lead;
    if (lead == 0 || lead > 3 || lead == text.size()) return false;
    std::int64_t value = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool comma = at >= lead && (at - lead) % 4 == 0;
        if (comma ? text[at] != ',' : !isDigit(text[at])) return false;
        if (!comma) value = value * 10 + (text[at] - '0');
    }
    if ((text.size() - lead) % 4 != 0) return false;  // a last group of fewer than three digits
    size = value;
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

bool readOtherEntrySize(const char* field, std::int64_t& size) {
    std::string_view text(field, kSizeWidth);
    text.remove_prefix(std::min(text.find_first_not_of(' '), text.size()));
    if (isSignedSize(text)) {
        size = parseSize(std::string_view(field, kSizeWidth));
        return true;
    }
    return readGroupedSize(text, size);
}

}  // namespace zel
