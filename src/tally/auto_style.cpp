// The style that explains a listing. Sysops keep PCBoard, RBBS and Spitfire
// listings, FILES.BBS lists beside their files and FILES.BBS lists kept
// apart from them side by side in one configuration: auto reads each by the
// style its lines fit.
#include "tally/listing_survey.h"

namespace zel {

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

int chooseAutoStyle(Survey& survey, const std::string& folderPath) {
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
    if (dense && choice.entries >= choice.namesListed) return choice.step = 1;
    // The check shows the names found where the choice looked them up: it
    // reads the listing again instead.
    if (!survey.keepSamples && dense && choice.entries - survey.entriesSkipped >= lookUp()) {
        choice.namesFound = -1;  // of all the names, not known
        return choice.step = 1;
    }
    return 0;  // every name is wanted: the listing must be read line by line
}

}  // namespace zel
