// The auto reader: each listing by the style that explains it. Sysops keep
// PCBoard, RBBS and Spitfire listings, FILES.BBS lists beside their files and
// FILES.BBS lists kept apart from them side by side in one configuration:
// auto reads each by the style its lines fit, a path that names a folder as
// folder (the scanner opens it so), and a binary file as a file base.
#include <utility>

#include "tally/listing_survey.h"

namespace zel {

ListingStyle styleOfStep(AutoStep step) {
    switch (step) {
        case AutoStep::entries:
            return ListingStyle::entries;
        case AutoStep::pcboard:
            return ListingStyle::pcboard;
        default:
            return ListingStyle::filesBbs;
    }
}

AutoStep chooseAutoStyle(Survey& survey, const std::string& folderPath) {
    StyleChoice& choice = survey.result.choice;
    auto lookUp = [&] {
        lookUpNames(survey, folderPath);
        return choice.namesFound;
    };
    if (survey.namesSkipped == 0) return chooseListingStyle(choice, lookUp);
    // Batches of entries alone were taken whole, their names not kept. Those
    // names can only be found in the folder as often as there are entries
    // among them: where the entries of the other batches are no fewer than
    // the names of those found, the entries outnumber all names found.
    bool dense = entriesDense(choice);
    if (dense && choice.entries >= choice.namesListed) return choice.step = AutoStep::entries;
    // The check shows the names found where the choice looked them up: it
    // reads the listing again instead.
    if (!survey.keepSamples && dense && choice.entries - survey.entriesSkipped >= lookUp()) {
        choice.namesFound = -1;  // of all the names, not known
        return choice.step = AutoStep::entries;
    }
    return AutoStep::none;  // every name is wanted: the listing must be read line by line
}

namespace {

// Surveys the open listing for auto, past its first batch taking batches
// whole where it can. Where those batches hide names the choice needs, the
// listing, a regular file, is read once more with every name kept.
ListingSurvey readByChosenStyle(ListingScanner& scanner, const ListingPlace& place,
                                bool keepSamples) {
    std::string folderPath = listedFilesFolder(place);
    for (bool again = false;; again = true) {
        Survey survey = startSurvey(*scanner.cache, ListingStyle::automatic, keepSamples);
        survey.takeBatches = !again;
        if (surveyLines(survey, scanner.text, folderPath) || again) {
            return std::move(survey.result);
        }
        reopenListing(scanner, place);
    }
}

DirectoryTally countAutomatically(ListingScanner& scanner, ListingPlace& place) {
    if (place.kind == PathKind::named || readsAsFileBase(scanner, place))
        return kFoundBaseReader.count(scanner, place);
    return readByChosenStyle(scanner, place, false).chosen().tally;
}

void surveyAutomatically(ListingScanner& scanner, ListingPlace& place, ListingSurvey& survey) {
    if (place.kind == PathKind::named || readsAsFileBase(scanner, place))
        return kFoundBaseReader.survey(scanner, place, survey);
    survey = readByChosenStyle(scanner, place, true);
}

}  // namespace

const ListingReader kAutoReader = {PathWanted::textOrFolder, countAutomatically,
                                   surveyAutomatically};

}  // namespace zel
