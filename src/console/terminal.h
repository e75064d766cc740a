// The console's terminal: the one part of the console each system does its
// own way (terminal_posix.cpp, terminal_windows.cpp, chosen by the build).
// The screen model above it sends the same escape sequences everywhere.
#pragma once

#include <cstddef>

#include "console/console.h"

namespace zel {

// Attaches the terminal the sysop watches, if the process has one; false
// when there is none (cron, a service, the task scheduler).
bool openConsoleTerminal(ConsoleScreen& console);

// Sends all of the bytes; false when the terminal has gone away.
bool writeConsoleTerminal(ConsoleScreen& console, const char* bytes, std::size_t size);

// Leaves the terminal as it was found and lets it go.
void closeConsoleTerminal(ConsoleScreen& console);

}  // namespace zel
