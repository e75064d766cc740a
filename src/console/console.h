// The console: what a sysop watching the run sees. A banner stays in the top
// eleven rows while all later output scrolls in a window from row 13 to the
// bottom row, in the sixteen colours of the PC text screen.
//
// The console keeps its own model of the screen and realises it on the
// controlling terminal with standard escape sequences in frames: at most
// about 30 a second, and at once wherever the run may stop or wait. A frame
// sends only the cells that differ from what the terminal shows, and the
// window's scrolls as scrolls, so lines that scroll through the window
// between two frames cost nothing. Text is code page 437: each byte is shown
// by its glyph, and no byte of a configuration file can reach the terminal as
// a control: only carriage return, line feed, backspace and bell act.
//
// The screen is 80 columns wide whatever the terminal: a narrower one shows
// each row's first cells and is sent nothing past its last column, so that no
// row wraps. A terminal with too few rows for the banner and a window under it
// gets no window: the banner and every line after it scroll the whole screen
// as lines. A terminal resized during the run (SIGWINCH; on Windows the
// console window) is drawn whole again for its new size at the next frame.
//
// A terminal without cursor control (TERM dumb or unset) gets plain text
// instead: the banner's text and then every line, ended with CR LF, without
// one escape sequence. With NO_COLOR set the console is drawn as ever but in
// the terminal's own colours.
//
// With no terminal (cron, a service) the console is absent and shows nothing,
// except the usage text, which then goes plainly to standard error so that a
// script that called the tool wrongly sees why. A terminal that goes away
// mid-run ends the console for the rest of the run, never the run.
//
// This header is the console's whole face to the run: its lines. The screen
// model and the frames are the console's own (console/screen.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "tally/totals.h"

namespace zel {

struct ConsoleModel;

// A run's console: absent until startConsole finds a terminal for it.
struct ConsoleScreen {
    ConsoleScreen();
    ~ConsoleScreen();
    ConsoleScreen(const ConsoleScreen&) = delete;
    ConsoleScreen& operator=(const ConsoleScreen&) = delete;
    std::unique_ptr<ConsoleModel> model;  // the screen it draws, for the console's own files
};

// Attaches the console to a terminal already open on `fd`, of this size, so
// that startConsole draws there instead of looking for the terminal itself:
// a full console, in colour, in UTF-8 glyphs or code page 437 bytes.
void attachConsole(ConsoleScreen& console, int fd, int rows, int columns, bool utf8);

// The two plain arguments, as the usage text and --help explain them.
struct PlainArgument {
    const char* name;
    const char* meaning;
};
inline constexpr PlainArgument kPlainArguments[] = {
    {"<cfgfile>", "location & name of config file"},
    {"<outfile>", "output file name"},
};

// The console lines of a run. Each directory line is sent with the next
// frame due; everything else at once.
void startConsole(ConsoleScreen& console);
void showUsage(ConsoleScreen& console);
void showProgressHeading(ConsoleScreen& console, std::string_view configPath);
void beginDirectoryLines(ConsoleScreen& console);
void showDirectory(ConsoleScreen& console, std::int64_t directoryNumber,
                   const DirectoryTally& tally, std::string_view description);
void showSummary(ConsoleScreen& console, const RunTotals& totals);
void showInterrupt(ConsoleScreen& console);
// A line for standard error that does not stop the run ("3 listed files not
// found"): without a console, written as writeNote writes it; else held
// until the console is finished, so that it cannot tear the picture on the
// same terminal.
void showNote(ConsoleScreen& console, std::string_view line);
// Leaves the terminal usable: colours reset, the whole screen scrolling again,
// the cursor below the last line. The banner and the output stay on screen.
void finishConsole(ConsoleScreen& console);

}  // namespace zel
