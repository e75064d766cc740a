// Code page 437 on the terminal: glyphs as UTF-8, or bytes for a terminal
// that shows code page 437 itself; never a control.
#include "console/console.h"
#include "textio/code_page.h"

namespace zel {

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
        appendGlyph(out, code, true);
        return;
    }
    // Plain text may not reach a code page 437 terminal: only ASCII is sure to show.
    out += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '.';
}

}  // namespace zel
