// Short texts and number fields.
//
// Every text the tool handles is a short text of at most 255 characters, in
// code page 437: bytes read are the bytes written, and nothing here converts
// an encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zel {

// A text of 0 to 255 characters; joining keeps the first 255.
using ShortText = std::string;
constexpr std::size_t kShortTextMax = 255;

ShortText joinShort(std::string_view first, std::string_view second);

// Columns are counted from 1. A start beyond the end gives an empty text; a
// count running past the end stops at the end.
std::string_view columns(std::string_view text, std::size_t first, std::size_t count);

// The value's decimal digits, a minus sign first when it is negative, written
// backwards so that they end just before `end`; returns where they start.
// kDecimalDigitsMax bytes hold any value.
constexpr std::size_t kDecimalDigitsMax = 20;
char* decimalDigits(std::int64_t value, char* end);

// The value right-justified with blanks in `width` characters, never cut.
std::string formatNumber(std::int64_t value, int width);
// The same, added to the end of `text` in place.
void appendNumber(std::string& text, std::int64_t value, int width);

}  // namespace zel
