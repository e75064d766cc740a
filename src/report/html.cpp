// The HTML page. Nothing the configuration or a listing holds can open or
// close an element: every "<", ">", "&", '"' and "'" is written as a
// character reference and every other byte as the glyph the PC shows for it,
// control codes included, so the text is only ever text. The page loads
// nothing and runs nothing, and its Content-Security-Policy forbids scripts
// and every resource from outside, should a page be changed by hand.
//
//   <pre>
//   <span class="fE b0">             ZEL Online Services ─ File Areas</span>
//   …
//   <span class="f3 b1">──────…</span>
//
// Each run of cells of one colour in a row is one span: "f" and the
// foreground's hexadecimal digit, "b" and the background's, and "blink" for
// a background of 8 to F, which shows steady on the one of 0 to 7.
#include "report/html.h"

#include "report/coded_text.h"
#include "report/report.h"
#include "textio/code_page.h"

namespace zel {

namespace {

constexpr PageCell kBlankCell{};

const char kPageHead[] =
    "<!DOCTYPE html>\n"
    "<html>\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
    "style-src 'unsafe-inline'; base-uri 'none'; form-action 'none'\">\n"
    "<meta name=\"viewport\" content=\"width=device-width\">\n";

// The PC's sixteen colours; a background is one of the first eight.
const char kStylesheet[] =
    "<style>\n"
    "body { margin: 0; padding: 1em; background: #000000; color: #AAAAAA; }\n"
    "pre { margin: 0; font-family: \"DejaVu Sans Mono\", \"Liberation Mono\", Consolas,"
    " \"Courier New\", monospace; font-size: 16px; line-height: 1.25; }\n"
    ".f0 { color: #000000; } .f1 { color: #0000AA; } .f2 { color: #00AA00; }"
    " .f3 { color: #00AAAA; }\n"
    ".f4 { color: #AA0000; } .f5 { color: #AA00AA; } .f6 { color: #AA5500; }"
    " .f7 { color: #AAAAAA; }\n"
    ".f8 { color: #555555; } .f9 { color: #5555FF; } .fA { color: #55FF55; }"
    " .fB { color: #55FFFF; }\n"
    ".fC { color: #FF5555; } .fD { color: #FF55FF; } .fE { color: #FFFF55; }"
    " .fF { color: #FFFFFF; }\n"
    ".b0 { background: #000000; } .b1 { background: #0000AA; }"
    " .b2 { background: #00AA00; } .b3 { background: #00AAAA; }\n"
    ".b4 { background: #AA0000; } .b5 { background: #AA00AA; }"
    " .b6 { background: #AA5500; } .b7 { background: #AAAAAA; }\n"
    ".blink { animation: none; }\n"
    "</style>\n"
    "</head>\n"
    "<body>\n";

const char kPageEnd[] =
    "</pre>\n"
    "</body>\n"
    "</html>\n";

// Code page 437 text as HTML text in UTF-8.
void appendHtmlText(std::string& out, unsigned char code) {
    switch (code) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            appendGlyphUtf8(out, code);
    }
}

std::string spanOpening(int colour) {
    const char* digits = "0123456789ABCDEF";
    int foreground = colour & 0x0F, background = colour >> 4;
    std::string opening = "<span class=\"f";
    opening += digits[foreground];
    opening += " b";
    opening += digits[background & 7];
    if (background & 8) opening += " blink";
    return opening + "\">";
}

// One row of cells, its blanks at the end left out.
void appendRow(std::string& out, const std::array<PageCell, kPageColumns>& row) {
    std::size_t end = row.size();
    while (end > 0 && row[end - 1].character == kBlankCell.character &&
           row[end - 1].colour == kBlankCell.colour) {
        end -= 1;
    }
    for (std::size_t start = 0; start < end;) {
        int colour = row[start].colour;
        out += spanOpening(colour);
        for (; start < end && row[start].colour == colour; ++start) {
            appendHtmlText(out, row[start].character);
        }
        out += "</span>";
    }
    out += '\n';
}

std::string_view withoutOuterBlanks(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

}  // namespace

void startHtmlPage(Report& report, const HeaderLines& headers) {
    std::string text = plainText(headers[0]);
    std::string_view title = withoutOuterBlanks(text);
    if (title.empty()) title = "zel_cnt";
    report.page.title.clear();
    for (char byte : title) appendHtmlText(report.page.title, static_cast<unsigned char>(byte));
}

void htmlColour(Report& report, int colour) { report.page.colour = colour; }

// The cursor goes home; the colour stays.
void htmlClearScreen(Report& report) {
    report.page.rows.clear();
    report.page.row = report.page.column = 0;
}

void htmlLineEnd(Report& report) {
    report.page.column = 0;
    report.page.row += 1;
}

// A character in the last column moves the cursor to the next row, as on
// the PC's screen.
void htmlText(Report& report, std::string_view text) {
    PageScreen& page = report.page;
    for (char byte : text) {
        if (page.rows.size() <= page.row) page.rows.resize(page.row + 1);
        page.rows[page.row][page.column] = {static_cast<unsigned char>(byte),
                                            static_cast<unsigned char>(page.colour)};
        if (++page.column == kPageColumns) {
            page.column = 0;
            page.row += 1;
        }
    }
}

// The line end just after <pre> is not part of its text, so the first row
// may be empty too.
void writeHtmlPage(Report& report) {
    std::string line(kPageHead);
    line += "<title>" + report.page.title + "</title>\n";
    line += kStylesheet;
    line += "<pre>\n";
    writeText(report.file, line);
    for (const auto& row : report.page.rows) {
        line.clear();
        appendRow(line, row);
        writeText(report.file, line);
    }
    writeText(report.file, kPageEnd);
}

}  // namespace zel
