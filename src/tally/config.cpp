// Reading the configuration file's header and entry lines.
#include "tally/tally.h"

namespace zel {

namespace {

// Header lines and entries come off the same reader, so the headers must be read first; each entry
// line is then cut by column into path and description.
constexpr std::size_t kPathColumns = 31;
constexpr std::size_t kDescriptionColumn = 33;

}  // namespace

HeaderLines readHeaderLines(TextLineReader& config) {
    HeaderLines headers;
    for (ShortText& header : headers) header = readLine(config);
    return headers;
}

DirectoryEntry cutEntry(std::string_view line) {
    std::string_view path = columns(line, 1, kPathColumns);
    std::size_t last = path.find_last_not_of(' ');
    // A path field of blanks alone becomes empty; "A:\B  " has its last non-blank at index 3 and
    // keeps 4 characters.
    path = path.substr(0, last == std::string_view::npos ? 0 : last + 1);
    return {ShortText(path), ShortText(columns(line, kDescriptionColumn, kShortTextMax))};
}

DirectoryEntry readEntry(TextLineReader& config) { return cutEntry(readLineView(config)); }

}  // namespace zel
