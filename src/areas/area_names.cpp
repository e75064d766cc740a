// The text of a board's area names as the report writes it: code page 437
// with the report's own "@X" colour codes.
#include <array>
#include <cstdint>

#include "areas/areas.h"
#include "textio/code_page.h"

namespace zel {

namespace {

// One UTF-8 character from `at`: its code point and length, or length 0
// where the bytes there are no valid UTF-8 (overlong forms and surrogates
// included).
struct Utf8Character {
    char32_t code;
    std::size_t length;
};

Utf8Character decodeUtf8(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return {lead, 1};
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return {0, 0};
    char32_t code = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return {0, 0};
        code = code << 6 | (byte(at + i) & 0x3F);
    }
    constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return {0, 0};
    return {code, length};
}

// Each printable byte of code page 437 by the character it shows, taken from
// the glyph table; control bytes are left out, so that no character maps to
// one.
struct CodePageIndex {
    std::array<char32_t, 256> codeOf{};
};

const CodePageIndex& codePageIndex() {
    static const CodePageIndex index = [] {
        CodePageIndex built;
        for (int byte = 0x20; byte < 0x100; ++byte) {
            std::string glyph;
            appendGlyphUtf8(glyph, static_cast<unsigned char>(byte));
            built.codeOf[byte] = decodeUtf8(glyph, 0).code;
        }
        return built;
    }();
    return index;
}

// Letters of U+00C0 to U+017F without their accents, for those code page 437 lacks.
constexpr std::string_view kPlainLatin =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlL"
    "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";

struct NearCharacter {
    char32_t code;
    const char* near;
};

constexpr NearCharacter kNearCharacters[] = {
    {0x2010, "-"},  {0x2011, "-"},   {0x2012, "-"},   {0x2013, "-"},  {0x2014, "-"},
    {0x2015, "-"},  {0x2212, "-"},   {0x00AD, ""},    {0x2018, "'"},  {0x2019, "'"},
    {0x201A, "'"},  {0x201B, "'"},   {0x2032, "'"},   {0x00B4, "'"},  {0x02BC, "'"},
    {0x201C, "\""}, {0x201D, "\""},  {0x201E, "\""},  {0x2033, "\""}, {0x2026, "..."},
    {0x2022, "\xF9"}, {0x00B7, "\xFA"}, {0x2122, "TM"}, {0x00A9, "(C)"}, {0x00AE, "(R)"},
    {0x2002, " "},   {0x2003, " "},   {0x2009, " "},  {0x200B, ""},
    {0xFEFF, ""},   {0x20AC, "EUR"}, {0x00D7, "x"},   {0x2192, "->"}, {0x2190, "<-"},
};

void appendNearest(std::string& out, char32_t code) {
    const CodePageIndex& index = codePageIndex();
    if (code < 0x80) {
        out += static_cast<char>(code);
        return;
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        if (index.codeOf[byte] == code) {
            out += static_cast<char>(byte);
            return;
        }
    }
    for (const NearCharacter& near : kNearCharacters) {
        if (near.code == code) {
            out += near.near;
            return;
        }
    }
    if (code >= 0xC0 && code < 0xC0 + kPlainLatin.size()) {
        out += kPlainLatin[code - 0xC0];
        return;
    }
    out += '?';
}

bool hasByteAbove127(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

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

// A colour code of the board's at the start of `text`: how many bytes it
// takes (0 where none is there) and the colour after it.
std::size_t colourCodeAt(std::string_view text, unsigned codes, int& colour) {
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

void appendColourCode(std::string& out, int colour) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "@X";
    out += kHex[colour >> 4 & 0x0F];
    out += kHex[colour & 0x0F];
}

}  // namespace

bool isUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t length = decodeUtf8(bytes, at).length;
        if (length == 0) return false;
        at += length;
    }
    return true;
}

bool codePage437FromUtf8(std::string_view utf8, std::string& out) {
    bool valid = true;
    for (std::size_t at = 0; at < utf8.size();) {
        Utf8Character character = decodeUtf8(utf8, at);
        if (character.length == 0) {
            out += '?';
            valid = false;
            at += 1;
            continue;
        }
        appendNearest(out, character.code);
        at += character.length;
    }
    return valid;
}

std::string utf8FromCodePage437Text(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char c : bytes) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            appendGlyphUtf8(out, byte);
        }
    }
    return out;
}

ShortText areaDescription(std::string_view name, TextEncoding encoding, unsigned codes,
                          bool& notText) {
    std::string text;
    bool utf8 = encoding == TextEncoding::utf8 ||
                (encoding == TextEncoding::either && hasByteAbove127(name) && isUtf8(name));
    if (utf8) {
        if (!codePage437FromUtf8(name, text)) notText = true;
        name = text;
    }
    ShortText description;
    int colour = kReportDescriptionColour, shown = kReportDescriptionColour;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t code = colourCodeAt(name.substr(at), codes, colour);
        if (code > 0) {
            at += code;
            continue;
        }
        char byte = name[at++];
        if (static_cast<unsigned char>(byte) < 0x20) {
            notText = true;
            continue;
        }
        // A colour is written only where text follows it, and only whole.
        std::size_t needed = colour == shown ? 1 : 5;
        if (description.size() + needed > kAreaDescriptionMax) break;
        if (colour != shown) appendColourCode(description, colour);
        shown = colour;
        description += byte;
    }
    return description;
}

}  // namespace zel
