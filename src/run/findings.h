// The words the run and the check say about what the tally saw: the run's
// note on standard error after a files-bbs listing that missed files, and the
// check's findings, in the form compilers use ("PATH:LINE: message").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "areas/areas.h"
#include "tally/tally.h"

namespace zel {

// One line of text from a listing as the plain console shows it: code page
// 437 glyphs as UTF-8, or else the bytes 32 to 126 and a dot for any other.
std::string shownText(std::string_view bytes, bool utf8);

// "PATH: ... and 3 more WHAT" (an ellipsis where the check writes UTF-8),
// for the findings of a kind past the first ones shown; empty for none more.
std::string andMoreLine(const std::string& path, std::int64_t more, std::string_view what,
                        bool utf8);

// The line for standard error after a files-bbs scan that missed files:
// "zel_cnt: 'AREAS\UTIL\FILES.BBS': 3 listed files not found" and a line
// feed, with "; the listing gives no sizes" when auto found none. Empty when
// every listed file was found.
std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally);

// The line for standard error after a file base: where it keeps no sizes
// ("zel_cnt: 'dirs\mixed.ixb': synchronet-3.18 keeps no sizes: 12 files
// counted as 0 bytes"), or where the file is no base the tool knows; empty
// for any other listing.
std::string baseNoteMessage(const DirectoryEntry& entry, const DirectoryTally& tally);

// The finding of one header line, ended by a line feed, `where` its
// "PATH:LINE: ": a line that reads as UTF-8, which callers' screens show as
// code page 437. Adds it to `findings`; empty for any other line.
std::string headerLineFindings(const std::string& where, std::string_view line,
                               std::int64_t& findings);

// The findings of one entry line, each ended by a line feed, `where` its
// "PATH:LINE: ": what its columns lose, and a description that reads as
// UTF-8. Adds their number to `findings`.
std::string entryLineFindings(const std::string& where, std::string_view line, bool utf8,
                              std::int64_t& findings);

// The finding of an entry line, `where` its "PATH:LINE: ", whose directory
// line passes the 79 columns of callers' screens in a screen dialect: its
// description is written whole all the same. Adds it to `findings`; empty
// where the line fits.
std::string wideLineFinding(const std::string& where, std::string_view description,
                            std::int64_t& findings);

// The finding of a board's area whose name the screen dialects cut so that
// its directory line fits callers' screens, with the part they show. Adds it
// to `findings`; empty where the name fits.
std::string areaNameCutFinding(const AreaList& list, std::size_t index, bool utf8,
                               std::int64_t& findings);

// The findings of one listing, `path` as shownText shows it: its summary
// line, then the lines of each kind of finding. Adds the number of findings
// to `findings`.
std::string listingFindings(const std::string& path, ListingStyle requested,
                            const ListingSurvey& survey, bool utf8, std::int64_t& findings);

// The finding of a listing where a byte total stopped at `limit`, the
// largest (or smallest) 64-bit value: its own (`ofTheRun` false) or the run's.
std::string bytesSaturatedFinding(const std::string& path, bool ofTheRun, std::int64_t limit);

// The check's last line: the totals the report would show, and the findings.
std::string checkSummary(const RunTotals& totals, std::int64_t findings);

// "area 3 'Games'", the name as the plain console shows it.
std::string areaNamed(std::size_t index, const BoardArea& area, bool utf8);

// The check's findings of the list as a whole and of each area's record,
// each ended by a line feed; adds their number to `findings`. An area never
// uploaded to is no finding: its line says so.
std::string areaListFindings(const AreaList& list, ListingStyle style, bool utf8,
                             std::int64_t& findings);

// The check's comparison of an area's folder with the files its base lists:
// those not there, those there and not listed, and the sizes that differ, at
// most 20 of each, as "BASE:RECORD: not in the folder 'FOLDER': NAME". A
// folder that is not there is one finding where the base lists files, none
// where it lists none.
std::string diskFindings(const BoardArea& area, const std::vector<ListedFile>& listed, bool utf8,
                         std::int64_t& findings);

}  // namespace zel
