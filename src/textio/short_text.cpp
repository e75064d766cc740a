// Short texts and number fields.
#include <cinttypes>
#include <cstdio>

#include "textio/textio.h"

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

std::string formatNumber(std::int64_t value, int width) {
    char digits[24];
    int length = std::snprintf(digits, sizeof digits, "%" PRId64, value);
    std::string field;
    if (length < width) field.assign(static_cast<std::size_t>(width - length), ' ');
    field.append(digits, static_cast<std::size_t>(length));
    return field;
}

}  // namespace zel
