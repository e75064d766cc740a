// Reading the configuration file's header and entry lines.
#include "areas/areas.h"
#include "tally/tally.h"

namespace zel {

namespace {

constexpr std::size_t kDescriptionColumn = 33;

}  // namespace

HeaderLines readHeaderLines(TextLineReader& config) {
    HeaderLines headers;
    // Takes lines from where the reader stands, so the headers have to be read before any entry.
    for (ShortText& header : headers) header = readLine(config);
    return headers;
}

namespace {

void cutEntryInto(std::string_view line, DirectoryEntry& entry) {
    std::string_view path = columns(line, 1, kPathColumns);
    // Only the padding after the path goes: "AB  " gives last 1 and keeps 2 characters. A path of
    // spaces alone becomes empty.
    std::size_t last = path.find_last_not_of(' ');
    path = path.substr(0, last == std::string_view::npos ? 0 : last + 1);
    setWrittenEntry(entry, path, columns(line, kDescriptionColumn, kShortTextMax));
}

}  // namespace

DirectoryEntry cutEntry(std::string_view line) {
    DirectoryEntry entry;
    cutEntryInto(line, entry);
    return entry;
}

void readEntry(TextLineReader& config, DirectoryEntry& entry) {
    cutEntryInto(readLineView(config), entry);
}

EntryLineFaults entryLineFaults(std::string_view line) {
    EntryLineFaults faults;
    faults.tabInPath = columns(line, 1, kPathColumns).find('\t') != std::string_view::npos;
    // The character just past the path columns belongs to neither field. If the last path column
    // is filled too, the path ran on and is cut; otherwise only this character is lost. Shorter
    // lines set neither fault.
    if (line.size() >= kPathColumns + 1 && line[kPathColumns] != ' ') {
        faults.pathCut = line[kPathColumns - 1] != ' ';
        faults.column32Lost = !faults.pathCut;
    }
    // An empty line counts as blank too, but one holding a tab does not.
    faults.blank = line.find_first_not_of(' ') == std::string_view::npos;
    return faults;
}

}  // namespace zel
