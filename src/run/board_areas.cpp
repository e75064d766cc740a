// The board's own list of file areas in a run and in the check.
#include "run/board_areas.h"

#include <unistd.h>

#include <cstring>

#include "report/coded_text.h"
#include "run/findings.h"
#include "textio/file_services.h"
#include "textio/paths.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// Without a base, an area read by its folder lacks nothing.
bool readsNoBase(ListingStyle style, const AreaFinding& finding) {
    return style == ListingStyle::folder && finding.problem == AreaProblem::missingBase;
}

// "area 3 'Games'", the name as the plain console shows it.
std::string areaNamed(std::size_t index, const BoardArea& area, bool utf8) {
    return "area " + std::to_string(index + 1) + " '" +
           shownText(plainText(area.description), utf8) + "'";
}

// "zel_cnt: 'ctrl/file.ini': area 3 'Games': "
std::string noteStart(const AreaList& list, std::size_t index) {
    return "zel_cnt: '" + list.path + "': " + areaNamed(index, list.areas[index], false) + ": ";
}

}  // namespace

bool readBoardAreas(const std::string& path, AreaList& list, BaseLookup lookup) {
    if (readAreaList(path, list, lookup)) return true;
    writeMessage(STDERR_FILENO, "zel_cnt: '" + path +
                                    "' is no list of file areas: " + areaListKindsNamed() +
                                    "\nTry 'zel_cnt --help' for more information.\n");
    return false;
}

ListingStyle boardAreaStyle(ListingStyle requested) {
    return requested == ListingStyle::folder ? ListingStyle::folder : ListingStyle::base;
}

DirectoryTally scanBoardArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                             ListingStyle style, DirectoryEntry& entry, std::string& note) {
    bool baseNotFound;
    DirectoryTally tally = scanArea(scanner, list, index, style, entry, baseNotFound);
    if (baseNotFound)
        note = noteStart(list, index) + areaNotRead(list.areas[index], style) + "; 0 files\n";
    return tally;
}

std::string boardListNote(const AreaList& list) {
    std::string note;
    for (const AreaFinding& finding : list.findings) {
        note += "zel_cnt: '" + list.path + "': " + finding.detail + "\n";
    }
    return note;
}

std::string boardAreaNote(const AreaList& list, std::size_t index, ListingStyle style) {
    const BoardArea& area = list.areas[index];
    std::string why = areaNotRead(area, style);
    if (why.empty() && area.findings.empty()) return "";  // the most areas: nothing to tell
    std::string note;
    std::string where = noteStart(list, index);
    for (const AreaFinding& finding : area.findings) {
        if (finding.detail == why || readsNoBase(style, finding)) continue;
        note += where + finding.detail + "\n";
    }
    if (!why.empty()) note += where + why + "; 0 files\n";
    return note;
}

std::string areaListFindings(const AreaList& list, ListingStyle style, bool utf8,
                             std::int64_t& findings) {
    std::string text;
    for (const AreaFinding& finding : list.findings) {
        text += shownText(list.path + ": " + finding.detail, utf8) + "\n";
        findings += 1;
    }
    for (std::size_t index = 0; index < list.areas.size(); ++index) {
        const BoardArea& area = list.areas[index];
        std::string where = shownText(list.path, utf8) + ": " + areaNamed(index, area, utf8) + ": ";
        for (const AreaFinding& finding : area.findings) {
            if (readsNoBase(style, finding)) continue;
            text += where + shownText(finding.detail, utf8) + "\n";
            findings += 1;
        }
        std::string why = style == ListingStyle::folder ? areaNotRead(area, style) : "";
        if (!why.empty()) {
            text += where + shownText(why, utf8) + "; 0 files\n";
            findings += 1;
        }
    }
    return text;
}

std::string takeSizesFromFolder(const BoardArea& area, const DirectoryEntry& entry,
                                DirectoryTally& tally) {
    if (entry.listingPath.empty()) return "";  // no base to read: its note is the area's own
    std::int64_t missing = 0;
    if (!takeFolderSizes(area, entry, tally, missing)) return baseNoteMessage(entry, tally);
    if (missing == 0) return "";
    return "zel_cnt: '" + entry.listingPath + "': " + std::to_string(missing) +
           (missing == 1 ? " listed file" : " listed files") + " not in the folder '" +
           writtenPathOf(area.folderPath) + "', counted as 0 bytes\n";
}

namespace {

// "... and 3 more not in the folder" after the first of a kind.
template <typename Sample>
void appendMore(std::string& text, const std::string& path, const DiskSamples<Sample>& samples,
                const char* what, bool utf8) {
    std::int64_t more = samples.count - static_cast<std::int64_t>(samples.first.size());
    if (more > 0) {
        text += path + ": " + (utf8 ? "\u2026" : "...") + " and " + std::to_string(more) +
                " more " + what + "\n";
    }
}

}  // namespace

std::string diskFindings(const BoardArea& area, const std::vector<ListedFile>& listed, bool utf8,
                         std::int64_t& findings) {
    if (area.folderPath.empty() || !area.baseThere) return "";
    DiskComparison disk = compareDiskWithBase(listed, area.folderPath);
    std::string base = shownText(writtenPathOf(area.basePath), utf8);
    std::string folder = shownText(writtenPathOf(area.folderPath), utf8);
    if (!disk.folderRead) {
        if (listed.empty()) return "";
        findings += 1;
        return folder + ": cannot read the folder of the " + std::to_string(listed.size()) +
               " files '" + base + "' lists: " + std::strerror(disk.folderError) + "\n";
    }
    std::string text;
    for (const ListedFile& file : disk.notInFolder.first) {
        text += base + ":" + std::to_string(file.record) + ": not in the folder '" + folder +
                "': " + shownText(file.name, utf8) + "\n";
    }
    appendMore(text, base, disk.notInFolder, "not in the folder", utf8);
    for (const std::string& name : disk.notListed.first) {
        text += folder + ": not listed in '" + base + "': " + shownText(name, utf8) + "\n";
    }
    appendMore(text, folder, disk.notListed, "not listed", utf8);
    for (const SizeDifference& file : disk.sizeDiffers.first) {
        text += base + ":" + std::to_string(file.record) + ": " + shownText(file.name, utf8) + ": " +
                std::to_string(file.inBase) + " bytes in the base, " + std::to_string(file.onDisk) +
                " in the folder\n";
    }
    appendMore(text, base, disk.sizeDiffers, "of another size in the folder", utf8);
    findings += disk.notInFolder.count + disk.notListed.count + disk.sizeDiffers.count;
    return text;
}

}  // namespace zel
