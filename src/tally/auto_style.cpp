// A listing read once in all three styles, and the style that explains it.
// Sysops keep PCBoard, RBBS and Spitfire listings, FILES.BBS lists beside
// their files and FILES.BBS lists kept apart from them side by side in one
// configuration: auto reads each by the style its lines fit.
#include <iterator>

#include "textio/file_services.h"

#include "tally/listing_survey.h"

namespace zel {

namespace {

void sample(LineSamples& samples, bool keep, std::int64_t lineNumber, std::string_view text) {
    samples.count += 1;
    if (keep && samples.first.size() < LineSamples::kKept) {
        samples.first.emplace_back(lineNumber, std::string(text));
    }
}

// A survey under way. The names a FILES.BBS reading lists are kept, in the
// cache's memory, until the choice knows whether they are to be looked up.
struct Survey {
    ListingSurvey result;
    ScanCache& cache;
    std::int64_t pcboardFilesBeforeFirstEntry = -1;  // -1 until an entry is seen
    bool keepSamples = false;
};

void listName(Survey& survey, std::int64_t lineNumber, std::string_view name) {
    survey.cache.listed.push_back({lineNumber, survey.cache.names.size(), name.size()});
    survey.cache.names.append(name);
}

void countKind(StyleReading& reading, LineKind kind) {
    reading.lineKinds[static_cast<std::size_t>(kind)] += 1;
}

LineKind unCountedKind(std::string_view line) {
    if (line.empty()) return LineKind::empty;
    return isBlank(line[0]) ? LineKind::continuation : LineKind::notEntry;
}

void surveyLine(Survey& survey, std::string_view line) {
    std::int64_t number = ++survey.result.lines;
    bool keep = survey.keepSamples;
    StyleReading& pcboard = survey.result.readings[0];
    StyleReading& entries = survey.result.readings[1];
    StyleReading& filesBbs = survey.result.readings[2];

    // pcboard: every line not empty and not starting with a blank is a file.
    if (line.empty()) {
        countKind(pcboard, LineKind::empty);
    } else if (line[0] == ' ') {
        countKind(pcboard, LineKind::continuation);
    } else {
        countKind(pcboard, LineKind::counted);
        std::int64_t before = pcboard.tally.byteTotal;
        tallyLine(pcboard.tally, line);
        if (pcboard.tally.byteTotal == before) sample(pcboard.sizeNotRead, keep, number, line);
    }

    std::int64_t size = 0;
    if (readEntryLine(line, size)) {
        if (survey.pcboardFilesBeforeFirstEntry < 0) {
            survey.pcboardFilesBeforeFirstEntry = pcboard.tally.fileCount - (line[0] != ' ');
        }
        countKind(entries, LineKind::counted);
        entries.tally.fileCount += 1;
        entries.tally.byteTotal += size;
        if (size == 0) sample(entries.sizeNotRead, keep, number, line);
    } else {
        LineKind kind = unCountedKind(line);
        countKind(entries, kind);
        if (kind == LineKind::notEntry) sample(entries.notCounted, keep, number, line);
    }

    std::string_view name = filesBbsName(line);
    if (!name.empty()) {
        countKind(filesBbs, LineKind::counted);
        listName(survey, number, name);
    } else {
        countKind(filesBbs, line.empty() ? LineKind::empty
                            : line[0] == '-' ? LineKind::comment
                                             : LineKind::continuation);
    }
}

// A batch of lines for auto alone, where no line's findings are kept: the
// entries and the pcboard figures by their own batch scans, four lines at a
// time, and line by line only the names and whether a size is there. Until
// the first entry, line by line, to know where it is.
void surveyBatch(Survey& survey, const std::string_view* lines, std::size_t count) {
    if (survey.keepSamples || survey.pcboardFilesBeforeFirstEntry < 0) {
        for (std::size_t i = 0; i < count; ++i) surveyLine(survey, lines[i]);
        return;
    }
    ListingSurvey& result = survey.result;
    tallyEntryHeads(result.readings[1].tally, lines, count);
    DirectoryTally pcboard = result.readings[0].tally;
    std::int64_t unsized = 0;
    for (std::size_t i = 0; i < count; ++i) {
        DirectoryTally line;
        tallyLine(line, lines[i]);
        pcboard.fileCount += line.fileCount;
        pcboard.byteTotal += line.byteTotal;
        unsized += line.fileCount & (line.byteTotal == 0);
        std::string_view name = filesBbsName(lines[i]);
        if (!name.empty()) listName(survey, result.lines + 1 + static_cast<std::int64_t>(i), name);
    }
    result.readings[0].tally = pcboard;
    result.readings[0].sizeNotRead.count += unsized;
    result.lines += static_cast<std::int64_t>(count);
}

// The FILES.BBS reading, its names looked up in the folder; once.
void lookUpNames(Survey& survey, const std::string& folderPath) {
    StyleChoice& choice = survey.result.choice;
    if (choice.namesFound >= 0) return;
    StyleReading& filesBbs = survey.result.readings[2];
    choice.namesFound = 0;
    if (survey.cache.listed.empty()) return;
    const DosFolder& folder = cachedFolder(survey.cache, folderPath);
    for (const ListedName& listed : survey.cache.listed) {
        std::string_view name(survey.cache.names.data() + listed.at, listed.size);
        std::int64_t size = regularFileSize(folder, name);
        filesBbs.tally.fileCount += 1;
        if (size < 0) {
            filesBbs.tally.filesNotFound += 1;
            sample(filesBbs.notFound, survey.keepSamples, listed.lineNumber, name);
        } else {
            filesBbs.tally.byteTotal += size;
            choice.namesFound += 1;
        }
    }
}

}  // namespace

ListingStyle styleOfStep(int step) {
    switch (step) {
        case 1:
            return ListingStyle::entries;
        case 3:
            return ListingStyle::pcboard;
        default:
            return ListingStyle::filesBbs;
    }
}

ListingSurvey surveyListing(TextLineReader& listing, ListingStyle style,
                            const std::string& folderPath, ScanCache& cache, bool keepSamples) {
    Survey survey{ListingSurvey{}, cache};
    survey.keepSamples = keepSamples;
    cache.names.clear();
    cache.listed.clear();
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        surveyBatch(survey, heads, count);
    }
    ListingSurvey& result = survey.result;
    StyleChoice& choice = result.choice;
    choice.entries = result.readings[1].tally.fileCount;
    choice.namesListed = static_cast<std::int64_t>(cache.listed.size());
    choice.pcboardFiles = result.readings[0].tally.fileCount;
    choice.pcboardSized = choice.pcboardFiles - result.readings[0].sizeNotRead.count;
    if (survey.pcboardFilesBeforeFirstEntry >= 0) {
        choice.filesFromFirstEntry = choice.pcboardFiles - survey.pcboardFilesBeforeFirstEntry;
    }
    result.style = style;
    if (style == ListingStyle::automatic) {
        int step = chooseListingStyle(choice, [&] {
            lookUpNames(survey, folderPath);
            return choice.namesFound;
        });
        result.style = styleOfStep(step);
        result.readings[2].tally.sizesMissing = step == 4;
    }
    if (result.style == ListingStyle::filesBbs) lookUpNames(survey, folderPath);
    for (StyleReading& reading : result.readings) reading.tally.style = result.style;
    return result;
}

ListingSurvey surveyListingFile(TextLineReader& listing, const DirectoryEntry& entry,
                                ListingStyle style, ScanCache& folders) {
    if (entry.listingPath.empty()) {  // no lines: auto takes the default, as scanListing does
        ListingSurvey nothing;
        nothing.style = style == ListingStyle::automatic ? ListingStyle::pcboard : style;
        for (StyleReading& reading : nothing.readings) reading.tally.style = nothing.style;
        return nothing;
    }
    std::string opened = openListing(listing, entry.listingPath);
    try {
        ListingSurvey survey = surveyListing(listing, style, parentFolder(opened), folders, true);
        closeText(listing, FailurePoint::closeListing);
        return survey;
    } catch (const RunError&) {
        if (listing.fd >= 0) fileServices.close(listing.fd);  // the check goes on to the next
        listing.fd = -1;
        throw;
    }
}

DirectoryTally tallyByChosenStyle(TextLineReader& listing, const std::string& folderPath,
                                  ScanCache& cache) {
    return surveyListing(listing, ListingStyle::automatic, folderPath, cache, false).chosen().tally;
}

}  // namespace zel
