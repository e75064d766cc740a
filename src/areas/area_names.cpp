// The text of a board's area names as the report writes it: code page 437
// with the report's own "@X" colour codes.
#include <array>
#include <cstdint>

#include "areas/areas.h"
#include "textio/code_page.h"
#include "textio/colour_codes.h"

namespace zel {

namespace {

bool hasByteAbove127(std::string_view bytes) {
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    }
    return false;
}

}  // namespace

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
    int colour = kDescriptionColour, shown = kDescriptionColour;
    for (std::size_t at = 0; at < name.size();) {
        std::size_t code = boardColourCodeAt(name.substr(at), codes, colour);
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
