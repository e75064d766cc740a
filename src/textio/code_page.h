// Code page 437 as the PC screen shows it, for every output that is not the
// PC screen itself: the Unicode character of each of the 256 byte values (the
// pictures of codes 1 to 31 and 127 included), UTF-8, the glyphs a terminal
// is sent, UTF-8 turned into code page 437 and back, the PC's colour order,
// the escape sequences of an ANSI terminal and the rule line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zel {

// The glyph of `code` appended as UTF-8.
void appendGlyphUtf8(std::string& out, unsigned char code);

// One code page 437 character as a terminal shows it: its glyph as UTF-8, or
// for a terminal that shows code page 437 itself the byte, a control as a dot.
void appendGlyph(std::string& out, unsigned char code, bool utf8);
// The same as plain text: UTF-8 glyphs, else the bytes 32 to 126 and a dot
// for every other.
void appendPlainGlyph(std::string& out, unsigned char code, bool utf8);

// UTF-8 as code page 437: each character that code page 437 has as itself,
// any other as the nearest (a dash for an em dash, the letter for a letter
// with an accent it lacks, "?" where nothing is near). False where the bytes
// are not valid UTF-8 (each bad byte then becomes "?").
bool codePage437FromUtf8(std::string_view utf8, std::string& out);

// Code page 437 as UTF-8, bytes below 0x80 as they are (control bytes stay
// control bytes): so that a list written in code page 437 reads in a UTF-8
// parser and its strings come back as they were written.
std::string utf8FromCodePage437Text(std::string_view bytes);

// Whether the bytes are valid UTF-8.
bool isUtf8(std::string_view bytes);

// Any Unicode character (a lone surrogate too) appended as UTF-8.
void appendUtf8(std::string& out, char32_t code);

// The PC's colour order (blue 1, red 4) is not ANSI's (red 1, blue 4): the
// ANSI number of each of the PC's eight base colours.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The escape sequences of an ANSI terminal (ECMA-48) that the console and the
// ANSI report send. Each begins with the control sequence introducer; those
// with numbers are kCsi, the numbers separated by kCsiSeparator, then the
// final character.
constexpr std::string_view kCsi = "\x1b[";
constexpr char kCsiSeparator = ';';
constexpr char kCursorPositionFinal = 'H';                  // CSI row ; column H
constexpr char kSelectRenditionFinal = 'm';                 // CSI n ; ... m: SGR, the colours
constexpr char kEraseCharactersFinal = 'X';                 // CSI n X: n cells, the cursor stays
constexpr char kScrollingRegionFinal = 'r';                 // CSI top ; bottom r
constexpr std::string_view kResetColours = "\x1b[0m";       // SGR 0
constexpr std::string_view kEraseDisplay = "\x1b[2J";       // in the current colours
constexpr std::string_view kCursorHome = "\x1b[1;1H";       // the top left cell
constexpr std::string_view kWholeScreenScrolls = "\x1b[r";  // no scrolling region
// SGR's first numbers: 0 resets; 1 bright and 5 blinking; 30 to 37 a
// foreground, 90 to 97 a bright one, 40 to 47 a background (ANSI's order).
constexpr std::string_view kSgrReset = "\x1b[0";
constexpr int kSgrBright = 1, kSgrBlink = 5;
constexpr int kSgrForeground = 30, kSgrBrightForeground = 90, kSgrBackground = 40;

// The rule under the headers and above the totals: 66 box-drawing
// characters, code 196.
constexpr char kRuleCharacter = '\xC4';
constexpr std::size_t kRuleLength = 66;
inline std::string ruleLine() { return std::string(kRuleLength, kRuleCharacter); }

}  // namespace zel
