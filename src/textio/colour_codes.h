// Colour codes both ways: those the boards write in their names (pipe codes,
// Synchronet's Ctrl-A, WWIV's heart codes) read into PC colours, and the
// report's own "@X" codes, two hexadecimal digits, background then
// foreground, written.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

// Which colour codes a board writes in its names.
enum ColourCodes : unsigned {
    kPipeCodes = 1,  // |00-|15 foreground, |16-|23 background (Mystic, Renegade, WWIV 5, Talisman)
    kPipeBlinkCodes = 2,  // |24-|31 background with blink (Mystic)
    kCtrlACodes = 4,      // Ctrl-A and a letter or digit (Synchronet)
    kHeartCodes = 8,      // Ctrl-C and a digit, or |# and a digit (WWIV)
};

// A board's colour code of those `codes` names at the start of `text`: how
// many bytes it takes (0 where none is there), and the PC colour after it
// from `colour` (a code may change the foreground or the background alone).
std::size_t boardColourCodeAt(std::string_view text, unsigned codes, int& colour);

// "@X" and the colour's two hexadecimal digits.
struct ColourCode {
    char bytes[4];
};
inline ColourCode colourCodeOf(int colour) {
    constexpr char kHex[] = "0123456789ABCDEF";
    return {{'@', 'X', kHex[colour >> 4 & 0x0F], kHex[colour & 0x0F]}};
}
// The code added to `out`; the code's length, 4.
std::size_t appendColourCode(std::string& out, int colour);

// The colour the report writes descriptions in (light cyan on black): a
// board's colour codes change it from there.
constexpr int kDescriptionColour = 0x0B;

}  // namespace zel
