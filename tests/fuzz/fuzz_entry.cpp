// Fuzzes the cut of an entry line into its listing path and description.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "areas/areas.h"
#include "tally/tally.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line(reinterpret_cast<const char*>(data), size < 255 ? size : 255);
    DirectoryEntry entry = cutEntry(line);
    std::string path = line.substr(0, 31);
    while (!path.empty() && path.back() == ' ') path.pop_back();
    if (entry.listingPath != path) std::abort();
    if (entry.description != (line.size() > 32 ? line.substr(32) : "")) std::abort();
    return 0;
}
