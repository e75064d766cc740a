// The console lines of a run: start-up and banner, usage, progress, summary.
#include "console/console.h"

#include <unistd.h>

#include <algorithm>

#include "console/screen.h"
#include "console/terminal.h"
#include "report/screen_lines.h"
#include "textio/interrupt.h"
#include "textio/run_error.h"
#include "textio/short_text.h"

namespace zel {

namespace {

// PC colours used on the console; the background is black throughout.
constexpr int kBlack = 0, kGreen = 2, kCyan = 3, kLightGreen = 10, kLightRed = 12, kWhite = 15;

constexpr int kStartLineEnds = 60;

// The banner, the empty row under it and the least window: on fewer rows
// there is no window.
constexpr int kRowsForWindow = kBannerRows + 1 + kLeastWindowRows;
constexpr int kNameRow = 7;  // the banner's row that takes the name and version

// The lines shown on the screen, in the console's own colours: the
// directory lines and the totals pass the bulletin's colours over; the
// usage's are its own.
std::size_t passColourOver(void*, int) { return 0; }
std::size_t setTextColour(void* to, int colour) {
    setForeground(*static_cast<ConsoleModel*>(to), colour);
    return 0;
}
void showText(void* to, std::string_view text) { writeText(*static_cast<ConsoleModel*>(to), text); }
void showNumber(void* to, std::int64_t value, int width) {
    writeNumber(*static_cast<ConsoleModel*>(to), value, width);
}
void showLineEnd(void* to) { endLine(*static_cast<ConsoleModel*>(to)); }

LineSink screenLines(ConsoleModel& console) {
    return {&console, passColourOver, showText, showNumber, showLineEnd};
}

// Without a console the usage goes to standard error as lines of plain text.
void addText(void* to, std::string_view text) { *static_cast<std::string*>(to) += text; }
void addNumber(void* to, std::int64_t value, int width) {
    appendNumber(*static_cast<std::string*>(to), value, width);
}
void addLineEnd(void* to) { *static_cast<std::string*>(to) += '\n'; }

// "Syntax:", the command with its arguments, and what each argument is, the
// explanation lines padded with blanks to 75 characters.
void writeUsageLines(const LineSink& sink) {
    constexpr std::size_t kUsageWidth = 75;
    std::string command = "     ZEL_CNT";
    for (const PlainArgument& argument : kPlainArguments) {
        command += std::string(" ") + argument.name;
    }
    sink.colour(sink.to, kLightGreen);
    sink.text(sink.to, "Syntax: ");
    sink.colour(sink.to, kWhite);
    sink.text(sink.to, command + " ");
    sink.lineEnd(sink.to);
    sink.colour(sink.to, kGreen);
    sink.lineEnd(sink.to);
    const char* before = "   where ";
    for (const PlainArgument& argument : kPlainArguments) {
        std::string line = std::string(before) + argument.name + "  " + argument.meaning;
        line.resize(std::max(line.size(), kUsageWidth), ' ');
        sink.text(sink.to, line);
        sink.lineEnd(sink.to);
        before = "         ";
    }
    sink.lineEnd(sink.to);
}

// A wait for a file broken off by the terminal's frame timer: the frame goes
// out while the run waits.
void sendFrameWhileWaiting(void* console) {
    flushConsoleWhenDue(*static_cast<ConsoleModel*>(console));
}

// The name and the version in light red over the banner's seventh row, which
// is the cursor's.
void writeNameAndVersion(ConsoleModel& console) {
    int row = cursorRow(console);
    setForeground(console, kLightRed);
    moveCursor(console, 9, row);
    writeText(console, "ZEL_Count");
    moveCursor(console, 22, row);
    writeText(console, ZEL_VERSION);
}

// The banner kept in the top rows, everything after it in a window below.
void startWithWindow(ConsoleModel& console) {
    // The 60 line ends of start-up scroll a blank screen: only where the
    // cursor ends up matters, so they are not sent to fill the scrollback.
    moveCursor(console, 1, std::min(console.rows, 1 + kStartLineEnds));
    int bottom = cursorRow(console);
    setForeground(console, kCyan);
    setBackground(console, kBlack);
    placeImage(console, bannerImage());
    moveCursor(console, 1, kNameRow);
    writeNameAndVersion(console);
    setWindow(console, 1, 13, kScreenColumns, bottom);
    moveCursor(console, 1, 1);
}

// Too few rows for the window: the banner's rows and the empty row under it
// go out as lines from the top, and everything after them scrolls the whole
// screen, the banner with it, as on a tall screen that scrolls.
void startWithoutWindow(ConsoleModel& console) {
    setForeground(console, kCyan);
    setBackground(console, kBlack);
    for (int row = 1; row <= kBannerRows; ++row) {
        placeImageRow(console, bannerImage(), row, console.cursorRowOnScreen);
        if (row == kNameRow) writeNameAndVersion(console);
        endLine(console);
    }
    endLine(console);
}

}  // namespace

ConsoleScreen::ConsoleScreen() : model(std::make_unique<ConsoleModel>()) {}
ConsoleScreen::~ConsoleScreen() = default;

void attachConsole(ConsoleScreen& console, int fd, int rows, int columns, bool utf8) {
    attachScreen(*console.model, fd, rows, columns, utf8);
}

void startConsole(ConsoleScreen& screen) {
    ConsoleModel& console = *screen.model;
    if (!console.present && openConsoleTerminal(console)) {
        callWhileWaitingForFile(sendFrameWhileWaiting, &console);
    }
    if (!console.present) return;
    clearWindow(console);
    if (console.rows < kRowsForWindow && !console.plainText) {
        startWithoutWindow(console);
    } else {
        startWithWindow(console);
    }
    if (console.plainText) {
        writeRowsAsText(console, 1, kBannerRows);
        endLine(console);
    }
    flushConsole(console);
}

void showUsage(ConsoleScreen& screen) {
    ConsoleModel& console = *screen.model;
    if (!console.present) {
        std::string usage;
        writeUsageLines({&usage, passColourOver, addText, addNumber, addLineEnd});
        writeMessage(STDERR_FILENO, usage);
        return;
    }
    writeUsageLines({&console, setTextColour, showText, showNumber, showLineEnd});
    flushConsole(console);
}

void showProgressHeading(ConsoleScreen& screen, std::string_view configPath) {
    ConsoleModel& console = *screen.model;
    if (!console.present) return;
    writeText(console, joinShort("Processing:  ", configPath));
    endLine(console);
    flushConsole(console);
}

void beginDirectoryLines(ConsoleScreen& screen) {
    ConsoleModel& console = *screen.model;
    if (!console.present) return;
    setForeground(console, kGreen);
    endLine(console);
    flushConsole(console);
}

void showDirectory(ConsoleScreen& screen, std::int64_t directoryNumber, const DirectoryTally& tally,
                   std::string_view description) {
    ConsoleModel& console = *screen.model;
    if (!console.present) return;
    writeDirectoryLine(screenLines(console), directoryNumber, tally, description);
    flushConsoleWhenDue(console);
}

void showSummary(ConsoleScreen& screen, const RunTotals& totals) {
    ConsoleModel& console = *screen.model;
    if (!console.present) return;
    writeSummaryLines(screenLines(console), totals);
    flushConsole(console);
}

void showInterrupt(ConsoleScreen& screen) {
    ConsoleModel& console = *screen.model;
    if (!console.present) return;
    writeText(console, "^C");
    endLine(console);
    flushConsole(console);
}

void finishConsole(ConsoleScreen& screen) {
    ConsoleModel& console = *screen.model;
    restoreTerminal(console);
    // Only a console on a terminal it opened itself gave a wait its callback.
    if (console.ownsFd) callWhileWaitingForFile(nullptr, nullptr);
    closeConsoleTerminal(console);
    console.present = false;
    writeMessage(STDERR_FILENO, console.heldNotes);
    console.heldNotes.clear();
}

void showNote(ConsoleScreen& screen, std::string_view line) {
    ConsoleModel& console = *screen.model;
    if (console.present) {
        console.heldNotes += line;
    } else {
        writeNote(line);
    }
}

}  // namespace zel
