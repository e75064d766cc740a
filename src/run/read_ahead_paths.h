// What the run will read, directory by directory, for the read-ahead
// (textio/read_ahead.h): the configuration's entry lines cut as the run cuts
// them, then the board's own areas, each as the path its scan opens first.
#pragma once

#include <cstddef>
#include <string>

#include "areas/areas.h"
#include "run/options.h"
#include "tally/tally.h"
#include "textio/paths.h"
#include "textio/read_ahead.h"

namespace zel {

struct RunAhead {
    HintLines* config = nullptr;   // the configuration, read again for the hints alone
    std::size_t entriesRead = 0;   // its entry lines read so far
    bool configEnded = false;
    const AreaList* areas = nullptr;
    ListingStyle areaStyle = ListingStyle::base;
    DosDrives dosDrives;  // --dos-drive: an entry's path taken under its drive's folder
    std::string line;
    ReadAhead* hints = nullptr;  // null where nothing is hinted
};

// Starts the hints for a run of the configuration at `configPath` and the
// board's areas (none where the list is empty); nothing where ZEL_READ_AHEAD
// is 0 or the system has no hints.
void startRunAhead(RunAhead& ahead, const std::string& configPath, const RunOptions& options,
                   const AreaList& areas);
// The run begins its directory `number` (from 1, as the report counts them).
void beginDirectoryAhead(RunAhead& ahead, std::size_t number);
// Stops the hints; the run may have ended, failed or been interrupted.
void stopRunAhead(RunAhead& ahead);

// The configuration opened for the hints, its header lines passed over;
// false where it is no regular file.
bool openRunAhead(RunAhead& ahead, const std::string& configPath, const RunOptions& options,
                  const AreaList& areas);
// The paths hinted for the directory at `index` (from 0), the run's
// RunAhead as the context: see DirectoryPaths in textio/read_ahead.h.
bool aheadPathsOf(void* context, std::size_t index, std::vector<std::string>& paths);

// Stops the run's hints however the run ends.
struct RunAheadStopper {
    RunAhead& ahead;
    ~RunAheadStopper() { stopRunAhead(ahead); }
};

}  // namespace zel
