// The console's terminal: the part of the console that depends on the system.
// Each system has its own file behind these calls (terminal_posix.cpp);
// the rest of the console only builds its screen and hands the bytes over.
#pragma once

#include <cstddef>

#include "console/screen.h"

namespace zel {

// Opens the terminal the console draws on; false when there is none.
// Finds it, sizes it, attaches the model to it (attachScreen) and sets
// ownsFd; also decides what the terminal is shown, as the system's
// conventions say: utf8 (the locale), plainText (a terminal without cursor
// control) and colours (the user's wish). While it is open it sets
// consoleFrameDue about 30 times a second, and a wait for a file that would
// keep the frame from going out is broken off as often (callWhileWaitingForFile).
bool openConsoleTerminal(ConsoleModel& console);

// True, with the terminal's size, when the terminal may have been resized
// since the last call: after a SIGWINCH, or on Windows whenever asked.
bool consoleTerminalResized(ConsoleModel& console, int& rows, int& columns);

// Sends bytes to the console's terminal; false when it has gone away.
bool writeConsoleTerminal(ConsoleModel& console, const char* bytes, std::size_t size);

// Gives the terminal back as it was found and closes what the console opened.
void closeConsoleTerminal(ConsoleModel& console);

}  // namespace zel
