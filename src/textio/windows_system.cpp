// UTF-16 to UTF-8 and back, lone surrogates kept.
#include "textio/windows_system.h"

#include "textio/code_page.h"

namespace zel {

namespace {

// Converts text between UTF-16 and UTF-8, and turns a path of the tool into the form Windows' file
// calls take. Two surrogates that pair up become one character, while one without its partner goes
// through as a code of its own. The way back lets such a three-byte surrogate through again, and
// takes bytes that are not UTF-8 one at a time.
bool isHighSurrogate(char32_t code) { return code >= 0xD800 && code <= 0xDBFF; }
bool isLowSurrogate(char32_t code) { return code >= 0xDC00 && code <= 0xDFFF; }

}  // namespace

std::string utf8FromWide(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (std::size_t i = 0; i < wide.size(); ++i) {
        char32_t code = static_cast<char16_t>(wide[i]);
        if (isHighSurrogate(code) && i + 1 < wide.size() &&
            isLowSurrogate(static_cast<char16_t>(wide[i + 1]))) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The ++i takes the low half
            // as well, so the loop does not meet it again as a lone one.
            code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char16_t>(wide[++i]) - 0xDC00);
        }
        appendUtf8(out, code);
    }
    return out;
}

std::wstring wideFromUtf8(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        unsigned char lead = static_cast<unsigned char>(bytes[i]);
        int length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        char32_t code = length == 1   ? lead
                        : length == 2 ? lead & 0x1F
                        : length == 3 ? lead & 0x0F
                                      : lead & 0x07;
        bool whole = length > 0 && i + static_cast<std::size_t>(length) <= bytes.size();
        for (int k = 1; whole && k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            whole = (next & 0xC0) == 0x80;
            code = code << 6 | (next & 0x3F);
        }
        if (!whole || code > 0x10FFFF) {
            // Not UTF-8 at all: the byte stands for itself, as Latin-1 would read it.
            out += static_cast<wchar_t>(lead);
            // One byte on, not `length`: in E9 41 42 the E9 promises three bytes but 41 continues
            // nothing, so E9 stands alone and 41 is read afresh.
            i += 1;
            continue;
        }
        if (code >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((code - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(code);
        }
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::wstring windowsPathName(const char* path) {
    std::wstring name = wideFromUtf8(path);
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

}  // namespace zel
