// Draws a real run of zel_cnt on a pseudo-terminal into the terminal emulator
// and writes the screen it shows as a PC text-mode screen dump (character and
// attribute byte per cell), which ansilove renders to a picture.
//
//   zel_screenshot ROWS OUTPUT.bin CONFIG REPORT   (run in the folder CONFIG is relative to)
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "textio/code_page.h"
#include "virtual_terminal.h"

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: zel_screenshot ROWS OUTPUT.bin CONFIG REPORT\n");
        return 1;
    }
    int rows = std::atoi(argv[1]);
    char folder[4096];
    if (!::getcwd(folder, sizeof folder)) return 1;
    zel::test::TerminalRun run = zel::test::runOnTerminal({argv[3], argv[4]}, folder, rows, 80);

    std::map<std::string, unsigned char> codeOf;  // glyph back to its code page 437 byte
    for (int code = 255; code >= 0; --code) {
        std::string glyph;
        zel::appendGlyph(glyph, static_cast<unsigned char>(code), true);
        codeOf[glyph] = static_cast<unsigned char>(code);
    }
    codeOf[" "] = ' ';

    zel::test::VirtualTerminal screen(rows, 80);
    screen.feed(run.screenBytes);
    std::ofstream dump(argv[2], std::ios::binary);
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            zel::test::ScreenCell cell = screen.cell(column, row);
            auto found = codeOf.find(cell.text);
            int foreground = cell.foreground < 0 ? 7 : cell.foreground;
            int background = cell.background < 0 ? 0 : cell.background;
            dump.put(static_cast<char>(found == codeOf.end() ? '?' : found->second));
            dump.put(static_cast<char>(background << 4 | foreground));
        }
    }
    return run.status;
}
