// Short texts and number fields.
#include "textio/short_text.h"

#include <cstdint>

namespace zel {

ShortText joinShort(std::string_view first, std::string_view second) {
    ShortText joined(first.substr(0, kShortTextMax));
    joined.append(second.substr(0, kShortTextMax - joined.size()));
    return joined;
}

std::string_view columns(std::string_view text, std::size_t first, std::size_t count) {
    if (first == 0 || first > text.size()) return {};
    return text.substr(first - 1, count);
}

char* decimalDigits(std::int64_t value, char* end) {
    // Digits from the last one back, by hand: a report of many directories
    // writes three numbers a line, and snprintf costs more than the rest of it.
    char* first = end;
    // The magnitude as unsigned, so that the most negative value has one too.
    std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--first = '-';
    return first;
}

void appendNumber(std::string& text, std::int64_t value, int width) {
    char digits[kDecimalDigitsMax];
    char* const end = digits + sizeof digits;
    char* first = decimalDigits(value, end);
    std::size_t length = static_cast<std::size_t>(end - first);
    if (width > 0 && length < static_cast<std::size_t>(width))
        text.append(static_cast<std::size_t>(width) - length, ' ');
    text.append(first, length);
}

std::string formatNumber(std::int64_t value, int width) {
    std::string field;
    appendNumber(field, value, width);
    return field;
}

}  // namespace zel
