// The colour codes of the boards' names read into PC colours, and the
// report's own "@X" codes written.
#include "textio/colour_codes.h"

#include "textio/code_page.h"

namespace zel {

namespace {

// A new user's colours on WWIV, by heart code digit; 0 is the normal colour.
constexpr int kHeartColours[10] = {0x07, 0x0B, 0x0E, 0x05, 0x1F, 0x02, 0x8C, 0x09, 0x01, 0x03};

// The PC colour of each of Ctrl-A's colours, which are in ANSI's order.
int pcColourOfAnsi(int ansi) {
    for (int pc = 0; pc < 8; ++pc) {
        if (kAnsiColour[pc] == ansi) return pc;
    }
    return 7;
}

// The colour after Ctrl-A and `code`: a letter sets the foreground and keeps
// its brightness, a digit the background and keeps its blink, as Synchronet
// has them; codes that set no colour (cursor moves, a clear screen, pauses)
// leave it as it is.
int afterCtrlA(int colour, char code) {
    static constexpr std::string_view kLetters = "krgybmcw";
    char lower = (code >= 'A' && code <= 'Z') ? static_cast<char>(code + 32) : code;
    std::size_t letter = kLetters.find(lower);
    if (letter != std::string_view::npos)
        return (colour & 0xF8) | pcColourOfAnsi(static_cast<int>(letter));
    if (code >= '0' && code <= '7') return (colour & 0x8F) | pcColourOfAnsi(code - '0') << 4;
    if (lower == 'h') return colour | 0x08;
    if (lower == 'i' || lower == 'e') return colour | 0x80;
    if (lower == 'n') return 0x07;  // normal: light grey on black
    return colour;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::size_t boardColourCodeAt(std::string_view text, unsigned codes, int& colour) {
    if (text.size() < 2) return 0;
    if ((codes & kCtrlACodes) && text[0] == '\x01') {
        colour = afterCtrlA(colour, text[1]);
        return 2;
    }
    if ((codes & kHeartCodes) && text[0] == '\x03' && isDigit(text[1])) {
        colour = kHeartColours[text[1] - '0'];
        return 2;
    }
    if (text[0] != '|' || text.size() < 3) return 0;
    if ((codes & kHeartCodes) && text[1] == '#' && isDigit(text[2])) {
        colour = kHeartColours[text[2] - '0'];
        return 3;
    }
    if (!(codes & (kPipeCodes | kPipeBlinkCodes)) || !isDigit(text[1]) || !isDigit(text[2]))
        return 0;
    int value = (text[1] - '0') * 10 + (text[2] - '0');
    if (value <= 15) {
        colour = (colour & 0xF0) | value;
    } else if (value <= 23 || (value <= 31 && (codes & kPipeBlinkCodes))) {
        colour = (colour & 0x0F) | (value - 16) << 4;
    } else {
        return 0;
    }
    return 3;
}

std::size_t appendColourCode(std::string& out, int colour) {
    ColourCode code = colourCodeOf(colour);
    out.append(code.bytes, sizeof code.bytes);
    return sizeof code.bytes;
}

}  // namespace zel
