// The listing scan. This is the hot path of a run over a large file base: each
// line is looked at in the reader's buffer, where only its first character and
// its size field are read (and, for a listing read by entries, its date).
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "tally/folder_area.h"
#include "tally/listing_avx2.h"
#include "tally/listing_lines.h"
#include "tally/listing_survey.h"
#include "tally/tally.h"
#include "textio/file_services.h"

namespace zel {

void tallyLine(DirectoryTally& tally, std::string_view line) { countPcboardLine(tally, line); }

bool listingStyleNamed(std::string_view name, ListingStyle& style) {
    for (const ListingStyleRow& row : kListingStyles) {
        if (row.name == name) {
            style = row.style;
            return true;
        }
    }
    return false;
}

const char* listingStyleName(ListingStyle style) {
    for (const ListingStyleRow& row : kListingStyles) {
        if (row.style == style) return row.name;
    }
    return "";
}

std::string openListing(TextLineReader& listing, const std::string& written) {
    // The configuration's bytes are code page 437; the system may name files otherwise.
    std::string path = systemPathFromCodePage437(written);
    if (openTextIfThere(listing, path, FailurePoint::openListing, FailurePoint::readListing,
                        "listing", written)) {
        return path;
    }
    int code;
    std::string found = findDosPath(path, code);
    if (found.empty()) {
        int error = errno;  // the system's reason: a name missing, or a file for a folder
        failRun(FailurePoint::openListing, code, "open listing", written, error);
    }
    openText(listing, found, FailurePoint::openListing, FailurePoint::readListing, "listing",
             written);
    return found;
}

void tallyPcboardHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    if (fourLinesAtOnce()) {
        tallyPcboardFourAtATime(tally, lines, count);
    } else {
        for (std::size_t i = 0; i < count; ++i) countPcboardLine(tally, lines[i]);
    }
}

void tallyEntryHeads(DirectoryTally& tally, const std::string_view* lines, std::size_t count) {
    if (fourLinesAtOnce()) {
        tallyEntriesFourAtATime(tally, lines, count);
    } else {
        DirectoryTally counts = tally;  // a local, so that the sums stay in registers
        for (std::size_t i = 0; i < count; ++i) countEntryLine(counts, lines[i]);
        tally = counts;
    }
}

void tallyEntryAndPcboardHeads(EntryAndPcboardTally& tally, const std::string_view* lines,
                               std::size_t count) {
    if (fourLinesAtOnce()) {
        tallyEntriesAndPcboardFourAtATime(tally, lines, count);
    } else {
        EntryAndPcboardTally counts = tally;  // a local, so that the sums stay in registers
        for (std::size_t i = 0; i < count; ++i) {
            countEntryHalf(counts, lines[i]);
            countPcboardHalf(counts, lines[i]);
        }
        tally = counts;
    }
}

namespace {

void tallyPcboardLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kHeadWidth)) {
        tallyPcboardHeads(tally, heads, count);
    }
}

void tallyEntryLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    // Whole lines: an entry read by its shape may have its date anywhere.
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        tallyEntryHeads(tally, heads, count);
    }
}

// A FILES.BBS listing: a line that starts with neither a blank (a
// continuation) nor "-" (a comment) is a file, named by its first word. The
// listing's folder is read at the first file line, once in a run; a folder
// that cannot be read holds no files.
void tallyFilesBbsLines(TextLineReader& listing, const std::string& folderPath, ScanCache& cache,
                        DirectoryTally& tally) {
    const DosFolder* folder = nullptr;
    std::string_view heads[256];
    std::string_view names[256];
    std::int64_t sizes[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        std::size_t named = 0;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view name = filesBbsName(heads[i]);
            if (!name.empty()) names[named++] = name;
        }
        if (named == 0) continue;
        if (!folder) folder = &cachedFolder(cache, folderPath);
        regularFileSizes(*folder, names, named, sizes);
        for (std::size_t i = 0; i < named; ++i) {
            tally.fileCount += 1;
            if (sizes[i] < 0) {
                tally.filesNotFound += 1;
            } else {
                tally.byteTotal += sizes[i];
            }
        }
    }
}

}  // namespace

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry,
                           ListingStyle style) {
    ScanCache cache;
    return scanListing(listing, entry, style, cache);
}

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry, ListingStyle style,
                           ScanCache& cache) {
    DirectoryTally tally;
    tally.style = style;
    if (entry.listingPath.empty()) {
        if (style == ListingStyle::automatic) tally.style = ListingStyle::pcboard;
        return tally;
    }
    if (style == ListingStyle::folder) return countFolderArea(entry.listingPath).tally;
    std::string opened;
    try {
        opened = openListing(listing, entry.listingPath);
    } catch (const RunError& error) {
        // auto: a folder that the system will not open as a file (Windows).
        if (style != ListingStyle::automatic || error.point != FailurePoint::openListing ||
            !namesFolder(entry.listingPath)) {
            throw;
        }
        return countFolderArea(entry.listingPath).tally;
    }
    switch (style) {
        case ListingStyle::pcboard:
            tallyPcboardLines(listing, tally);
            break;
        case ListingStyle::entries:
            tallyEntryLines(listing, tally);
            break;
        case ListingStyle::filesBbs:
            tallyFilesBbsLines(listing, parentFolder(opened), cache, tally);
            break;
        case ListingStyle::automatic:
            tally = tallyByChosenStyle(listing, opened, cache);
            break;
        case ListingStyle::folder:
            break;
    }
    closeText(listing, FailurePoint::closeListing);
    return tally;
}

std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally) {
    if (tally.filesNotFound == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(tally.filesNotFound) +
           (tally.filesNotFound == 1 ? " listed file not found" : " listed files not found") +
           (tally.sizesMissing ? "; the listing gives no sizes\n" : "\n");
}

}  // namespace zel
