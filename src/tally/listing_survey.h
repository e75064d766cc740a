// A listing read in the three text styles at once, line by line: what
// --listing=auto chooses a style by, and what the check shows of each line
// that was not counted as a sysop might expect. The text readers survey
// through it with one style wanted, auto with all three.
#pragma once

#include <cstdint>
#include <string>

#include "tally/listing_reader.h"
#include "tally/tally.h"

namespace zel {

// A survey under way.
struct Survey {
    ListingSurvey result;  // its style: the one asked for until it is settled
    ScanCache& cache;      // the names a FILES.BBS reading lists are kept here
    bool wantsPcboard = false, wantsEntries = false, wantsFilesBbs = false;  // automatic: all
    bool keepSamples = false;
    bool batchFigures = false;  // auto: past the first entry, figures by the batch scan
    bool takeBatches = false;   // and from the second batch of a regular file, batches whole
    std::int64_t pcboardFilesBeforeFirstEntry = -1;  // -1 until an entry is seen
    std::int64_t namesSkipped = 0;    // names of batches taken whole, not kept: at most this many
    std::int64_t entriesSkipped = 0;  // the entries of those batches
    std::string listing{};  // the listing as written, for the failure of its folder
};

// A survey of `style`: for automatic all three styles, with the figures of
// the batch scan past the first entry.
Survey startSurvey(ScanCache& cache, ListingStyle style, bool keepSamples);

// Reads the lines and settles the style; false when auto, having taken
// batches whole, needs the names it did not keep.
bool surveyLines(Survey& survey, TextLineReader& listing, const std::string& folderPath);

// The FILES.BBS reading's names looked up in the folder, once: the
// files-bbs tally, its findings, and the names found.
void lookUpNames(Survey& survey, const std::string& folderPath);

// The figures auto chooses by as the survey has them so far, counting
// `moreNamesSkipped` names of a batch about to be taken whole.
StyleChoice choiceSoFar(const Survey& survey, std::int64_t moreNamesSkipped);

// At least one entry, and entries on at least half of the lines pcboard
// counts as files from the first entry on.
inline bool entriesDense(const StyleChoice& choice) {
    return choice.entries > 0 && choice.entries * 2 >= choice.filesFromFirstEntry;
}

// auto's step for a surveyed listing, by chooseListingStyle; none when the
// names of batches taken whole are needed to tell.
AutoStep chooseAutoStyle(Survey& survey, const std::string& folderPath);

// The first of these that holds: entries, when there is an entry, at least
// as many entries as names found in the folder, and entries on at least half
// of the lines pcboard counts as files from the first entry on; files-bbs,
// when a listed name is found in the folder; pcboard, when at least half of
// its files have a size other than 0; files-bbs without sizes. `lookUp`
// gives the names found, and is called only when the choice needs it.
template <typename LookUp>
AutoStep chooseListingStyle(StyleChoice& choice, LookUp lookUp) {
    if (entriesDense(choice) &&
        (choice.entries >= choice.namesListed || choice.entries >= lookUp())) {
        return choice.step = AutoStep::entries;
    }
    if (choice.namesListed > 0 && lookUp() > 0) return choice.step = AutoStep::filesBbsFound;
    if (choice.pcboardSized * 2 >= choice.pcboardFiles) return choice.step = AutoStep::pcboard;
    return choice.step = AutoStep::filesBbsUnsized;
}

// The style of a step of chooseListingStyle.
ListingStyle styleOfStep(AutoStep step);

// A text reader's survey: the file of the place read in the reader's own
// style, with its findings.
void surveyText(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey);

}  // namespace zel
