// The base reader: the listing path names an area's own file base, read in
// place by its kind as its content shows it (file_base.h). The path is found
// as written, else the DOS way; "database#tag" names an ENiGMA area. Under
// auto, a listing whose first block is binary is read the same way.
#include <sys/stat.h>

#include <cstring>

#include "tally/listing_reader.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// The base the place names, found the DOS way where it is not as written:
// the file, or the database before a "#" where the whole path is no file.
// Not found is the listing's run error.
BaseSource findDosBase(BaseSource source, const ListingPlace& place) {
    DosPathFound found = findDosPath(source.path);
    std::size_t hash = source.path.rfind('#');
    if (found.path.empty() && hash != std::string::npos) {
        DosPathFound database = findDosPath(source.path.substr(0, hash));
        if (!database.path.empty()) {
            source.tag = source.path.substr(hash + 1);
            source.tagGiven = true;
            found = database;
        }
    }
    if (found.path.empty()) failListingNotFound(place.written, found.code, found.error);
    source.path = found.path;
    return source;
}

BaseSource sourceOfPlace(ListingScanner& scanner, const ListingPlace& place, bool forCheck) {
    BaseSource source = baseSourceOf(place.path, place.written);
    source.cache = &scanner.cache->bases;
    source.forCheck = forCheck;
    return source;
}

// Reads the base at the source's path as written into `base`; false where
// no file is there. One there but not to be opened or read fails the run.
bool readBaseWhereWritten(const BaseSource& source, BaseTally& base) {
    try {
        base = readFileBase(source);
        return true;
    } catch (const RunError& failure) {
        struct stat info;
        if (failure.point != FailurePoint::openListing ||
            fileServices.status(source.path.c_str(), &info) == 0)
            throw;
    }
    return false;
}

// Reads the base the place names, opened as written first: the open tells
// whether it is there, so that a base costs no status call of its own. Only
// where that open fails is it looked for the DOS way.
BaseTally readPlacedBase(ListingScanner& scanner, const ListingPlace& place, bool forCheck) {
    BaseSource source = sourceOfPlace(scanner, place, forCheck);
    BaseTally base;
    if (readBaseWhereWritten(source, base)) return base;
    return readFileBase(findDosBase(source, place));
}

DirectoryTally tallyOfBase(const BaseTally& base) {
    DirectoryTally tally;
    tally.fileCount = base.counted;
    tally.byteTotal = base.bytes;
    tally.bytesSaturated = base.bytesSaturated;
    tally.style = ListingStyle::base;
    tally.base = base.kind;
    tally.baseKeepsNoSizes = !base.sizesKnown;
    return tally;
}

DirectoryTally countBase(ListingScanner& scanner, ListingPlace& place) {
    return tallyOfBase(readPlacedBase(scanner, place, false));
}

void surveyBase(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    survey.baseRead = readPlacedBase(scanner, place, true);
    survey.base.tally = tallyOfBase(survey.baseRead);
    survey.style = ListingStyle::base;
}

}  // namespace

const ListingReader kBaseReader = {PathWanted::named, countBase, surveyBase};

bool scanBaseWhereWritten(ListingScanner& scanner, const DirectoryEntry& entry,
                          DirectoryTally& tally) {
    ListingPlace place = placeListing(scanner, entry, PathWanted::named);
    BaseTally base;
    if (!readBaseWhereWritten(sourceOfPlace(scanner, place, false), base)) return false;
    tally = tallyOfBase(base);
    return true;
}

bool readsAsFileBase(ListingScanner& scanner, const ListingPlace& place) {
    std::string_view first = bytesAhead(scanner.text);
    if (std::memchr(first.data(), 0, first.size())) return true;
    if (!first.empty()) return false;
    // Nothing before a Ctrl-Z, or nothing at all: where the file holds more,
    // its first block tells.
    struct stat info;
    return fileServices.status(place.path.c_str(), &info) == 0 && info.st_size > 0 &&
           looksBinary(place.path, place.written);
}

}  // namespace zel
