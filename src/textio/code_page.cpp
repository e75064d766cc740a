// Code page 437 shown on a terminal: each byte's glyph as a Unicode character,
// including the pictures the PC screen shows for codes 1 to 31 and 127, or
// the byte itself for a terminal that shows code page 437; and text in UTF-8
// turned into code page 437 and back.
#include "textio/code_page.h"

#include <array>

namespace zel {

namespace {

const char16_t kCodePage437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20-27
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,  // 28-2F
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30-37
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,  // 38-3F
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40-47
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,  // 48-4F
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50-57
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,  // 58-5F
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60-67
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,  // 68-6F
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70-77
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,  // 78-7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8-FF
};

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

// Each printable byte of code page 437 by the character it shows; control
// bytes are left out, so that no character maps to one.
struct CodePageIndex {
    std::array<char32_t, 256> codeOf{};
};

const CodePageIndex& codePageIndex() {
    static const CodePageIndex index = [] {
        CodePageIndex built;
        for (int byte = 0x20; byte < 0x100; ++byte) built.codeOf[byte] = kCodePage437[byte];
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
    {0x2010, "-"},    {0x2011, "-"},    {0x2012, "-"},  {0x2013, "-"},   {0x2014, "-"},
    {0x2015, "-"},    {0x2212, "-"},    {0x00AD, ""},   {0x2018, "'"},   {0x2019, "'"},
    {0x201A, "'"},    {0x201B, "'"},    {0x2032, "'"},  {0x00B4, "'"},   {0x02BC, "'"},
    {0x201C, "\""},   {0x201D, "\""},   {0x201E, "\""}, {0x2033, "\""},  {0x2026, "..."},
    {0x2022, "\xF9"}, {0x00B7, "\xFA"}, {0x2122, "TM"}, {0x00A9, "(C)"}, {0x00AE, "(R)"},
    {0x2002, " "},    {0x2003, " "},    {0x2009, " "},  {0x200B, ""},    {0xFEFF, ""},
    {0x20AC, "EUR"},  {0x00D7, "x"},    {0x2192, "->"}, {0x2190, "<-"},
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

}  // namespace

void appendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | code >> 6);
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | code >> 12);
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | code >> 18);
        out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

void appendGlyphUtf8(std::string& out, unsigned char code) { appendUtf8(out, kCodePage437[code]); }

void appendGlyph(std::string& out, unsigned char code, bool utf8) {
    if (!utf8) {
        // A terminal set to code page 437 shows 128 to 255 itself; controls
        // must never reach it raw, so they show as a dot.
        bool control = code < 0x20 || code == 0x7F;
        out += control ? '.' : static_cast<char>(code);
        return;
    }
    appendGlyphUtf8(out, code);
}

void appendPlainGlyph(std::string& out, unsigned char code, bool utf8) {
    if (utf8) {
        appendGlyphUtf8(out, code);
        return;
    }
    // Plain text may not reach a code page 437 terminal: only ASCII is sure to show.
    out += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '.';
}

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

}  // namespace zel
