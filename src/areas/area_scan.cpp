// A board's area as a directory the tally reads: its base (or folder) as
// the scanner opens it, the base looked for at the board's other places only
// where it is not at its first, and the sizes a base lacks taken from the
// area's folder.
#include <cerrno>
#include <utility>

#include "areas/areas.h"
#include "tally/tally.h"
#include "textio/byte_sums.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

std::string areaNotRead(const BoardArea& area, ListingStyle style, bool& neverUploaded) {
    neverUploaded = false;
    if (style == ListingStyle::folder) {
        // An area kept in several folders is read where one of them is
        // made: those never made hold no files, and one not reached fails
        // the scan.
        for (const AreaFolder& folder : area.folders) {
            if (areaFolderPlace(folder.path) != FolderPlace::neverMade) return "";
        }
        if (!area.folders.empty()) {
            neverUploaded = true;
            return "no folder '" + area.folders.front().path + "'";
        }
        if (area.folderPath.empty()) return "names no folder";
        if (areaFolderPlace(area.folderPath) != FolderPlace::neverMade) return "";
        neverUploaded = true;
        return "no folder '" + shownPathOf(area.folderPath) + "'";
    }
    if (area.baseThere || area.baseToLookFor || area.baseUnknown) return "";
    for (const AreaFinding& finding : area.findings) {
        if (finding.problem == AreaProblem::missingBase) {
            neverUploaded = true;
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
    setBoardAreaEntry(entry, area, style);
    return entry;
}

void setBoardAreaEntry(DirectoryEntry& entry, const BoardArea& area, ListingStyle style) {
    entry.description = area.description;
    entry.fitToScreen = true;
    entry.systemPath.clear();
    entry.listingPath.clear();
    if (areaNotRead(area, style).empty()) {
        entry.systemPath = style == ListingStyle::folder ? area.folderPath : area.basePath;
        setShownPath(entry.systemPath, entry.listingPath);
    }
    // A Maximus area's FILES.BBS may stand apart from its files.
    entry.sizesFolder.clear();
    if (style == ListingStyle::filesBbs) entry.sizesFolder = area.folderPath;
    entry.areaList = "";
}

namespace {

// An area kept in several folders, or with its subfolders, by its folders:
// each read as a folder area, their figures added up.
DirectoryTally scanAreaFolders(ListingScanner& scanner, const BoardArea& area,
                               DirectoryEntry& entry) {
    setBoardAreaEntry(entry, area, ListingStyle::folder);
    if (entry.systemPath.empty()) return scanListing(scanner, entry, ListingStyle::folder);
    DirectoryTally sum;
    sum.style = ListingStyle::folder;
    for (const AreaDiskFolder& folder : areaDiskFolders(area)) {
        DirectoryEntry one;
        one.systemPath = folder.path;
        one.listingPath = writtenPathOf(folder.path);
        DirectoryTally tally;
        try {
            tally = scanListing(scanner, one, ListingStyle::folder);
        } catch (const RunError& failure) {
            // Looked at only where it failed to open: a folder never made holds no files.
            if (failure.point != FailurePoint::openListing ||
                areaFolderPlace(folder.path) != FolderPlace::neverMade)
                throw;
            continue;
        }
        sum.fileCount += tally.fileCount;
        sum.bytesSaturated |= addBytes(sum.byteTotal, tally.byteTotal) || tally.bytesSaturated;
    }
    return sum;
}

}  // namespace

ListingStyle areaListStyle(const AreaList& list, ListingStyle style) {
    if (style != ListingStyle::base || !list.kind) return style;
    return list.kind->areaStyle;
}

DirectoryTally scanArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                        ListingStyle style, DirectoryEntry& entry) {
    BoardArea& area = list.areas[index];
    if (style == ListingStyle::folder && !area.folders.empty())
        return scanAreaFolders(scanner, area, entry);
    if (style == ListingStyle::base && area.baseToLookFor) {
        setBoardAreaEntry(entry, area, style);
        DirectoryTally tally;
        if (scanBaseWhereWritten(scanner, entry, tally)) {
            area.baseToLookFor = false;
            area.baseThere = true;
            return tally;
        }
        lookForBase(list, index);
    }
    setBoardAreaEntry(entry, area, style);
    return scanListing(scanner, entry, style);
}

std::vector<ListedFile> listedFilesOf(const BoardArea& area) {
    // A board's area with no base yet (never uploaded to) lists no files.
    if (!area.baseThere) return {};
    return filesListedInBase(area.basePath, shownPathOf(area.basePath));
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
