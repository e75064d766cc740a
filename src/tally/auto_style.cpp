// A listing read once in all three styles, and the style that explains it.
// Sysops keep PCBoard, RBBS and Spitfire listings, FILES.BBS lists beside
// their files and FILES.BBS lists kept apart from them side by side in one
// configuration: auto reads each by the style its lines fit.
#include <iterator>

#include "tally/listing_survey.h"

namespace zel {

namespace {

constexpr std::size_t kSizeColumn = 14;
constexpr std::size_t kSizeWidth = 8;

void sample(LineSamples& samples, bool keep, std::int64_t lineNumber, std::string_view text) {
    samples.count += 1;
    if (keep && samples.first.size() < LineSamples::kKept) {
        samples.first.emplace_back(lineNumber, std::string(text));
    }
}

// The names a FILES.BBS reading lists, kept until the choice knows whether
// they are to be looked up: one text holds them all.
struct ListedNames {
    std::string text;
    struct Name {
        std::int64_t lineNumber;
        std::size_t at, size;
    };
    std::vector<Name> names;
};

struct Survey {
    ListingSurvey result;
    ListedNames listed;
    std::int64_t pcboardFilesBeforeFirstEntry = -1;  // -1 until an entry is seen
    bool keepSamples = false;
};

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
        std::int64_t size = parseSize(columns(line, kSizeColumn, kSizeWidth));
        pcboard.tally.fileCount += 1;
        pcboard.tally.byteTotal += size;
        if (size == 0) sample(pcboard.sizeNotRead, keep, number, line);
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
        survey.listed.names.push_back({number, survey.listed.text.size(), name.size()});
        survey.listed.text.append(name);
    } else {
        countKind(filesBbs, line.empty() ? LineKind::empty
                            : line[0] == '-' ? LineKind::comment
                                             : LineKind::continuation);
    }
}

// The FILES.BBS reading, its names looked up in the folder; once.
void lookUpNames(Survey& survey, const std::string& folderPath, FolderCache& folders) {
    StyleChoice& choice = survey.result.choice;
    if (choice.namesFound >= 0) return;
    StyleReading& filesBbs = survey.result.readings[2];
    choice.namesFound = 0;
    if (survey.listed.names.empty()) return;
    const DosFolder& folder = cachedFolder(folders, folderPath);
    for (const ListedNames::Name& listed : survey.listed.names) {
        std::string_view name(survey.listed.text.data() + listed.at, listed.size);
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
                            const std::string& folderPath, FolderCache& folders,
                            bool keepSamples) {
    Survey survey;
    survey.keepSamples = keepSamples;
    std::string_view heads[256];
    while (std::size_t count = readLineHeads(listing, heads, std::size(heads), kShortTextMax)) {
        for (std::size_t i = 0; i < count; ++i) surveyLine(survey, heads[i]);
    }
    ListingSurvey& result = survey.result;
    StyleChoice& choice = result.choice;
    choice.entries = result.readings[1].tally.fileCount;
    choice.namesListed = static_cast<std::int64_t>(survey.listed.names.size());
    choice.pcboardFiles = result.readings[0].tally.fileCount;
    choice.pcboardSized = choice.pcboardFiles - result.readings[0].sizeNotRead.count;
    if (survey.pcboardFilesBeforeFirstEntry >= 0) {
        choice.filesFromFirstEntry = choice.pcboardFiles - survey.pcboardFilesBeforeFirstEntry;
    }
    result.style = style;
    if (style == ListingStyle::automatic) {
        int step = chooseListingStyle(choice, [&] {
            lookUpNames(survey, folderPath, folders);
            return choice.namesFound;
        });
        result.style = styleOfStep(step);
        result.readings[2].tally.sizesMissing = step == 4;
    }
    if (result.style == ListingStyle::filesBbs) lookUpNames(survey, folderPath, folders);
    for (StyleReading& reading : result.readings) reading.tally.style = result.style;
    return result;
}

DirectoryTally tallyByChosenStyle(TextLineReader& listing, const std::string& folderPath,
                                  FolderCache& folders) {
    return surveyListing(listing, ListingStyle::automatic, folderPath, folders, false).chosen().tally;
}

}  // namespace zel
