// A listing read once in the styles a survey wants, line by line where the
// check keeps its findings, and where auto reads a long listing, batch by
// batch past the first entry.
#include "tally/listing_survey.h"

#include <algorithm>
#include <iterator>

#include "tally/line_batches.h"
#include "tally/listing_lines.h"

namespace zel {

namespace {

// The line's text is copied only while it is kept.
void sample(LineSamples& samples, bool keep, std::int64_t lineNumber, std::string_view text) {
    samples.count += 1;
    if (keep && samples.first.size() < kSamplesKept) {
        samples.first.emplace_back(lineNumber, std::string(text));
    }
}

void countKinds(StyleReading& reading, LineKind kind, std::int64_t lines) {
    reading.lineKinds[static_cast<std::size_t>(kind)] += lines;
}

void countKind(StyleReading& reading, LineKind kind) { countKinds(reading, kind, 1); }

// The record is filled in place: one built aside and copied in stalls on
// its own stores.
void listName(ScanCache& cache, std::int64_t lineNumber, std::string_view name) {
    ListedName& listed = cache.listed.emplace_back();
    listed.lineNumber = lineNumber;
    listed.at = cache.names.size();
    listed.size = name.size();
    cache.names.append(name);
}

void surveyPcboardLine(StyleReading& pcboard, bool keep, std::int64_t number,
                       std::string_view line) {
    LineKind kind = pcboardLineKind(line);
    countKind(pcboard, kind);
    if (kind != LineKind::counted) return;
    std::int64_t size = pcboardSize(line);
    pcboard.tally.fileCount += 1;
    pcboard.tally.bytesSaturated |= addBytes(pcboard.tally.byteTotal, size);
    if (size == 0) sample(pcboard.sizeNotRead, keep, number, line);
}

// entries: true for an entry.
bool surveyEntryLine(StyleReading& entries, bool keep, std::int64_t number, std::string_view line) {
    std::int64_t size = 0;
    bool isEntry = readEntryLine(line, size);
    LineKind kind = entryLineKind(line, isEntry);
    countKind(entries, kind);
    if (isEntry) {
        entries.tally.fileCount += 1;
        entries.tally.bytesSaturated |= addBytes(entries.tally.byteTotal, size);
        if (size == 0) sample(entries.sizeNotRead, keep, number, line);
    } else if (kind == LineKind::notEntry) {
        sample(entries.notCounted, keep, number, line);
    }
    return isEntry;
}

// files-bbs: the name is kept, to be looked up once the style is settled.
void surveyFilesBbsLine(StyleReading& filesBbs, ScanCache& cache, std::int64_t number,
                        std::string_view line) {
    LineKind kind = filesBbsLineKind(line);
    countKind(filesBbs, kind);
    if (kind == LineKind::counted) listName(cache, number, filesBbsName(line));
}

void surveyLine(Survey& survey, std::string_view line) {
    ListingSurvey& result = survey.result;
    std::int64_t number = ++result.lines;
    bool keep = survey.keepSamples;
    StyleReading& pcboard = result.pcboard;
    if (survey.wantsPcboard) surveyPcboardLine(pcboard, keep, number, line);
    if (survey.wantsEntries && surveyEntryLine(result.entries, keep, number, line) &&
        survey.pcboardFilesBeforeFirstEntry < 0) {
        survey.pcboardFilesBeforeFirstEntry = pcboard.tally.fileCount - (line[0] != ' ');
    }
    if (survey.wantsFilesBbs) surveyFilesBbsLine(result.filesBbs, survey.cache, number, line);
}

// The figures of the batch scan added to the entries and pcboard readings.
void addBatchFigures(ListingSurvey& result, const EntryAndPcboardTally& both) {
    addBatch(result.pcboard.tally, both.pcboard);
    result.pcboard.sizeNotRead.count += both.pcboardUnsized;
    addBatch(result.entries.tally, both.entries);
    result.entries.sizeNotRead.count += both.entriesUnsized;
}

// True when the listing's last batch, taken whole, settles auto's choice on
// entries without a name: its entries are no fewer than all the names listed.
bool lastBatchSettlesEntries(Survey& survey, TextLineReader& listing, std::int64_t batchEntries) {
    StyleChoice figures = choiceSoFar(survey, batchEntries);
    return entriesDense(figures) && figures.entries >= figures.namesListed &&
           noLineFollows(listing);
}

// A batch of auto's run, past the first entry: the entries and pcboard
// figures by the batch scan. A batch whose every pcboard file line is an
// entry is taken whole where batches may be, or where it is the last and
// settles the choice: its names, one for each entry at the most, are not
// kept, for the choice needs them only where the listing is read again (see
// chooseAutoStyle). Any other batch gives its names line by line.
void takeBatch(Survey& survey, TextLineReader& listing, const EntryAndPcboardTally& both,
               const std::string_view* lines, std::size_t count) {
    ListingSurvey& result = survey.result;
    addBatchFigures(result, both);
    std::int64_t entries = both.entries.fileCount;
    if (both.pcboard.fileCount == entries &&
        (survey.takeBatches || lastBatchSettlesEntries(survey, listing, entries))) {
        survey.namesSkipped += entries;
        survey.entriesSkipped += entries;
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view name = filesBbsName(lines[i]);
            if (!name.empty()) {
                listName(survey.cache, result.lines + 1 + static_cast<std::int64_t>(i), name);
            }
        }
    }
    result.lines += static_cast<std::int64_t>(count);
}

// A batch of the check's auto, past the first entry. Where every pcboard
// file line is an entry and every size read is other than 0, no line of it
// is a finding of the entries or the pcboard reading: their figures are the
// batch scan's and their lines not counted are the empty lines and the
// continuation lines. The FILES.BBS reading goes line by line as always, and
// any other batch goes wholly line by line.
void surveyBatchWithSamples(Survey& survey, const EntryAndPcboardTally& both,
                            const std::string_view* lines, std::size_t count) {
    bool noFindings = both.pcboard.fileCount == both.entries.fileCount &&
                      both.entriesUnsized == 0 && both.pcboardUnsized == 0;
    if (!noFindings) {
        for (std::size_t i = 0; i < count; ++i) surveyLine(survey, lines[i]);
        return;
    }
    ListingSurvey& result = survey.result;
    addBatchFigures(result, both);
    std::int64_t empty = 0;
    if (survey.takeBatches) {
        // The names are counted, not kept: where the choice needs them, the
        // listing is read again (see chooseAutoStyle).
        StyleReading& filesBbs = result.filesBbs;
        for (std::size_t i = 0; i < count; ++i) {
            std::string_view line = lines[i];
            empty += line.empty();
            LineKind kind = filesBbsLineKind(line);
            countKind(filesBbs, kind);
            survey.namesSkipped += kind == LineKind::counted;
        }
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            empty += lines[i].empty();
            surveyFilesBbsLine(result.filesBbs, survey.cache,
                               result.lines + 1 + static_cast<std::int64_t>(i), lines[i]);
        }
    }
    std::int64_t files = both.entries.fileCount;
    std::int64_t continuation = static_cast<std::int64_t>(count) - files - empty;
    for (StyleReading* reading : {&result.pcboard, &result.entries}) {
        countKinds(*reading, LineKind::counted, files);
        countKinds(*reading, LineKind::empty, empty);
        countKinds(*reading, LineKind::continuation, continuation);
    }
    result.lines += static_cast<std::int64_t>(count);
}

// A batch of lines: line by line up to the first entry, and for auto the
// rest of it by the batch scan that reads the entries and the pcboard
// figures together, four lines at a time.
void surveyBatch(Survey& survey, TextLineReader& listing, const std::string_view* lines,
                 std::size_t count) {
    std::size_t i = 0;
    while (i < count && (!survey.batchFigures || survey.pcboardFilesBeforeFirstEntry < 0)) {
        surveyLine(survey, lines[i++]);
    }
    lines += i;
    count -= i;
    if (count == 0) return;
    EntryAndPcboardTally both;
    tallyEntryAndPcboardHeads(both, lines, count);
    if (survey.keepSamples) {
        surveyBatchWithSamples(survey, both, lines, count);
    } else {
        takeBatch(survey, listing, both, lines, count);
    }
}

}  // namespace

StyleChoice choiceSoFar(const Survey& survey, std::int64_t moreNamesSkipped) {
    const ListingSurvey& result = survey.result;
    StyleChoice choice = result.choice;
    choice.entries = result.entries.tally.fileCount;
    choice.namesListed = static_cast<std::int64_t>(survey.cache.listed.size()) +
                         survey.namesSkipped + moreNamesSkipped;
    choice.pcboardFiles = result.pcboard.tally.fileCount;
    choice.pcboardSized = choice.pcboardFiles - result.pcboard.sizeNotRead.count;
    if (survey.pcboardFilesBeforeFirstEntry >= 0) {
        choice.filesFromFirstEntry = choice.pcboardFiles - survey.pcboardFilesBeforeFirstEntry;
    }
    return choice;
}

void lookUpNames(Survey& survey, const std::string& folderPath) {
    StyleChoice& choice = survey.result.choice;
    if (choice.namesFound >= 0) return;
    StyleReading& filesBbs = survey.result.filesBbs;
    choice.namesFound = 0;
    if (survey.cache.listed.empty()) return;
    const DosFolder& folder = cachedFolder(survey.cache, folderPath, survey.listing);
    // Some at a time, so that their look-ups overlap.
    constexpr std::size_t kSome = kBatchLines;
    std::string_view names[kSome];
    std::int64_t sizes[kSome];
    const std::vector<ListedName>& listed = survey.cache.listed;
    for (std::size_t start = 0; start < listed.size(); start += kSome) {
        std::size_t some = std::min(kSome, listed.size() - start);
        for (std::size_t i = 0; i < some; ++i) {
            names[i] = {survey.cache.names.data() + listed[start + i].at, listed[start + i].size};
        }
        regularFileSizes(folder, names, some, sizes);
        for (std::size_t i = 0; i < some; ++i) {
            filesBbs.tally.fileCount += 1;
            if (sizes[i] < 0) {
                filesBbs.tally.filesNotFound += 1;
                sample(filesBbs.notFound, survey.keepSamples, listed[start + i].lineNumber,
                       names[i]);
            } else {
                filesBbs.tally.bytesSaturated |= addBytes(filesBbs.tally.byteTotal, sizes[i]);
                choice.namesFound += 1;
            }
        }
    }
}

bool surveyLines(Survey& survey, TextLineReader& listing, const std::string& folderPath) {
    ScanCache& cache = survey.cache;
    survey.listing = listing.path;
    cache.names.clear();
    cache.listed.clear();
    // A listing's first batch keeps its names unless it is the last and
    // settles the choice: most listings are no longer, and are not worth a
    // look at whether they could be read again.
    bool mayTakeWhole = survey.takeBatches;
    survey.takeBatches = false;
    LineHeads heads;
    for (bool first = true;; first = false) {
        std::size_t count = readLineHeads(listing, heads.at, kBatchLines, kShortTextMax);
        if (count == 0) break;
        if (!first && mayTakeWhole) {
            survey.takeBatches = readsRegularFile(listing);
            mayTakeWhole = false;
        }
        surveyBatch(survey, listing, heads.at, count);
    }
    ListingSurvey& result = survey.result;
    result.choice = choiceSoFar(survey, 0);
    if (result.style == ListingStyle::automatic) {
        AutoStep step = chooseAutoStyle(survey, folderPath);
        if (step == AutoStep::none) return false;
        result.style = styleOfStep(step);
        result.filesBbs.tally.sizesMissing = step == AutoStep::filesBbsUnsized;
    }
    if (result.style == ListingStyle::filesBbs) lookUpNames(survey, folderPath);
    for (StyleReading* reading : {&result.pcboard, &result.entries, &result.filesBbs}) {
        reading->tally.style = result.style;
    }
    return true;
}

Survey startSurvey(ScanCache& cache, ListingStyle style, bool keepSamples) {
    Survey survey{ListingSurvey{}, cache};
    survey.keepSamples = keepSamples;
    survey.result.style = style;
    bool automatic = style == ListingStyle::automatic;
    survey.batchFigures = automatic;
    survey.wantsPcboard = automatic || style == ListingStyle::pcboard;
    survey.wantsEntries = automatic || style == ListingStyle::entries;
    survey.wantsFilesBbs = automatic || style == ListingStyle::filesBbs;
    return survey;
}

void surveyText(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    Survey reading = startSurvey(*scanner.cache, survey.style, true);
    surveyLines(reading, scanner.text, listedFilesFolder(place));
    survey = std::move(reading.result);
}

}  // namespace zel
