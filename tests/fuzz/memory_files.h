// File services that keep every file in memory, for the fuzzers: no disk, no
// device, and nothing a fuzzed configuration names can reach the machine.
#pragma once

#include <map>
#include <string>

namespace zel::fuzz {

// Files by name; folders are not modelled, except that "." exists.
extern std::map<std::string, std::string> memoryFiles;
// What is written on standard output is kept as the file of this name.
inline const std::string kStandardOutput = "(standard output)";
// Reads hand over at most this many bytes, as a pipe may.
extern std::size_t memoryReadLimit;

// Puts the memory services in place of the system's.
void useMemoryFiles();

}  // namespace zel::fuzz
