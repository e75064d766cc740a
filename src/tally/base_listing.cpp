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

// The base the place names: as written; else its file found the DOS way,
// the database before a "#" where the whole path is no file. Not found is
// the listing's run error.
BaseSource findBase(ListingScanner& scanner, const ListingPlace& place) {
    BaseSource source = baseSourceOf(place.path, place.written);
    source.cache = &scanner.cache->bases;
    struct stat info;
    if (fileServices.status(source.path.c_str(), &info) == 0) return source;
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
    return tallyOfBase(readFileBase(findBase(scanner, place)));
}

void surveyBase(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    survey.baseRead = readFileBase(findBase(scanner, place));
    survey.base.tally = tallyOfBase(survey.baseRead);
    survey.style = ListingStyle::base;
}

}  // namespace

const ListingReader kBaseReader = {PathWanted::named, countBase, surveyBase};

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
