// The text of the lists kept as text: the input a message echoes, and the
// guard before toml++.
#include <cstring>

#include "areas/list_parts.h"
#include "textio/code_page.h"

namespace zel {

std::string echoedText(std::string_view text) {
    // UTF-8 is counted by its characters and cut between them; any other
    // text (code page 437) by its bytes.
    bool utf8 = isUtf8(text);
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        bool starts = !utf8 || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (starts && ++characters > kEchoedMost) return std::string(text.substr(0, at)) + "...";
    }
    return std::string(text);
}

std::string echoCutMessage(const std::string& message) {
    std::size_t first = message.find('\'');
    std::size_t last = message.rfind('\'');
    if (first == std::string::npos || last == first) return message;
    std::string_view echo = std::string_view(message).substr(first + 1, last - first - 1);
    return message.substr(0, first + 1) + echoedText(echo) + message.substr(last);
}

namespace {

enum class TomlPlace { outside, comment, basic, literal, multiBasic, multiLiteral };

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool startsKey(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == '"' || c == '\'';
}

bool threeAt(std::string_view text, std::size_t at, char c) {
    return at + 2 < text.size() && text[at] == c && text[at + 1] == c && text[at + 2] == c;
}

// A table header's start, as toml++ reads it: after "[", blanks, a second
// "[" right after the first and blanks, a key must start (or the "]" of a
// header of no name, which it refuses by itself). False where none can.
bool headerNamesKey(std::string_view text, std::size_t at) {
    std::size_t next = at + 1;
    while (next < text.size() && isBlank(text[next])) next += 1;
    if (next == at + 1 && next < text.size() && text[next] == '[') {
        next += 1;
        while (next < text.size() && isBlank(text[next])) next += 1;
    } else if (next < text.size() && text[next] == '[') {
        return true;  // "[ [": toml++ refuses it before it looks for a key
    }
    return next >= text.size() || startsKey(text[next]) || text[next] == ']';
}

// Where a string that starts at `at` ends: past its last quote, `place`
// the string's kind (one line or several).
std::size_t stringStart(std::string_view text, std::size_t at, TomlPlace& place) {
    bool basic = text[at] == '"';
    if (threeAt(text, at, text[at])) {
        place = basic ? TomlPlace::multiBasic : TomlPlace::multiLiteral;
        return at + 3;
    }
    place = basic ? TomlPlace::basic : TomlPlace::literal;
    return at + 1;
}

bool pastAscii(std::string_view text, std::size_t at) {
    return at < text.size() && static_cast<unsigned char>(text[at]) >= 0x80;
}

// After a backslash at `at` in a string of several lines, toml++ asks
// whether what follows is white space: the byte after it, the blanks after
// it, and where they end the line, the blanks and line ends after that. The
// byte it asks about last, the first of none of those, must be ASCII. The
// next place in the string: past them, or past the escaped byte; `line`
// counts the line ends passed.
std::size_t afterBackslash(std::string_view text, std::size_t at, std::size_t& line,
                           bool& refused) {
    std::size_t next = at + 1;
    while (next < text.size() && isBlank(text[next])) next += 1;
    if (next < text.size() && (text[next] == '\n' || text[next] == '\r')) {
        for (; next < text.size() &&
               (isBlank(text[next]) || text[next] == '\r' || text[next] == '\n');
             ++next) {
            if (text[next] == '\n') line += 1;
        }
    }
    refused = pastAscii(text, next);
    if (next > at + 1) return next;
    return at + 1 < text.size() ? at + 2 : at + 1;
}

// The next place in a string after the byte at `at`; `refused` where toml++
// would ask its Unicode tables about a character past ASCII there.
std::size_t inString(std::string_view text, std::size_t at, TomlPlace& place, std::size_t& line,
                     bool& refused) {
    char c = text[at];
    bool multi = place == TomlPlace::multiBasic || place == TomlPlace::multiLiteral;
    bool basic = place == TomlPlace::basic || place == TomlPlace::multiBasic;
    char quote = basic ? '"' : '\'';
    if (basic && multi && c == '\\') return afterBackslash(text, at, line, refused);
    if (basic && c == '\\') return at + 1 < text.size() && text[at + 1] != '\n' ? at + 2 : at + 1;
    if (c != quote) return at + 1;
    if (!multi) {
        place = TomlPlace::outside;
        return at + 1;
    }
    if (!threeAt(text, at, quote)) return at + 1;
    place = TomlPlace::outside;
    std::size_t end = at + 3;
    for (int more = 0; more < 2 && end < text.size() && text[end] == quote; ++more) end += 1;
    return end;
}

std::string refusal(std::size_t line, const char* what) {
    return "line " + std::to_string(line) + ": " + what;
}

// Where the scan is, outside strings and comments.
struct TomlScan {
    TomlPlace place = TomlPlace::outside;
    std::size_t line = 1;
    std::string open;       // the "[" and "{" open in a value, the innermost last
    bool valueDue = false;  // after an array's "[" or ",": a value or its "]" comes next
    bool inValue = false;   // after a key's "=", to the line's end
    bool lineStart = true;  // only blanks so far on a line outside a value
    bool inToken = false;   // in a bare word: a key, a number, a date
};

// What ends a bare word for toml++, which looks past quotes and brackets to
// find the end of a number or a date: white space, "]", "}", ",", "#".
bool endsToken(char c) {
    return isBlank(c) || c == '\r' || c == ']' || c == '}' || c == ',' || c == '#';
}

// In a bare word: false where the byte at `at` ends it ("=" after a key, a
// quote that opens a dotted key's quoted part) and is looked at as any
// other byte outside a string. In a value every other byte stays in it.
bool staysInToken(const TomlScan& scan, std::string_view text, std::size_t at) {
    char c = text[at];
    if (endsToken(c)) return false;
    if (scan.inValue || !scan.open.empty()) return true;
    return c != '=' && !((c == '"' || c == '\'') && text[at - 1] == '.');
}

// The brackets of a value: each "[" and "{" open, and where an array takes
// a value next. False where toml++ would take a "}" there for a value (it
// assumes none comes).
bool takeBracket(TomlScan& scan, char c) {
    bool valueBracket = scan.inValue || !scan.open.empty();
    if (scan.valueDue && c == '}') return false;
    if ((c == '[' || c == '{') && valueBracket) scan.open += c;
    if ((c == ']' || c == '}') && !scan.open.empty()) scan.open.pop_back();
    if (!isBlank(c) && c != '\r' && c != '#') scan.valueDue = false;
    if ((c == '[' || c == ',') && !scan.open.empty() && scan.open.back() == '[')
        scan.valueDue = true;
    return true;
}

// The byte at `at`, outside strings and comments; a refusal, or empty.
std::string outsideByte(TomlScan& scan, std::string_view text, std::size_t& at) {
    char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80)
        return refusal(scan.line, "a character past ASCII outside a string or comment");
    if (scan.inToken && staysInToken(scan, text, at)) {
        at += 1;
        return "";
    }
    scan.inToken = false;
    if (c == '#') scan.place = TomlPlace::comment;
    if (c == '"' || c == '\'') {
        at = stringStart(text, at, scan.place);
        scan.lineStart = scan.valueDue = false;
        return "";
    }
    bool valueBracket = scan.inValue || !scan.open.empty();
    if (c == '[' && !valueBracket && scan.lineStart && !headerNamesKey(text, at))
        return refusal(scan.line, "a table header that names no key");
    if (!takeBracket(scan, c)) return refusal(scan.line, "a '}' where an array takes a value");
    if (c == '=' && scan.open.empty()) scan.inValue = true;
    scan.inToken = !endsToken(c) && std::strchr("[{=#", c) == nullptr;
    if (!isBlank(c) && c != '\r') scan.lineStart = false;
    at += 1;
    return "";
}

}  // namespace

std::string tomlTextRefused(std::string_view text) {
    TomlScan scan;
    for (std::size_t at = 0; at < text.size();) {
        if (text[at] == '\n') {
            scan.line += 1;
            TomlPlace& place = scan.place;
            if (place == TomlPlace::comment || place == TomlPlace::basic ||
                place == TomlPlace::literal)
                place = TomlPlace::outside;
            if (scan.open.empty()) scan.inValue = false;
            scan.lineStart = scan.open.empty();
            scan.inToken = false;
            at += 1;
        } else if (scan.place == TomlPlace::comment) {
            at += 1;
        } else if (scan.place != TomlPlace::outside) {
            bool refused = false;
            at = inString(text, at, scan.place, scan.line, refused);
            if (refused) return refusal(scan.line, "a character past ASCII after a backslash");
        } else if (std::string refused = outsideByte(scan, text, at); !refused.empty()) {
            return refused;
        }
    }
    return "";
}

}  // namespace zel
