// Reading HJSON: a recursive descent over the text, one position at a time.
// A syntax error is thrown from where it is found and caught once, at the
// top, where its position becomes a line number.
#include "textio/hjson.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "textio/code_page.h"

namespace zel {
namespace {
using Json = nlohmann::ordered_json;  // members in the text's order, as JavaScript keeps them
constexpr std::size_t kNowhere = std::string_view::npos;

// The reader's place in the text, and how many objects and arrays it is in.
struct HjsonReader {
    std::string_view text;
    std::size_t pos = 0;
    std::size_t depth = 0;
};

// Where the text stops being HJSON (a byte offset), and why.
struct SyntaxError {
    std::size_t at = 0;
    std::string reason;
};

[[noreturn]] void fail(const HjsonReader& reader, std::string reason) {
    throw SyntaxError{reader.pos, std::move(reason)};
}

bool atEnd(const HjsonReader& reader) { return reader.pos >= reader.text.size(); }
// The character at the reader's place; a NUL at the end of the text.
char current(const HjsonReader& reader) { return atEnd(reader) ? '\0' : reader.text[reader.pos]; }
bool lookingAt(const HjsonReader& reader, std::string_view word) {
    return reader.text.substr(reader.pos, word.size()) == word;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || isLineEnd(c) || c == '\f' || c == '\v'; }

// The characters that give HJSON its structure: none begins a quoteless
// value, and none stands in a key without quotes.
bool isPunctuator(char c) { return std::string_view(",:[]{}").find(c) != kNowhere; }

// A character as a message names it.
std::string shown(char c) {
    if (c > ' ' && c < 127) return std::string("'") + c + "'";
    return "character code " + std::to_string(static_cast<unsigned char>(c));
}

// The line, counted from 1, that the byte at `at` is on. A line ends at a
// line feed, a carriage return, or the two together; the end of a text that
// ends with a line end is on its last line.
std::size_t lineOf(std::string_view text, std::size_t at) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < at && i + 1 < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && text[i + 1] != '\n')) ++line;
    }
    return line;
}

// The offset of the first byte that is not part of well-formed UTF-8 (an
// overlong form, a surrogate or a code past U+10FFFF included), or kNowhere.
std::size_t firstBadUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        std::size_t length = 1;
        char32_t code = lead, least = 0;
        if (lead >= 0xC0 && lead < 0xE0) length = 2, code = lead & 0x1Fu, least = 0x80;
        else if (lead >= 0xE0 && lead < 0xF0) length = 3, code = lead & 0x0Fu, least = 0x800;
        else if (lead >= 0xF0 && lead < 0xF8) length = 4, code = lead & 0x07u, least = 0x10000;
        else if (lead >= 0x80) return i;
        if (i + length > text.size()) return i;
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0u) != 0x80u) return i;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return i;
        i += length;
    }
    return kNowhere;
}

void skipBlanksAndComments(HjsonReader& reader) {
    for (;;) {
        while (!atEnd(reader) && isBlank(current(reader))) ++reader.pos;
        if (current(reader) == '#' || lookingAt(reader, "//")) {
            while (!atEnd(reader) && !isLineEnd(current(reader))) ++reader.pos;
        } else if (lookingAt(reader, "/*")) {
            const std::size_t close = reader.text.find("*/", reader.pos + 2);
            if (close == kNowhere) fail(reader, "a /* comment is not closed with */");
            reader.pos = close + 2;
        } else {
            return;
        }
    }
}

// Four hexadecimal digits at the reader's place, as a number.
char32_t readHexCode(HjsonReader& reader) {
    static const std::string_view kDigits = "0123456789abcdef";
    char32_t code = 0;
    for (int digit = 0; digit < 4; ++digit, ++reader.pos) {
        const char c = current(reader);
        const std::size_t value = kDigits.find(c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c);
        if (value == kNowhere) fail(reader, "\\u must be followed by four hexadecimal digits");
        code = code * 16 + static_cast<char32_t>(value);
    }
    return code;
}

// A \u escape, the reader past its "\u": one character, or a surrogate pair
// of two escapes. A lone surrogate has no UTF-8 form, so it is refused.
void appendCodeEscape(HjsonReader& reader, std::string& out) {
    char32_t code = readHexCode(reader);
    if (code >= 0xDC00 && code <= 0xDFFF) fail(reader, "a \\u escape is a lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (!lookingAt(reader, "\\u"))
            fail(reader, "a \\u escape of a high surrogate is not followed by its low one");
        reader.pos += 2;
        const char32_t low = readHexCode(reader);
        if (low < 0xDC00 || low > 0xDFFF)
            fail(reader, "a \\u escape of a high surrogate is not followed by its low one");
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    appendUtf8(out, code);
}

// An escape, the reader past its backslash.
void appendEscape(HjsonReader& reader, std::string& out) {
    if (atEnd(reader)) fail(reader, "a quoted string is not closed");
    static const std::string_view kEscaped = "\"'\\/bfnrt", kMeant = "\"'\\/\b\f\n\r\t";
    const char c = current(reader);
    const std::size_t which = kEscaped.find(c);
    if (which != kNowhere) out += kMeant[which];
    else if (c != 'u') fail(reader, "\\ followed by " + shown(c) + " is not an escape");
    ++reader.pos;
    if (c == 'u') appendCodeEscape(reader, out);
}

// A string in double or single quotes, with JSON's escapes, on one line.
std::string readQuoted(HjsonReader& reader) {
    const char quote = reader.text[reader.pos++];
    std::string out;
    for (;;) {
        if (atEnd(reader)) fail(reader, "a quoted string is not closed");
        const char c = reader.text[reader.pos];
        if (isLineEnd(c))
            fail(reader, "a quoted string runs past the end of its line (''' strings may)");
        ++reader.pos;
        if (c == quote) return out;
        if (c == '\\') appendEscape(reader, out);
        else out += c;
    }
}

// The column of the reader's place, in characters from its line's start.
std::size_t columnOf(const HjsonReader& reader) {
    std::size_t column = 0;
    for (std::size_t i = reader.pos; i > 0 && reader.text[i - 1] != '\n'; --i) {
        if ((static_cast<unsigned char>(reader.text[i - 1]) & 0xC0u) != 0x80u) ++column;
    }
    return column;
}

void skipIndent(HjsonReader& reader, std::size_t indent) {
    while (indent-- > 0 && (current(reader) == ' ' || current(reader) == '\t')) ++reader.pos;
}

// A ''' string: its text as written, without escapes. The blanks after the
// opening ''' and its line end are dropped; each following line loses as
// many blanks as the opening ''' stood from its line's start; carriage
// returns are dropped, and a line feed just before the closing '''.
std::string readMultiline(HjsonReader& reader) {
    const std::size_t indent = columnOf(reader);
    const std::size_t opened = reader.pos;
    reader.pos += 3;
    while (current(reader) == ' ' || current(reader) == '\t' || current(reader) == '\r')
        ++reader.pos;
    if (current(reader) == '\n') {
        ++reader.pos;
        skipIndent(reader, indent);
    }
    std::string out;
    for (;;) {
        if (atEnd(reader)) throw SyntaxError{opened, "a ''' string is not closed with '''"};
        if (lookingAt(reader, "'''")) {
            reader.pos += 3;
            if (!out.empty() && out.back() == '\n') out.pop_back();
            return out;
        }
        const char c = reader.text[reader.pos++];
        if (c != '\r') out += c;
        if (c == '\n') skipIndent(reader, indent);
    }
}

// JSON's number: an optional minus, an integer part without leading
// zeros, an optional fraction and an optional exponent.
bool isJsonNumber(std::string_view word) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t start = i;
        while (i < word.size() && word[i] >= '0' && word[i] <= '9') ++i;
        return i - start;
    };
    if (i < word.size() && word[i] == '-') ++i;
    const std::size_t integerStart = i;
    const std::size_t integerDigits = digits();
    if (integerDigits == 0 || (integerDigits > 1 && word[integerStart] == '0')) return false;
    if (i < word.size() && word[i] == '.' && (++i, digits() == 0)) return false;
    if (i < word.size() && (word[i] == 'e' || word[i] == 'E')) {
        if (++i < word.size() && (word[i] == '+' || word[i] == '-')) ++i;
        if (digits() == 0) return false;
    }
    return i == word.size();
}

// The number or word (true, false, null) a quoteless text is, into `value`;
// false where it is neither. Numbers are read as JSON reads them, so an
// integer stays an integer.
bool readLiteral(const HjsonReader& reader, std::string_view word, Json& value) {
    if (word == "true") value = true;
    else if (word == "false") value = false;
    else if (word == "null") value = nullptr;
    else if (!isJsonNumber(word)) return false;
    else {
        value = Json::parse(word.begin(), word.end(), nullptr, false);
        if (value.is_discarded()) fail(reader, "the number " + std::string(word) + " is too large");
    }
    return true;
}

std::string_view withoutTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
}

// Where a quoteless number or word may end: the line's end, a comma, a
// closing bracket or a comment.
bool endsLiteral(std::string_view text, std::size_t at) {
    if (at >= text.size()) return true;
    const char c = text[at];
    if (isLineEnd(c) || c == ',' || c == '}' || c == ']' || c == '#') return true;
    return c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*');
}

// A value without quotes: a number or word where the text up to the first
// place one may end is one (so "3, 4" in an array is two numbers), else a
// string of the rest of the line, trailing blanks trimmed. No such literal
// holds a character that ends one, so only that first place is looked at.
Json readQuoteless(HjsonReader& reader) {
    const std::string_view text = reader.text;
    const std::size_t start = reader.pos;
    std::size_t end = start + 1;
    while (!endsLiteral(text, end)) ++end;
    Json value;
    if (readLiteral(reader, withoutTrailingBlanks(text.substr(start, end - start)), value)) {
        reader.pos = end;
        return value;
    }
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    reader.pos = end;
    return std::string(withoutTrailingBlanks(text.substr(start, end - start)));
}

Json readValue(HjsonReader& reader);
// A comma after a member or an element, where there is one.
void skipComma(HjsonReader& reader) {
    skipBlanksAndComments(reader);
    if (current(reader) == ',') ++reader.pos;
}

// A key: quoted, or the characters up to a blank or a punctuator.
std::string readKey(HjsonReader& reader) {
    if (lookingAt(reader, "'''")) fail(reader, "a ''' string cannot be a key");
    const char first = current(reader);
    if (first == '"' || first == '\'') return readQuoted(reader);
    const std::size_t start = reader.pos;
    while (!atEnd(reader) && !isBlank(current(reader)) && !isPunctuator(current(reader)))
        ++reader.pos;
    if (reader.pos == start) fail(reader, shown(first) + " cannot begin a key");
    return std::string(reader.text.substr(start, reader.pos - start));
}

// One "key: value" of an object. A later value of a key replaces an earlier.
void readMember(HjsonReader& reader, Json& object) {
    std::string key = readKey(reader);
    skipBlanksAndComments(reader);
    if (current(reader) != ':')
        fail(reader, "the key \"" + key + "\" is not followed by ':' (a key without quotes holds "
                     "no blanks)");
    ++reader.pos;
    object[key] = readValue(reader);
    skipComma(reader);
}

// An object or an array, from its opening brace or bracket to its closing one.
Json readContainer(HjsonReader& reader) {
    const std::size_t opened = reader.pos;
    const bool isObject = reader.text[reader.pos++] == '{';
    const char close = isObject ? '}' : ']';
    if (++reader.depth > kHjsonMostDepth)
        fail(reader, "objects and arrays are nested deeper than " +
                         std::to_string(kHjsonMostDepth));
    Json container = isObject ? Json::object() : Json::array();
    for (;;) {
        skipBlanksAndComments(reader);
        if (current(reader) == close) break;
        if (atEnd(reader))
            fail(reader, std::string("the ") + reader.text[opened] + " of line " +
                             std::to_string(lineOf(reader.text, opened)) + " is not closed");
        if (isObject) {
            readMember(reader, container);
        } else {
            container.push_back(readValue(reader));
            skipComma(reader);
        }
    }
    ++reader.pos;
    --reader.depth;
    return container;
}

Json readValue(HjsonReader& reader) {
    skipBlanksAndComments(reader);
    if (atEnd(reader)) fail(reader, "a value is missing at the end of the text");
    const char first = current(reader);
    if (first == '{' || first == '[') return readContainer(reader);
    if (lookingAt(reader, "'''")) return readMultiline(reader);
    if (first == '"' || first == '\'') return readQuoted(reader);
    if (isPunctuator(first))
        fail(reader, shown(first) + " cannot begin a value (a string that does needs quotes)");
    return readQuoteless(reader);
}

// A value, and nothing after it but blanks and comments.
Json readWholeValue(HjsonReader& reader) {
    Json value = readValue(reader);
    skipBlanksAndComments(reader);
    if (!atEnd(reader)) fail(reader, "more follows the end of the value");
    return value;
}

// The members of an object whose braces are left out, to the end of the text.
Json readBracelessObject(HjsonReader& reader) {
    Json object = Json::object();
    for (skipBlanksAndComments(reader); !atEnd(reader); skipBlanksAndComments(reader))
        readMember(reader, object);
    return object;
}

// The whole text: a value in braces or brackets; else an object without its
// braces or, where the text is not one, any single value. Where it is
// neither, the error found further on is the one meant.
Json readRoot(HjsonReader& reader) {
    skipBlanksAndComments(reader);
    if (atEnd(reader)) return Json::object();
    if (current(reader) == '{' || current(reader) == '[') return readWholeValue(reader);
    const std::size_t start = reader.pos;
    try {
        return readBracelessObject(reader);
    } catch (const SyntaxError& asObject) {
        reader.pos = start;
        reader.depth = 0;
        try {
            return readWholeValue(reader);
        } catch (const SyntaxError& asValue) {
            throw asValue.at > asObject.at ? asValue : asObject;
        }
    }
}

}  // namespace

// Read in the text's order; nlohmann::json then sorts each object's members.
template <typename Value>
bool parseHjson(std::string_view text, Value& value, HjsonFailure& failure) {
    const std::size_t badByte = firstBadUtf8(text);
    if (badByte != kNowhere) {
        failure = {lineOf(text, badByte), "the text is not UTF-8"};
        return false;
    }
    HjsonReader reader{text};
    if (lookingAt(reader, "\xEF\xBB\xBF")) reader.pos = 3;  // a byte order mark
    try {
        value = readRoot(reader);
        return true;
    } catch (const SyntaxError& error) {
        failure = {lineOf(text, error.at), error.reason};
        return false;
    }
}
template bool parseHjson(std::string_view, nlohmann::json&, HjsonFailure&);
template bool parseHjson(std::string_view, nlohmann::ordered_json&, HjsonFailure&);
}  // namespace zel
