// The run: one pass from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"

namespace zel {

// Counts the directories the configuration names and writes the report.
// `arguments` are the command words after the command name: options, the
// configuration file and the report file; further ones are ignored.
// Returns the exit status; a failed file operation or an interrupt throws
// RunError. The console is the caller's, so that it can be left usable
// whichever way the run ends.
int runCount(const std::vector<std::string>& arguments, ConsoleScreen& console);

// Readies the process for a run the same on every system (process_posix.cpp,
// process_windows.cpp): `argv` becomes the command words in the form the file
// services take, and standard input, output and error pass bytes unchanged.
void prepareProcess(int& argc, char**& argv);

}  // namespace zel
