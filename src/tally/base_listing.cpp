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

// Whether the figures are not known: no kind fits the file (or it is not a
// regular file), or its records stopped reading as their kind's.
bool figuresUnknown(const BaseTally& base) {
    return *base.kind == '\0' ||
           base.findingCounts[static_cast<std::size_t>(BaseFindingKind::notThisKind)] > 0;
}

// Where the sysop said the path is a base (--listing=base, a board's list of
// areas), a file no kind reads counts nothing that is true: the run stops
// at the listing-read point with DOS's "invalid data" (13), the earlier
// report kept. The reason is the base's first finding that says so.
const BaseTally& saidToBeBase(const BaseTally& base, const std::string& written) {
    if (!figuresUnknown(base)) return base;
    std::string why = "no file base the tool knows";
    for (const BaseFinding& finding : base.findings) {
        if (finding.kind == BaseFindingKind::unknownBinary ||
            finding.kind == BaseFindingKind::twoKinds ||
            finding.kind == BaseFindingKind::notThisKind) {
            why = (finding.record > 0 ? "record " + std::to_string(finding.record) + ": " : "") +
                  finding.text;
            break;
        }
    }
    constexpr std::string_view kNothing = "; nothing counted";
    if (why.size() > kNothing.size() && why.compare(why.size() - kNothing.size(), kNothing.size(), kNothing) == 0)
        why.resize(why.size() - kNothing.size());
    throw RunError{kDosInvalidData, FailurePoint::readListing,
                   "cannot read listing '" + written + "': " + why};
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

// Auto found the listing binary: where it is open as text and no regular
// file (a FIFO, a device), it is no base, and is not opened again (a FIFO's
// writer is gone by then): what its first block showed is all that is read.
BaseTally readFoundBase(ListingScanner& scanner, const ListingPlace& place, bool forCheck) {
    if (place.kind != PathKind::file || readsRegularFile(scanner.text))
        return readPlacedBase(scanner, place, forCheck);
    BaseTally base;
    base.findingCounts[static_cast<std::size_t>(BaseFindingKind::unknownBinary)] = 1;
    base.findings.push_back({BaseFindingKind::unknownBinary, 0,
                             "binary, and no regular file: a file base is one; nothing counted"});
    return base;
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
    return tallyOfBase(saidToBeBase(readPlacedBase(scanner, place, false), place.written));
}

void surveyBase(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    survey.baseRead = readPlacedBase(scanner, place, true);
    saidToBeBase(survey.baseRead, place.written);
    survey.base.tally = tallyOfBase(survey.baseRead);
    survey.style = ListingStyle::base;
}

DirectoryTally countFoundBase(ListingScanner& scanner, ListingPlace& place) {
    return tallyOfBase(readFoundBase(scanner, place, false));
}

void surveyFoundBase(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    survey.baseRead = readFoundBase(scanner, place, true);
    survey.base.tally = tallyOfBase(survey.baseRead);
    survey.style = ListingStyle::base;
}

}  // namespace

const ListingReader kBaseReader = {PathWanted::named, countBase, surveyBase};
const ListingReader kFoundBaseReader = {PathWanted::textOrFolder, countFoundBase, surveyFoundBase};

bool scanBaseWhereWritten(ListingScanner& scanner, const DirectoryEntry& entry,
                          DirectoryTally& tally) {
    ListingPlace place = placeListing(scanner, entry, PathWanted::named);
    BaseTally base;
    if (!readBaseWhereWritten(sourceOfPlace(scanner, place, false), base)) return false;
    tally = tallyOfBase(saidToBeBase(base, place.written));
    return true;
}

bool readsAsFileBase(ListingScanner& scanner, const ListingPlace& place) {
    std::string_view first = bytesAhead(scanner.text);
    if (std::memchr(first.data(), 0, first.size())) return true;
    if (!first.empty()) return false;
    // Nothing before a Ctrl-Z, or nothing at all: where the file holds more,
    // its first block tells; an empty one is a base where the file a base
    // keeps beside it is there (an empty .sid with its .shd).
    struct stat info;
    if (fileServices.status(place.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    if (info.st_size == 0) return markedBesideWhenEmpty(place.path);
    return looksBinary(place.path, place.written);
}

}  // namespace zel
