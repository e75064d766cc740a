// The board's own list of file areas in a run and in the check.
#include "run/board_areas.h"

#include <unistd.h>

#include "report/coded_text.h"
#include "run/findings.h"
#include "textio/file_services.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// "zel_cnt: 'ctrl/file.ini': area 3 'Games': "
std::string noteStart(const AreaList& list, std::size_t index) {
    return "zel_cnt: '" + list.path + "': " + areaNamed(index, list.areas[index], false) + ": ";
}

}  // namespace

bool readBoardAreas(const std::string& path, AreaList& list, BaseLookup lookup,
                    const DosDrives& drives) {
    if (readAreaList(path, list, lookup, drives)) return true;
    writeMessage(STDERR_FILENO, "zel_cnt: '" + path +
                                    "' is no list of file areas: " + areaListKindsNamed() +
                                    "\nTry 'zel_cnt --help' for more information.\n");
    return false;
}

ListingStyle boardAreaStyle(ListingStyle requested) {
    // Automatic and the text listing styles all become base, so a style asked for the
    // configuration's listings does not reach the board's areas.
    return requested == ListingStyle::folder ? ListingStyle::folder : ListingStyle::base;
}

DirectoryTally scanBoardArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                             ListingStyle style, DirectoryEntry& entry) {
    DirectoryTally tally = scanArea(scanner, list, index, style, entry);
    entry.areaList = list.kind->name;  // the JSON report names the kind of list each area is of
    return tally;
}

std::string boardListNote(const AreaList& list) {
    std::string note;
    for (const AreaFinding& finding : list.findings) {
        note += "zel_cnt: '" + list.path + "': " + finding.detail + "\n";
    }
    return note;
}

std::string boardAreaNote(const AreaList& list, std::size_t index, ListingStyle style) {
    const BoardArea& area = list.areas[index];
    bool neverUploaded;
    std::string why = areaNotRead(area, style, neverUploaded);
    if (why.empty() && area.findings.empty()) return "";  // the most areas: nothing to tell
    std::string note;
    std::string where = noteStart(list, index);
    for (const AreaFinding& finding : area.findings) {
        // A base missing is an area never uploaded to, or one whose open says why.
        if (finding.detail == why || finding.problem == AreaProblem::missingBase) continue;
        note += where + finding.detail + "\n";
    }
    // An area never uploaded to is an empty one: a healthy board's run says nothing.
    if (!why.empty() && !neverUploaded) note += where + why + "; 0 files\n";
    return note;
}

std::string takeSizesFromFolder(const BoardArea& area, const DirectoryEntry& entry,
                                DirectoryTally& tally) {
    if (entry.listingPath.empty()) return "";  // no base to read: its note is the area's own
    std::int64_t missing = 0;
    if (!takeFolderSizes(area, entry, tally, missing)) return baseNoteMessage(entry, tally);
    if (missing == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(missing) +
           (missing == 1 ? " listed file" : " listed files") + " not in the folder '" +
           shownPathOf(area.folderPath) + "', counted as 0 bytes\n";
}

}  // namespace zel
