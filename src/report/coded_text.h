// Text in PCBoard's codes, as the report's lines and the configuration's
// header lines and descriptions are written: "@X" and two hexadecimal digits
// of either case set the colour, "@CLS@" clears the screen, and anything
// else, an incomplete "@X" included, is plain text.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// Whichever `coded` starts with: a run of plain text up to the next code, a
// colour code or a clear screen.
struct CodedPiece {
    enum Kind { text, colourCode, clearScreen } kind;
    std::string_view bytes;  // as written
    int colour;              // a colour code's background * 16 + foreground
};
CodedPiece firstPiece(std::string_view coded);

// The text alone, its codes dropped.
std::string plainText(std::string_view coded);

}  // namespace zel
