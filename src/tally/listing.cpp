// The listing scan. This is the hot path of a run over a large file base: each
// line is looked at in the reader's buffer, where only its first character and
// its size field are read (and, for a listing read by entries, its date).
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "tally/line_rules.h"
#include "tally/listing_avx2.h"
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

namespace {

// Opens the listing as written, or else as a DOS-made path; gives the path
// opened. Messages name it as the configuration writes it.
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

void tallyPcboardLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kHeadWidth)) {
        if (fourLinesAtOnce()) {
            tallyPcboardFourAtATime(tally, heads, count);
        } else {
            for (std::size_t i = 0; i < count; ++i) countPcboardLine(tally, heads[i]);
        }
    }
}

void tallyEntryLines(TextLineReader& listing, DirectoryTally& tally) {
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kEntryWidth)) {
        if (fourLinesAtOnce()) {
            tallyEntriesFourAtATime(tally, heads, count);
        } else {
            DirectoryTally counts = tally;  // a local, so that the sums stay in registers
            for (std::size_t i = 0; i < count; ++i) countEntryLine(counts, heads[i]);
            tally = counts;
        }
    }
}

// The size of the regular file of that name in the folder, or -1 when there
// is none: no such name, a folder, or a file that cannot be looked at.
std::int64_t regularFileSize(const DosFolder& folder, std::string_view name) {
    if (name == "." || name == ".." || name.find('/') != std::string_view::npos) return -1;
    std::string path = findDosName(folder, name);
    struct stat info;
    if (path.empty() || fileServices.status(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return info.st_size;
}

// A FILES.BBS listing: a line that starts with neither a blank (a
// continuation) nor "-" (a comment) is a file, named by its first word. The
// listing's folder is read once, at the first file line; a folder that cannot
// be read holds no files.
void tallyFilesBbsLines(TextLineReader& listing, const std::string& folderPath,
                        DirectoryTally& tally) {
    DosFolder folder;
    bool folderRead = false;
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view line = heads[i];
            if (line.empty() || line[0] == ' ' || line[0] == '-') continue;
            if (!folderRead) {
                readDosFolder(folderPath, folder);
                folderRead = true;
            }
            std::int64_t size = regularFileSize(folder, line.substr(0, line.find(' ')));
            tally.fileCount += 1;
            if (size < 0) {
                tally.filesNotFound += 1;
            } else {
                tally.byteTotal += size;
            }
        }
    }
}

}  // namespace

DirectoryTally scanListing(TextLineReader& listing, const DirectoryEntry& entry,
                           ListingStyle style) {
    DirectoryTally tally;
    if (entry.listingPath.empty()) return tally;
    std::string opened = openListing(listing, entry.listingPath);
    switch (style) {
        case ListingStyle::pcboard:
            tallyPcboardLines(listing, tally);
            break;
        case ListingStyle::entries:
            tallyEntryLines(listing, tally);
            break;
        case ListingStyle::filesBbs:
            tallyFilesBbsLines(listing, parentFolder(opened), tally);
            break;
    }
    closeText(listing, FailurePoint::closeListing);
    return tally;
}

std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally) {
    if (tally.filesNotFound == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(tally.filesNotFound) +
           (tally.filesNotFound == 1 ? " listed file not found\n" : " listed files not found\n");
}

}  // namespace zel
