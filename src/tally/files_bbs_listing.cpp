// The files-bbs reader: a line that starts with neither a blank (a
// continuation) nor "-" (a comment) is a file, named by its first word; its
// size is that of the file of the name in the listing's own folder, or in
// the folder a board keeps the files in apart from their listing.
#include <cerrno>
#include <iterator>

#include "tally/listing_lines.h"
#include "tally/listing_survey.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// The listing's folder is read at the first file line, once in a run; one
// that is missing holds no files, and one there that cannot be read fails
// the run.
DirectoryTally countFilesBbsListing(ListingScanner& scanner, ListingPlace& place) {
    DirectoryTally tally;
    tally.style = ListingStyle::filesBbs;
    const DosFolder* folder = nullptr;
    LineHeads heads;
    LineHeads names;
    std::int64_t sizes[kBatchLines];
    while (std::size_t count = readLineHeads(scanner.text, heads.at, kBatchLines, kShortTextMax)) {
        std::size_t named = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view name = filesBbsName(heads.at[i]);
            if (!name.empty()) names.at[named++] = name;
        }
        if (named == 0) continue;
        if (!folder)
            folder = &cachedFolder(*scanner.cache, listedFilesFolder(place), place.written);
        regularFileSizes(*folder, names.at, named, sizes);
        for (std::size_t i = 0; i < named; ++i) {
            tally.fileCount += 1;
            if (sizes[i] < 0) {
                tally.filesNotFound += 1;
            } else {
                tally.bytesSaturated |= addBytes(tally.byteTotal, sizes[i]);
            }
        }
    }
    return tally;
}

}  // namespace

std::string listedFilesFolder(const ListingPlace& place) {
    return place.sizesFolder.empty() ? parentFolder(place.path) : place.sizesFolder;
}

const DosFolder& cachedFolder(ScanCache& cache, const std::string& path,
                              const std::string& listing) {
    auto known = cache.folders.find(path);
    if (known != cache.folders.end()) return known->second;
    DosFolder& folder = cache.folders[path];
    int error;
    // A folder missing holds none of the listed files; one there that cannot
    // be read hides them, where they would all be taken for files not there.
    if (!readSizedDosFolder(path, folder, error) && error != ENOENT && error != ENOTDIR) {
        cache.folders.erase(path);
        failListingFolderRead(listing, error);
    }
    return folder;
}

const ListingReader kFilesBbsReader = {PathWanted::text, countFilesBbsListing, surveyText};

}  // namespace zel
