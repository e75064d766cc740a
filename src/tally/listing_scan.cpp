// The front door of the tally: a listing path found once, as none, a file or
// a folder, opened as its style's reader wants it, read by that reader, and
// closed.
#include <sys/stat.h>

#include "tally/folder_area.h"
#include "tally/listing_reader.h"
#include "textio/run_error.h"

namespace zel {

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

const StyleReading& ListingSurvey::reading(ListingStyle of) const {
    switch (of) {
        case ListingStyle::entries:
            return entries;
        case ListingStyle::filesBbs:
            return filesBbs;
        case ListingStyle::folder:
            return folder;
        case ListingStyle::base:
            return base;
        default:
            return pcboard;
    }
}

StyleReading& ListingSurvey::reading(ListingStyle of) {
    return const_cast<StyleReading&>(static_cast<const ListingSurvey&>(*this).reading(of));
}

ListingScanner::ListingScanner(std::size_t blockSize)
    : text(blockSize), cache(std::make_unique<ScanCache>()) {}
ListingScanner::~ListingScanner() = default;

namespace {

const ListingReader& readerOf(ListingStyle style) {
    for (const ListingStyleRow& row : kListingStyles) {
        if (row.style == style) return row.reader;
    }
    return kListingStyles[0].reader;
}

// The style of a listing path that names nothing: auto takes the default.
ListingStyle styleOfNothing(ListingStyle style) {
    return style == ListingStyle::automatic ? ListingStyle::pcboard : style;
}

// Opens the file as written, else found the DOS way; `path` becomes the
// path opened.
void openListingText(TextLineReader& text, std::string& path, const std::string& written) {
    if (openTextIfThere(text, path, FailurePoint::openListing, FailurePoint::readListing, "listing",
                        written)) {
        return;
    }
    DosPathFound found = findDosPath(path);
    if (found.path.empty()) failListingNotFound(written, found.code, found.error);
    openText(text, found.path, FailurePoint::openListing, FailurePoint::readListing, "listing",
             written);
    path = std::move(found.path);
}

// Whether the path names a folder, as written or as a DOS-made path.
bool namesFolder(const std::string& path) {
    struct stat info;
    if (fileServices.status(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    std::string found = findDosPath(path).path;
    return !found.empty() && fileServices.status(found.c_str(), &info) == 0 &&
           S_ISDIR(info.st_mode);
}

ListingPlace placeFolder(ListingPlace place, bool lookForDosPath) {
    place.folder = openFolderArea(place.path, place.written, lookForDosPath);
    place.kind = PathKind::folder;
    return place;
}

// A file, or a folder: one the system will not open as a file (Windows), or
// one it opens but whose first read fails (POSIX). Asked only then, so that
// a listing costs no status call of its own. A path that names a file and a
// tag in it is a file base's, left for its reader.
ListingPlace placeTextOrFolder(TextLineReader& text, ListingPlace place) {
    try {
        openListingText(text, place.path, place.written);
    } catch (const RunError& failure) {
        if (failure.point != FailurePoint::openListing) throw;
        if (namesFolder(place.path)) return placeFolder(place, true);
        // ENiGMA's "database#tag": a path its reader finds.
        if (!baseSourceOf(place.path, place.written).tagGiven) throw;
        place.kind = PathKind::named;
        return place;
    }
    try {
        atEnd(text);  // the first read
    } catch (const RunError& failure) {
        if (failure.point != FailurePoint::readListing || !readsFolder(text)) throw;
        closeText(text, FailurePoint::closeListing);
        return placeFolder(place, false);
    }
    place.kind = PathKind::file;
    return place;
}

}  // namespace

DirectoryEntry writtenEntry(std::string_view path, std::string_view description) {
    DirectoryEntry entry;
    setWrittenEntry(entry, path, description);
    return entry;
}

void setWrittenEntry(DirectoryEntry& entry, std::string_view path, std::string_view description) {
    entry.listingPath.assign(path);
    entry.description.assign(description);
    // The configuration's bytes are code page 437; the system may name files otherwise.
    setSystemPathFromCodePage437(entry.listingPath, entry.systemPath);
    entry.fitToScreen = false;
    entry.sizesFolder.clear();
    entry.areaList = "";
}

ListingPlace placeListing(ListingScanner& scanner, const DirectoryEntry& entry, PathWanted wanted) {
    ListingPlace place;
    if (entry.listingPath.empty()) return place;
    place.written = entry.listingPath;
    place.path = entry.systemPath;
    place.sizesFolder = entry.sizesFolder;
    switch (wanted) {
        case PathWanted::folder:
            return placeFolder(place, true);
        case PathWanted::textOrFolder:
            return placeTextOrFolder(scanner.text, place);
        case PathWanted::named:
            place.kind = PathKind::named;
            return place;
        case PathWanted::text:
            break;
    }
    openListingText(scanner.text, place.path, place.written);
    place.kind = PathKind::file;
    return place;
}

void reopenListing(ListingScanner& scanner, const ListingPlace& place) {
    closeText(scanner.text, FailurePoint::closeListing);
    openText(scanner.text, place.path, FailurePoint::openListing, FailurePoint::readListing,
             "listing", place.written);
}

DirectoryTally scanListing(ListingScanner& scanner, const DirectoryEntry& entry,
                           ListingStyle style) {
    const ListingReader& reader = readerOf(style);
    ListingPlace place = placeListing(scanner, entry, reader.wants);
    switch (place.kind) {
        case PathKind::none: {
            DirectoryTally nothing;
            nothing.style = styleOfNothing(style);
            return nothing;
        }
        case PathKind::folder:
            return kFolderReader.count(scanner, place);
        case PathKind::named:
            return reader.count(scanner, place);
        case PathKind::file:
            break;
    }
    DirectoryTally tally = reader.count(scanner, place);
    closeText(scanner.text, FailurePoint::closeListing);
    return tally;
}

ListingSurvey surveyListing(ListingScanner& scanner, const DirectoryEntry& entry,
                            ListingStyle style) {
    const ListingReader& reader = readerOf(style);
    ListingSurvey survey;
    survey.style = styleOfNothing(style);
    try {
        ListingPlace place = placeListing(scanner, entry, reader.wants);
        if (place.kind == PathKind::none) {
            for (ListingStyle of : {ListingStyle::pcboard, ListingStyle::entries,
                                    ListingStyle::filesBbs, ListingStyle::folder}) {
                survey.reading(of).tally.style = survey.style;
            }
            return survey;
        }
        survey.style = style;
        (place.kind == PathKind::folder ? kFolderReader : reader).survey(scanner, place, survey);
        if (place.kind == PathKind::file) closeText(scanner.text, FailurePoint::closeListing);
    } catch (const RunError&) {
        giveUpText(scanner.text);  // the check goes on to the next listing
        throw;
    }
    survey.named = true;
    return survey;
}

}  // namespace zel
