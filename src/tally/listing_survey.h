// A listing read in every style at once, line by line: what --listing=auto
// chooses a style by, and what the check shows of each line that was not
// counted as a sysop might expect.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tally/listing_lines.h"
#include "tally/tally.h"

namespace zel {

// What a style made of one line.
enum class LineKind { counted, continuation, comment, empty, notEntry };
constexpr std::size_t kLineKinds = 5;

// The lines of one kind of finding: how many, and the first few with their
// line number and text (a file's name, for a file not found).
struct LineSamples {
    static constexpr std::size_t kKept = 20;
    std::int64_t count = 0;
    std::vector<std::pair<std::int64_t, std::string>> first;
};

// One style's reading of a whole listing.
struct StyleReading {
    DirectoryTally tally;
    std::array<std::int64_t, kLineKinds> lineKinds{};  // lines of each kind
    LineSamples notCounted;   // lines that start in column 1 and count nothing
    LineSamples sizeNotRead;  // lines counted whose size is 0 or unreadable
    LineSamples notFound;     // files-bbs: listed files not in the folder
};

// The figures auto chooses by, and the step of its choice (1 to 4):
// 1 entries, 2 files-bbs with files found, 3 pcboard, 4 files-bbs without sizes.
struct StyleChoice {
    int step = 0;
    std::int64_t entries = 0;              // lines read as entries
    std::int64_t namesListed = 0;          // names a FILES.BBS reading finds
    std::int64_t namesFound = -1;          // of them, files in the folder; -1 when not looked up
    std::int64_t filesFromFirstEntry = 0;  // pcboard's files from the first entry on
    std::int64_t pcboardFiles = 0;
    std::int64_t pcboardSized = 0;  // of them, those with a size other than 0
};

struct ListingSurvey {
    std::int64_t lines = 0;
    std::array<StyleReading, 3> readings;  // pcboard, entries, files-bbs
    StyleChoice choice;
    ListingStyle style = ListingStyle::pcboard;  // the style the listing is read by
    const StyleReading& chosen() const { return readings[static_cast<std::size_t>(style)]; }
};

// Reads the open listing to its end in `style` (for automatic in all three)
// and settles the style it is read by: `style` itself, or for automatic the
// one chooseListingStyle gives. The names a FILES.BBS reading lists are
// looked up in `folderPath` only where the choice or the reading needs them.
// With `keepSamples` the findings of each line are kept for the check.
ListingSurvey surveyListing(TextLineReader& listing, ListingStyle style,
                            const std::string& folderPath, ScanCache& cache, bool keepSamples);

// A survey under way.
struct Survey {
    ListingSurvey result;          // its style: the one asked for until it is settled
    ScanCache& cache;              // the names a FILES.BBS reading lists are kept here
    std::array<bool, 3> wanted{};  // the styles read: all three for automatic
    bool keepSamples = false;
    bool batchFigures = false;  // auto: past the first entry, figures by the batch scan
    bool takeBatches = false;   // and from the second batch of a regular file, batches whole
    std::int64_t pcboardFilesBeforeFirstEntry = -1;  // -1 until an entry is seen
    std::int64_t namesSkipped = 0;    // names of batches taken whole, not kept: at most this many
    std::int64_t entriesSkipped = 0;  // the entries of those batches
};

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

// auto's step for a surveyed listing, by chooseListingStyle; 0 when the
// names of batches taken whole are needed to tell.
int chooseAutoStyle(Survey& survey, const std::string& folderPath);

// The first of these that holds: 1 entries, when there is an entry, at least
// as many entries as names found in the folder, and entries on at least half
// of the lines pcboard counts as files from the first entry on; 2 files-bbs,
// when a listed name is found in the folder; 3 pcboard, when at least half of
// its files have a size other than 0; 4 files-bbs. `lookUp` gives the names
// found, and is called only when the choice needs it.
template <typename LookUp>
int chooseListingStyle(StyleChoice& choice, LookUp lookUp) {
    if (entriesDense(choice) &&
        (choice.entries >= choice.namesListed || choice.entries >= lookUp())) {
        return choice.step = 1;
    }
    if (choice.namesListed > 0 && lookUp() > 0) return choice.step = 2;
    if (choice.pcboardSized * 2 >= choice.pcboardFiles) return choice.step = 3;
    return choice.step = 4;
}

// The style of a step of chooseListingStyle.
ListingStyle styleOfStep(int step);

// Opens the entry's listing as scanListing does, surveys it with its samples
// kept, and closes it. A failure is a RunError, with the listing closed. An
// empty listing path names no file: a survey of no lines.
ListingSurvey surveyListingFile(TextLineReader& listing, const DirectoryEntry& entry,
                                ListingStyle style, ScanCache& cache);

// Reads the open listing, the file at `opened`, by the style that explains
// it (auto): once, or where batches taken whole turn out to hide names the
// choice needs, once more line by line.
DirectoryTally tallyByChosenStyle(TextLineReader& listing, const std::string& opened,
                                  ScanCache& cache);

}  // namespace zel
