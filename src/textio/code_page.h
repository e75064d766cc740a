// Code page 437 as the PC screen shows it, for every output that is not the
// PC screen itself: the Unicode character of each of the 256 byte values (the
// pictures of codes 1 to 31 and 127 included), UTF-8, the PC's colour order
// and the rule line.
#pragma once

#include <cstddef>
#include <string>

namespace zel {

// The glyph of `code` appended as UTF-8.
void appendGlyphUtf8(std::string& out, unsigned char code);

// Any Unicode character (a lone surrogate too) appended as UTF-8.
void appendUtf8(std::string& out, char32_t code);

// The PC's colour order (blue 1, red 4) is not ANSI's (red 1, blue 4): the
// ANSI number of each of the PC's eight base colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The rule under the headers and above the totals: 66 box-drawing
// characters, code 196.
constexpr char kRuleCharacter = '\xC4';
constexpr std::size_t kRuleLength = 66;
inline std::string ruleLine() { return std::string(kRuleLength, kRuleCharacter); }

}  // namespace zel
