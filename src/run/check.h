// The check: a run that writes no report and no console, and shows instead,
// in the form compilers use ("PATH:LINE: message"), what the count saw in the
// configuration and in each listing, so that a sysop can see why a figure is
// what it is.
#pragma once

#include <string>

#include "run/options.h"
#include "tally/listing_survey.h"
#include "textio/exit_status.h"

namespace zel {

// Checks the configuration named first among the plain arguments (a second
// is ignored) and every listing it names; writes the findings on standard
// output. 0 when there are none, kExitFindings when there are some; a
// configuration that cannot be read is its run error, thrown.
int runCheck(const RunOptions& options);

// One line of text from a listing as the plain console shows it: code page
// 437 glyphs as UTF-8, or else the bytes 32 to 126 and a dot for any other.
std::string shownText(std::string_view bytes, bool utf8);

// The findings of one listing, `path` as shownText shows it: its summary
// line, then the lines of each kind of finding. Adds the number of findings
// to `findings`.
std::string listingFindings(const std::string& path, ListingStyle requested,
                            const ListingSurvey& survey, bool utf8, std::int64_t& findings);

}  // namespace zel
