// The words of the run's notes and the check's findings: what a listing was
// read by and why, its figures, and each line a sysop may not have meant as
// the count took it.
#include "run/findings.h"

#include <cstring>

#include "report/coded_text.h"
#include "report/screen_lines.h"
#include "textio/code_page.h"
#include "textio/paths.h"

namespace zel {

namespace {

// An entry line's description starts in column 33, past the path's columns
// and column 32.
constexpr std::size_t kDescriptionColumn = kPathColumns + 2;

// Puts the results of a count into words: notes for a run, and findings with a closing summary for
// the check. The listing's text goes through listingFindings, which hands folders and bases to
// their own functions and words the other styles itself. Functions that take `findings` add to the
// caller's count; the rest return text alone, and the caller counts where it should. Paths given
// to the listing functions must already have passed shownText, while lines, tags and names are
// passed raw and converted here.
std::string number(std::int64_t value) { return formatNumber(value, 0); }

// A line written in a UTF-8 editor: valid UTF-8 holding a byte past ASCII.
// Callers' screens show each of those bytes as a code page 437 character of
// its own ("\xE2\x80\x94", an em dash, shows as three). A code page 437 line
// is seldom valid UTF-8 by chance.
bool readsAsUtf8(std::string_view line) {
    bool pastAscii = false;
    for (char byte : line) pastAscii |= static_cast<unsigned char>(byte) > 0x7F;
    return pastAscii && isUtf8(line);
}

// The finding of a configuration line, `what` naming its part, that reads
// as UTF-8; the run copies its bytes as they are all the same.
std::string utf8Finding(const std::string& where, const char* what) {
    return where + what +
           " reads as UTF-8: callers' screens show code page 437; convert it with "
           "iconv -f UTF-8 -t CP437//TRANSLIT\n";
}

std::string plural(std::int64_t count, const char* one, const char* many) {
    // Only 1 takes the singular, so 0 reads "0 files".
    return number(count) + " " + (count == 1 ? one : many);
}

// Why auto chose the style: the step, and the figures it chose by.
std::string autoReason(const StyleChoice& choice) {
    // A negative namesFound means that no lookup was made, which is told apart from 0, a lookup
    // that found none.
    std::string found = choice.namesFound < 0
                            ? "not looked up in the folder"
                            : number(choice.namesFound) + " of them in the folder";
    bool noSizes = choice.step == AutoStep::filesBbsUnsized;
    // The step is shown by the number of its enumerator, so reordering AutoStep would change what
    // the check prints.
    return " (auto, step " + number(static_cast<int>(choice.step)) + ": " +
           number(choice.entries) + " entries, " + number(choice.filesFromFirstEntry) +
           " file lines from the first entry on, " + number(choice.namesListed) +
           " names listed, " + found + ", " + number(choice.pcboardSized) + " of " +
           number(choice.pcboardFiles) + " file lines with a size" +
           (noSizes ? "; the listing gives no sizes" : "") + ")";
}

void appendSamples(std::string& text, std::int64_t& findings, const std::string& path,
                   const LineSamples& samples, const std::string& what, bool utf8) {
    for (const auto& [lineNumber, line] : samples.first) {
        text += path + ":" + number(lineNumber) + ": " + what + ": " + shownText(line, utf8) + "\n";
    }
    text += andMoreLine(path, samples.notKept(), what, utf8);
    findings += samples.count;
}

// The summary line of a folder area.
std::string folderFindings(const std::string& path, const ListingSurvey& survey) {
    // What was left out is told in the summary but is no finding; no count is passed in here, and
    // a folder's listing adds none.
    const DirectoryTally& tally = survey.folder.tally;
    const FolderLeftOut& leftOut = survey.leftOut;
    return path + ": read as folder: " + plural(tally.fileCount, "file", "files") + ", " +
           plural(tally.byteTotal, "byte", "bytes") +
           "; left out: " + plural(leftOut.subFolders, "sub-folder", "sub-folders") + ", " +
           plural(leftOut.dotFiles, "dot file", "dot files") + ", " +
           plural(leftOut.links, "link", "links") + " to no file, " +
           plural(leftOut.others, "other", "others") + " (FIFOs, sockets, devices)\n";
}

// What the "and N more" line calls each kind of a base's findings.
const char* baseFindingWhat(BaseFindingKind kind) {
    switch (kind) {
        case BaseFindingKind::badName:
            return "names empty or not text";
        case BaseFindingKind::badSize:
            return "sizes beyond what the record holds";
        case BaseFindingKind::badOffset:
            return "descriptions past the .dat";
        // A kind without words of its own still gets a readable line, so a new enumerator does not
        // break the loop that calls this.
        default:
            return "findings of the kind";
    }
}

// A file base: its summary line, each finding with its record number, the
// kinds past the first 20 of them, and for a whole ENiGMA database each
// area's figures with the line that names it.
std::string baseFindings(const std::string& path, ListingStyle requested,
                         const ListingSurvey& survey, bool utf8, std::int64_t& findings) {
    const BaseTally& base = survey.baseRead;
    std::string text = path + ": read as base" +
                       (requested == ListingStyle::automatic ? " (auto, by its content)" : "") +
                       ": " + baseSummary(base) + "; " + plural(base.counted, "file", "files") +
                       ", " + plural(base.bytes, "byte", "bytes") + "\n";
    for (const BaseFinding& finding : base.findings) {
        text += path + (finding.record > 0 ? ":" + number(finding.record) : std::string()) + ": " +
                shownText(finding.text, utf8) + "\n";
    }
    for (std::size_t kind = 0; kind < kBaseFindingKinds; ++kind) {
        std::int64_t count = base.findingCounts[kind];
        text += andMoreLine(path, count - static_cast<std::int64_t>(kBaseFindingsKept),
                            baseFindingWhat(static_cast<BaseFindingKind>(kind)), utf8);
        findings += count;
    }
    for (const BaseTagFigures& area : base.tags) {
        text += path + ": area tag '" + shownText(area.tag, utf8) + "': " +
                plural(area.files, "file", "files") + ", " + plural(area.bytes, "byte", "bytes") +
                "; its line names '" + path + "#" + shownText(area.tag, utf8) + "'\n";
    }
    return text;
}

}  // namespace

std::string andMoreLine(const std::string& path, std::int64_t more, std::string_view what,
                        bool utf8) {
    if (more <= 0) return "";
    return path + ": " + (utf8 ? "\u2026" : "...") + " and " + number(more) + " more " +
           std::string(what) + "\n";
}

std::string shownText(std::string_view bytes, bool utf8) {
    std::string shown;
    // The cast matters where char is signed: a byte from 0x80 up would otherwise arrive as a
    // negative number. With utf8 one byte can become several, so the result's length is no measure
    // of columns.
    for (char byte : bytes) appendPlainGlyph(shown, static_cast<unsigned char>(byte), utf8);
    return shown;
}

std::string filesNotFoundMessage(const DirectoryEntry& entry, const DirectoryTally& tally) {
    // The remark on missing sizes is tied to files not found; a listing without sizes whose files
    // were all found gives no note.
    if (tally.filesNotFound == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(tally.filesNotFound) +
           (tally.filesNotFound == 1 ? " listed file not found" : " listed files not found") +
           (tally.sizesMissing ? "; the listing gives no sizes\n" : "\n");
}

// Room for the words of a base's note and a base's kind beside its path.
constexpr std::size_t kNoteRoom = 96;

std::string baseNoteMessage(const DirectoryEntry& entry, const DirectoryTally& tally) {
    // An entry with no listing path opens nothing, and there is nothing to say of it.
    if (tally.style != ListingStyle::base || entry.listingPath.empty()) return "";
    if (*tally.base != '\0' && !tally.baseKeepsNoSizes) return "";  // the most bases
    // Put together in one text made room for once: a board of Synchronet
    // 3.18 bases has this line for every one of them.
    std::string note;
    note.reserve(kNoteRoom + entry.listingPath.size());
    note.append("zel_cnt: '").append(entry.listingPath).append("': ");
    if (*tally.base == '\0') return note.append("no listing the tool knows; nothing counted\n");
    note.append(tally.base).append(" keeps no sizes: ").append(std::to_string(tally.fileCount));
    return note.append(tally.fileCount == 1 ? " file" : " files").append(" counted as 0 bytes\n");
}

std::string entryLineFindings(const std::string& where, std::string_view line, bool utf8,
                              std::int64_t& findings) {
    EntryLineFaults faults = entryLineFaults(line);
    std::string text;
    if (faults.tabInPath) {
        text += where + "tab in the listing path's columns 1 to 31: it is part of the path\n";
    }
    if (faults.pathCut) {
        text += where + "listing path runs past column 31 and is cut to '" +
                shownText(columns(line, 1, kPathColumns), utf8) + "'\n";
    }
    if (faults.column32Lost) {
        text += where + "'" + shownText(line.substr(kPathColumns, 1), utf8) +
                "' in column 32 is lost: descriptions start in column 33\n";
    }
    bool utf8Description = readsAsUtf8(columns(line, kDescriptionColumn, kShortTextMax));
    if (utf8Description) text += utf8Finding(where, "description");
    findings += faults.tabInPath + faults.pathCut + faults.column32Lost + utf8Description;
    return text;
}

std::string wideLineFinding(const std::string& where, std::string_view description,
                            std::int64_t& findings) {
    std::size_t columns = directoryLineColumns(description);
    if (columns <= kCallerLineColumns) return "";
    findings += 1;
    return where + "directory line takes " + number(static_cast<std::int64_t>(columns)) +
           " columns, past the " + number(kCallerLineColumns) +
           " of callers' screens, and wraps there: the description is written as it is; "
           "shorten it by " +
           plural(static_cast<std::int64_t>(columns - kCallerLineColumns), "character",
                  "characters") +
           "\n";
}

std::string headerLineFindings(const std::string& where, std::string_view line,
                               std::int64_t& findings) {
    if (!readsAsUtf8(line)) return "";
    findings += 1;
    return utf8Finding(where, "header line");
}

std::string listingFindings(const std::string& path, ListingStyle requested,
                            const ListingSurvey& survey, bool utf8, std::int64_t& findings) {
    // Folder and base surveys leave here, before chosen() and the line kinds, which are of use
    // only for listings read line by line.
    if (survey.style == ListingStyle::folder) return folderFindings(path, survey);
    if (survey.style == ListingStyle::base) {
        return baseFindings(path, requested, survey, utf8, findings);
    }
    const StyleReading& reading = survey.chosen();
    const auto& kinds = reading.lineKinds;
    // lineKinds is indexed by the enumerator's value, so LineKind and the array must keep the same
    // order.
    auto kind = [&](LineKind k) { return number(kinds[static_cast<std::size_t>(k)]); };
    std::string text = path + ": read as " + listingStyleName(survey.style);
    if (requested == ListingStyle::automatic) text += autoReason(survey.choice);
    text += ": " + number(survey.lines) + " lines, " + number(reading.tally.fileCount) +
            " files, " + number(reading.tally.byteTotal) +
            " bytes; not counted: " + kind(LineKind::continuation) + " continuation, " +
            kind(LineKind::comment) + " comment, " + kind(LineKind::empty) + " empty, " +
            kind(LineKind::notEntry) + " not an entry\n";
    // The summary line itself is no finding; these three calls add the counts. Comment and empty
    // lines appear just as figures above.
    appendSamples(text, findings, path, reading.notCounted, "not counted", utf8);
    appendSamples(text, findings, path, reading.sizeNotRead, "no size read", utf8);
    appendSamples(text, findings, path, reading.notFound, "listed file not found", utf8);
    return text;
}

std::string bytesSaturatedFinding(const std::string& path, bool ofTheRun, std::int64_t limit) {
    // `limit` is the total as it stands after being held. The caller adds the finding itself, as
    // no count is passed in.
    return path + ": " + (ofTheRun ? "the run's byte total" : "the listing's byte total") +
           " would pass " + number(limit) + " here: it stays at it\n";
}

std::string checkSummary(const RunTotals& totals, std::int64_t findings) {
    // megabytesRounded is shown as given and must be set from the final byte total before this
    // call. directoryCount also takes in blank entries and listings that could not be read,
    // because the check counts a directory before reading it.
    return "zel_cnt: " + plural(totals.directoryCount, "directory", "directories") + ", " +
           plural(totals.fileTotal, "file", "files") + ", " +
           plural(totals.byteTotal, "byte", "bytes") + ", " +
           plural(totals.megabytesRounded, "megabyte", "megabytes") + "; " +
           plural(findings, "finding", "findings") + "\n";
}

// The board's own list of areas: what the list as a whole met, each area's
// record, and its folder against its base.

// "area 3 'Games'", the name as the plain console shows it.
std::string areaNamed(std::size_t index, const BoardArea& area, bool utf8) {
    return "area " + std::to_string(index + 1) + " '" +
           shownText(plainText(area.description), utf8) + "'";
}

std::string areaListFindings(const AreaList& list, ListingStyle style, bool utf8,
                             std::int64_t& findings) {
    std::string text;
    if (!list.summary.empty()) text += shownText(list.path + ": " + list.summary, utf8) + "\n";
    for (const AreaFinding& finding : list.findings) {
        text += shownText(list.path + ": " + finding.detail, utf8) + "\n";
        findings += 1;
    }
    for (std::size_t index = 0; index < list.areas.size(); ++index) {
        const BoardArea& area = list.areas[index];
        std::string where = shownText(list.path, utf8) + ": " + areaNamed(index, area, utf8) + ": ";
        for (const AreaFinding& finding : area.findings) {
            // Never uploaded to (below), or a base whose open is the finding.
            if (finding.problem == AreaProblem::missingBase) continue;
            text += where + shownText(finding.detail, utf8) + "\n";
            findings += 1;
        }
        bool neverUploaded;
        std::string why = areaNotRead(area, style, neverUploaded);
        if (neverUploaded) {
            // An empty area: its summary, and no finding.
            text += where + "never uploaded to: " + shownText(why, utf8) + "; 0 files\n";
        } else if (style == ListingStyle::folder && !why.empty()) {
            text += where + shownText(why, utf8) + "; 0 files\n";
            findings += 1;
        }
    }
    return text;
}

std::string areaNameCutFinding(const AreaList& list, std::size_t index, bool utf8,
                               std::int64_t& findings) {
    const BoardArea& area = list.areas[index];
    std::string_view shown = descriptionThatFits(area.description);
    if (shown.size() == area.description.size()) return "";
    findings += 1;
    return shownText(list.path, utf8) + ": " + areaNamed(index, area, utf8) + ": name cut to fit " +
           number(kCallerLineColumns) + " columns on callers' screens: '" +
           shownText(plainText(shown), utf8) + "'\n";
}

namespace {

// One folder against the files the base lists there.
std::string folderDiskFindings(const std::string& base, const std::string& folderPath,
                               std::size_t listed, const DiskComparison& disk, bool utf8,
                               std::int64_t& findings) {
    std::string folder = shownText(shownPathOf(folderPath), utf8);
    if (!disk.folderRead) {
        if (listed == 0) return "";
        findings += 1;
        return folder + ": cannot read the folder of the " +
               plural(static_cast<std::int64_t>(listed), "file", "files") + " '" + base +
               "' lists: " + std::strerror(disk.folderError) + "\n";
    }
    std::string text;
    for (const ListedFile& file : disk.notInFolder.first) {
        text += base + ":" + std::to_string(file.record) + ": not in the folder '" + folder +
                "': " + shownText(file.name, utf8) + "\n";
    }
    text += andMoreLine(base, disk.notInFolder.notKept(), "not in the folder", utf8);
    for (const std::string& name : disk.notListed.first) {
        text += folder + ": not listed in '" + base + "': " + shownText(name, utf8) + "\n";
    }
    text += andMoreLine(folder, disk.notListed.notKept(), "not listed", utf8);
    for (const SizeDifference& file : disk.sizeDiffers.first) {
        text += base + ":" + std::to_string(file.record) + ": " + shownText(file.name, utf8) + ": " +
                std::to_string(file.inBase) + " bytes in the base, " + std::to_string(file.onDisk) +
                " in the folder\n";
    }
    text += andMoreLine(base, disk.sizeDiffers.notKept(), "of another size in the folder", utf8);
    findings += disk.notInFolder.count + disk.notListed.count + disk.sizeDiffers.count;
    return text;
}

}  // namespace

std::string diskFindings(const BoardArea& area, const std::vector<ListedFile>& listed, bool utf8,
                         std::int64_t& findings) {
    if (area.folderPath.empty() || !area.baseThere) return "";
    std::string base = shownText(shownPathOf(area.basePath), utf8);
    if (area.folders.empty()) {
        return folderDiskFindings(base, area.folderPath, listed.size(),
                                  compareDiskWithBase(listed, area.folderPath), utf8, findings);
    }
    std::string text;
    for (const FolderComparison& folder : compareAreaFolders(listed, area))
        text += folderDiskFindings(base, folder.folder, folder.listed, folder.disk, utf8, findings);
    return text;
}

}  // namespace zel
