// The paths the read-ahead hints, in the run's order.
#include "run/read_ahead_paths.h"

#include "run/board_areas.h"
#include "textio/paths.h"

namespace zel {

namespace {

// A listing, base or folder's path, and what is read beside it: a
// Synchronet base's header file beside its index, an ENiGMA database named
// with a tag after '#'.
void addPath(const std::string& path, std::vector<std::string>& paths) {
    if (path.empty()) return;
    paths.push_back(path);
    if (nameEndsWith(path, ".sid")) paths.push_back(path.substr(0, path.size() - 4) + ".shd");
    std::size_t tag = path.rfind('#');
    if (tag != std::string::npos && tag > 0) paths.push_back(path.substr(0, tag));
}

// The configuration's entry line at `index`; false past its last.
bool entryLineAt(RunAhead& ahead, std::size_t index) {
    while (!ahead.configEnded && ahead.entriesRead <= index) {
        if (!nextHintLine(ahead.config, ahead.line)) {
            ahead.configEnded = true;
            return false;
        }
        ++ahead.entriesRead;
    }
    return !ahead.configEnded && ahead.entriesRead == index + 1;
}

}  // namespace

bool aheadPathsOf(void* context, std::size_t index, std::vector<std::string>& paths) {
    RunAhead& ahead = *static_cast<RunAhead*>(context);
    if (entryLineAt(ahead, index)) {
        addPath(pathOnDosDrive(cutEntry(ahead.line).systemPath, ahead.dosDrives), paths);
        return true;
    }
    if (!ahead.configEnded) return false;  // behind: the index is no longer rising
    std::size_t area = index - ahead.entriesRead;
    if (index < ahead.entriesRead || area >= ahead.areas->areas.size()) return false;
    // As boardAreaEntry would give it, but without looking at the disk.
    const BoardArea& board = ahead.areas->areas[area];
    if (ahead.areaStyle == ListingStyle::folder) {
        addPath(board.folderPath, paths);
        for (std::size_t other = 1; other < board.folders.size(); ++other) {
            addPath(board.folders[other].path, paths);
        }
    } else if (board.baseThere || board.baseToLookFor || board.baseUnknown) {
        addPath(board.basePath, paths);
    }
    return true;
}

bool openRunAhead(RunAhead& ahead, const std::string& configPath, const RunOptions& options,
                  const AreaList& areas) {
    ahead.config = openHintLines(configPath);
    if (!ahead.config) return false;  // no regular file: nothing to read ahead of
    for (std::size_t header = 0; header < kHeaderLineCount && !ahead.configEnded; ++header) {
        ahead.configEnded = !nextHintLine(ahead.config, ahead.line);
    }
    ahead.areas = &areas;
    ahead.areaStyle = areaListStyle(areas, boardAreaStyle(options.listingStyle));
    ahead.dosDrives = options.dosDrives;
    return true;
}

void startRunAhead(RunAhead& ahead, const std::string& configPath, const RunOptions& options,
                   const AreaList& areas) {
    std::size_t window = readAheadWindow();
    if (window == 0 || !openRunAhead(ahead, configPath, options, areas)) return;
    ahead.hints = startReadAhead(aheadPathsOf, &ahead, window);
}

void beginDirectoryAhead(RunAhead& ahead, std::size_t number) {
    beginReadAheadAt(ahead.hints, number - 1);
}

void stopRunAhead(RunAhead& ahead) {
    stopReadAhead(ahead.hints);
    ahead.hints = nullptr;
    closeHintLines(ahead.config);
    ahead.config = nullptr;
}

}  // namespace zel
