// Counting an area's folder: read once, each entry looked at once, nothing
// kept from one entry to the next, so that memory stays the same however
// many files the folder holds.
#include "tally/folder_area.h"

#include <cerrno>

#include "tally/listing_reader.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// A folder's figures: its files and bytes, and what was left out.
struct FolderCount {
    DirectoryTally tally;
    FolderLeftOut leftOut;
};

// Counts the open folder of the place, and closes it.
FolderCount countFolder(ListingPlace& place) {
    FolderCount count;
    FolderLeftOut& leftOut = count.leftOut;
    std::int64_t files = 0, bytes = 0;  // locals, so that the sums stay in registers
    bool saturated = false;
    int read = readFolderItems(place.folder, false, [&](const char*, FolderItem item,
                                                        std::int64_t size) {
        switch (item) {
            case FolderItem::file:
                files += 1;
                saturated |= addBytes(bytes, size);
                break;
            case FolderItem::subFolder:
                leftOut.subFolders += 1;
                break;
            case FolderItem::dotFile:
                leftOut.dotFiles += 1;
                break;
            case FolderItem::link:
                leftOut.links += 1;
                break;
            case FolderItem::other:
                leftOut.others += 1;
                break;
        }
    });
    int error = errno;
    fileServices.closeFolder(place.folder);  // read only: nothing a failed close could lose
    place.folder = nullptr;
    if (read < 0) failFolderRead(place.written, error);
    count.tally.fileCount = files;
    count.tally.byteTotal = bytes;
    count.tally.bytesSaturated = saturated;
    count.tally.style = ListingStyle::folder;
    return count;
}

DirectoryTally countFolderArea(ListingScanner&, ListingPlace& place) {
    return countFolder(place).tally;
}

void surveyFolderArea(ListingScanner&, ListingPlace& place, ListingSurvey& survey) {
    FolderCount count = countFolder(place);
    survey.style = ListingStyle::folder;
    survey.folder.tally = count.tally;
    survey.leftOut = count.leftOut;
}

}  // namespace

FolderStream* openFolderArea(std::string& path, const std::string& written, bool lookForDosPath) {
    FolderStream* folder = fileServices.openFolder(path.c_str());
    int error = errno;
    if (!folder && error == ENOENT && lookForDosPath) {
        DosPathFound found = findDosPath(path);
        if (found.path.empty()) failFolderNotFound(written, found.code, found.error);
        path = found.path;
        folder = fileServices.openFolder(path.c_str());
        error = errno;
    }
    if (!folder) failFolderOpen(path, written, error);
    return folder;
}

const ListingReader kFolderReader = {PathWanted::folder, countFolderArea, surveyFolderArea};

}  // namespace zel
