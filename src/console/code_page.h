// Code page 437 as the PC screen shows it: the Unicode character of each of
// the 256 byte values, the pictures of codes 1 to 31 and 127 included.
#pragma once

#include <string>

namespace zel {

// The glyph of `code` appended as UTF-8.
void appendGlyphUtf8(std::string& out, unsigned char code);

}  // namespace zel
