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

}  // namespace zel
