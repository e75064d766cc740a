// Taking PCBoard-coded text apart into plain text and codes.
#include "report/coded_text.h"

#include <algorithm>

namespace zel {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The colour of an "@X" code at the start of `text`, or -1 when none is there.
int colourCodeAt(std::string_view text) {
    if (text.size() < 4 || text[0] != '@' || text[1] != 'X') return -1;
    int background = hexDigit(text[2]), foreground = hexDigit(text[3]);
    if (background < 0 || foreground < 0) return -1;
    return background * 16 + foreground;
}

bool clearScreenAt(std::string_view text) { return text.substr(0, 5) == "@CLS@"; }

}  // namespace

CodedPiece firstPiece(std::string_view coded) {
    int colour = colourCodeAt(coded);
    if (colour >= 0) return {CodedPiece::colourCode, coded.substr(0, 4), colour};
    if (clearScreenAt(coded)) return {CodedPiece::clearScreen, coded.substr(0, 5), 0};
    // Plain text runs to the next "@" that starts a code.
    std::size_t end = 1;
    while (end < coded.size()) {
        end = coded.find('@', end);
        if (end == std::string_view::npos) {
            end = coded.size();
            break;
        }
        std::string_view rest = coded.substr(end);
        if (colourCodeAt(rest) >= 0 || clearScreenAt(rest)) break;
        end += 1;
    }
    return {CodedPiece::text, coded.substr(0, std::min(end, coded.size())), 0};
}

std::string plainText(std::string_view coded) {
    std::string text;
    while (!coded.empty()) {
        CodedPiece piece = firstPiece(coded);
        if (piece.kind == CodedPiece::text) text += piece.bytes;
        coded.remove_prefix(piece.bytes.size());
    }
    return text;
}

}  // namespace zel
