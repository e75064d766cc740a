// The run: one pass from the command line to the exit status.
#pragma once

#include <string>
#include <vector>

namespace zel {

// Counts the directories the configuration names and writes the report.
// `arguments` are the command words after the command name: the
// configuration file and the report file; further ones are ignored.
// Returns the exit status; a failed file operation throws RunError.
int runCount(const std::vector<std::string>& arguments);

}  // namespace zel
