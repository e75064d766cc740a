// A board's area as a directory the tally reads: its base (or folder) as
// the scanner opens it, the base looked for at the board's other places only
// where it is not at its first, and the sizes a base lacks taken from the
// area's folder.
#include <cerrno>
#include <utility>

#include "areas/areas.h"
#include "tally/tally.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

std::string areaNotRead(const BoardArea& area, ListingStyle style, bool& neverUploaded) {
    neverUploaded = false;
    if (style == ListingStyle::folder) {
        if (area.folderPath.empty()) return "names no folder";
        if (areaFolderPlace(area.folderPath) != FolderPlace::neverMade) return "";
        neverUploaded = true;
        return "no folder '" + area.folderPath + "'";
    }
    if (area.baseThere || area.baseToLookFor || area.baseUnknown) return "";
    for (const AreaFinding& finding : area.findings) {
        if (finding.problem == AreaProblem::missingBase || finding.problem == AreaProblem::cutShort) {
            neverUploaded = finding.problem == AreaProblem::missingBase;
            return finding.detail;
        }
    }
    return "no file base";
}

std::string areaNotRead(const BoardArea& area, ListingStyle style) {
    bool neverUploaded;
    return areaNotRead(area, style, neverUploaded);
}

DirectoryEntry boardAreaEntry(const BoardArea& area, ListingStyle style) {
    DirectoryEntry entry;
    entry.description = area.description;
    entry.fitToScreen = true;
    if (areaNotRead(area, style).empty()) {
        entry.systemPath = style == ListingStyle::folder ? area.folderPath : area.basePath;
        entry.listingPath = writtenPathOf(entry.systemPath);
    }
    return entry;
}

DirectoryTally scanArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                        ListingStyle style, DirectoryEntry& entry) {
    BoardArea& area = list.areas[index];
    if (style == ListingStyle::base && area.baseToLookFor) {
        entry = boardAreaEntry(area, style);
        DirectoryTally tally;
        if (scanBaseWhereWritten(scanner, entry, tally)) {
            area.baseToLookFor = false;
            area.baseThere = true;
            return tally;
        }
        lookForBase(list, index);
    }
    entry = boardAreaEntry(area, style);
    return scanListing(scanner, entry, style);
}

std::vector<ListedFile> listedFilesOf(const BoardArea& area) {
    // A board's area with no base yet (never uploaded to) lists no files.
    if (!area.baseThere) return {};
    return filesListedInBase(area.basePath, writtenPathOf(area.basePath));
}

bool takeFolderSizes(const BoardArea& area, const DirectoryEntry& entry, DirectoryTally& tally,
                     std::int64_t& notInFolder) {
    if (entry.systemPath.empty() || !tally.baseKeepsNoSizes || area.folderPath.empty())
        return false;
    DiskComparison disk = compareDiskWithBase(listedFilesOf(area), area.folderPath);
    // A folder missing holds none of the files; one that cannot be read hides their sizes.
    int error = disk.folderError;
    if (!disk.folderRead && error != ENOENT && error != ENOTDIR)
        failFolderOpen(area.folderPath, writtenPathOf(area.folderPath), error);
    tally.byteTotal = disk.bytesOfListedOnDisk;
    tally.baseKeepsNoSizes = false;
    notInFolder = disk.folderRead ? disk.notInFolder.count : tally.fileCount;
    return true;
}

}  // namespace zel
