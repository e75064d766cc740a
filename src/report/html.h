// The report as a web page: one self-contained HTML5 document in UTF-8, the
// screen a caller's PC shows drawn in its colours in one <pre>. The page
// shows the whole screen, and what came before the last clear screen is not
// on it, so the screen is kept as cells while the report is written and the
// page is written out at the closing.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "tally/totals.h"

namespace zel {

struct Report;

constexpr std::size_t kPageColumns = 80;

// A character of code page 437 and its colour, background * 16 + foreground.
struct PageCell {
    unsigned char character = ' ';
    unsigned char colour = 0x07;
};

// The screen as the report draws it: as many rows as anything was written
// in, the cursor, and the colour text is written in.
struct PageScreen {
    std::string title;  // UTF-8, its markup characters already references
    std::vector<std::array<PageCell, kPageColumns>> rows;
    std::size_t row = 0, column = 0;
    int colour = 0x07;
};

// The page's title, taken from the first header line.
void startHtmlPage(Report& report, const HeaderLines& headers);

// The screen's own steps, one for each of PCBoard's codes, a line end and text.
void htmlColour(Report& report, int colour);
void htmlClearScreen(Report& report);
void htmlLineEnd(Report& report);
void htmlText(Report& report, std::string_view text);

// The whole page, once the report's last line has been drawn.
void writeHtmlPage(Report& report);

}  // namespace zel
