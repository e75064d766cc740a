// Maximus 3.x's list of file areas, filearea.ctl: blocks of `FileArea NAME`
// ... `End FileArea`, each with `Desc` (what callers see), `Download` (the
// folder of its files) and `FileList` (their FILES.BBS where it is kept
// apart from them: a CD-ROM's), in `FileDivisionBegin` ... `FileDivisionEnd`
// groups or not. Keywords are read without regard to case. A line whose
// first character past its blanks is "%" is a comment; a "%" further on is
// text, as area names and descriptions may hold one. Paths are DOS paths,
// relative to the list's own folder. Each area is a FILES.BBS listing, its
// files sized in its download folder.
#include <sys/stat.h>

#include "areas/list_parts.h"
#include "textio/file_services.h"

namespace zel {

namespace {

constexpr const char* kFilesBbs = "FILES.BBS";

bool isThere(const std::string& path, bool folder) {
    struct stat info;
    return fileServices.status(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) == folder;
}

// The path found the DOS way; as written, with `there` false, where it is
// not there either way.
std::string foundTheDosWay(const std::string& path, bool folder, bool& there) {
    std::string found = kSystemHasDrives ? "" : findDosPath(path).path;
    there = !found.empty() && isThere(found, folder);
    return there ? found : path;
}

// The path as written where it is there, else found the DOS way.
std::string foundPath(const std::string& path, bool folder, bool& there) {
    there = isThere(path, folder);
    return there ? path : foundTheDosWay(path, folder, there);
}

// The download folder's FILES.BBS: as Maximus names it, else in lower case
// (a Linux board's), each as written, which needs no look at the folder's
// names; else in any case, the DOS way. Missing, it is named in the folder
// as found.
void findFilesBbs(const std::string& download, BoardArea& area) {
    for (const char* name : {kFilesBbs, "files.bbs"}) {
        std::string listing = joinPath(download, name);
        if (isThere(listing, false)) {
            area.basePath = std::move(listing);
            area.folderPath = download;
            area.baseThere = true;
            return;
        }
    }
    area.basePath = foundTheDosWay(joinPath(download, kFilesBbs), false, area.baseThere);
    if (area.baseThere) {
        area.folderPath = parentFolder(area.basePath);
        return;
    }
    bool folderThere;
    area.folderPath = foundPath(download, true, folderThere);
    if (folderThere) area.basePath = joinPath(area.folderPath, kFilesBbs);
}

// One area's lines as read so far, from its FileArea line on.
struct CtlArea {
    std::string name;
    std::size_t line = 0;
    std::string description, download, fileList;
};

// The list being read: the area open, if any, and the divisions open.
struct CtlReading {
    const AreaListFile& file;
    AreaList& list;
    bool inArea = false;
    CtlArea area;
    std::vector<std::size_t> divisions;  // the line of each FileDivisionBegin still open
};

// What Maximus' compiler of the list stops at: the board cannot load the
// list, and neither can the run.
[[noreturn]] void failList(const AreaListFile& file, std::size_t line, const std::string& what) {
    failListNotLoaded(file.path, "line " + std::to_string(line) + ": " + what);
}

void syntaxFinding(CtlReading& reading, std::size_t line, const std::string& what) {
    reading.list.findings.push_back(
        {AreaProblem::syntaxError, "line " + std::to_string(line) + ": " + what});
}

// The area ended by its End line, made a board area; one with no download
// folder the board offers nothing from, and it is passed over.
void endArea(CtlReading& reading) {
    reading.inArea = false;
    const CtlArea& read = reading.area;
    if (read.download.empty()) {
        reading.list.findings.push_back(
            {AreaProblem::notAnArea, "line " + std::to_string(read.line) + ": area '" + read.name +
                                         "' names no Download folder"});
        return;
    }
    const std::string& folder = reading.file.folder;
    auto pathOf = [&](const std::string& written) {
        return written.empty() ? written
                               : joinPath(folder, systemPathOf(written, TextEncoding::codePage437));
    };
    bool notText = false;
    ShortText description =
        areaDescription(read.description, TextEncoding::codePage437, 0, notText);
    BoardArea area = maximusArea(description, pathOf(read.download), pathOf(read.fileList));
    if (notText) {
        area.findings.insert(area.findings.begin(),
                             {AreaProblem::nameNotText, "the Desc is not text"});
    }
    reading.list.areas.push_back(std::move(area));
}

// A line's keyword, in lower case, and its value, the blanks around it
// dropped; no keyword for a comment or a blank line.
struct CtlLine {
    std::string keyword;
    std::string value;
};

CtlLine cutLine(std::string_view line) {
    constexpr const char* kBlanks = " \t\r";
    std::size_t start = line.find_first_not_of(kBlanks);
    if (start == std::string_view::npos || line[start] == '%') return {};
    std::size_t end = std::min(line.find_first_of(kBlanks, start), line.size());
    std::size_t from = line.find_first_not_of(kBlanks, end);
    std::string_view value;
    if (from != std::string_view::npos)
        value = line.substr(from, line.find_last_not_of(kBlanks) + 1 - from);
    return {lowerCase(line.substr(start, end - start)), std::string(value)};
}

// A FileArea or division line: an area still open has no End.
void readBlockLine(CtlReading& reading, std::size_t number, const CtlLine& line) {
    CtlArea& area = reading.area;
    if (reading.inArea) failList(reading.file, area.line, "FileArea '" + area.name + "' has no End");
    if (line.keyword == "filearea") {
        area = CtlArea{line.value, number, "", "", ""};
        reading.inArea = true;
    } else if (line.keyword == "filedivisionbegin") {
        reading.divisions.push_back(number);
    } else if (reading.divisions.empty()) {
        syntaxFinding(reading, number, "FileDivisionEnd with no FileDivisionBegin");
    } else {
        reading.divisions.pop_back();
    }
}

void readLine(CtlReading& reading, std::size_t number, std::string_view text) {
    CtlLine line = cutLine(text);
    const std::string& keyword = line.keyword;
    CtlArea& area = reading.area;
    if (keyword == "filearea" || keyword == "filedivisionbegin" || keyword == "filedivisionend") {
        readBlockLine(reading, number, line);
    } else if (keyword == "end") {
        if (!reading.inArea) return syntaxFinding(reading, number, "End with no FileArea");
        endArea(reading);
    } else if (reading.inArea && keyword == "desc") {
        area.description = std::move(line.value);
    } else if (reading.inArea && keyword == "download") {
        area.download = std::move(line.value);
    } else if (reading.inArea && keyword == "filelist") {
        area.fileList = std::move(line.value);
    }
}

bool maximusListFits(const AreaListFile& file) {
    const std::string& bytes = file.bytes;
    if (bytes.find('\0') != std::string::npos) return false;
    if (nameEndsWith(file.name, "filearea.ctl")) return true;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        if (cutLine(std::string_view(bytes).substr(start, end - start)).keyword == "filearea")
            return true;
        start = end + 1;
    }
    return false;
}

void readMaximusList(const AreaListFile& file, AreaList& list) {
    CtlReading reading{file, list, false, {}, {}};
    std::string_view bytes = file.bytes;
    std::size_t number = 0;
    for (std::size_t start = 0; start < bytes.size(); ++number) {
        std::size_t end = std::min(bytes.find('\n', start), bytes.size());
        readLine(reading, number + 1, bytes.substr(start, end - start));
        start = end + 1;
    }
    if (reading.inArea)
        failList(file, reading.area.line, "FileArea '" + reading.area.name + "' has no End");
    for (std::size_t line : reading.divisions)
        syntaxFinding(reading, line, "FileDivisionBegin with no FileDivisionEnd");
    list.summary = "read as maximus: " + areasCounted(list.areas.size());
}

}  // namespace

BoardArea maximusArea(ShortText description, const std::string& download,
                      const std::string& fileList) {
    BoardArea area;
    area.description = std::move(description);
    if (fileList.empty()) {
        findFilesBbs(download, area);
    } else {
        bool folderThere;
        area.basePath = foundPath(fileList, false, area.baseThere);
        area.folderPath = foundPath(download, true, folderThere);
    }
    if (!area.baseThere) addMissingBase(area, area.basePath, "no file list '" + area.basePath + "'");
    return area;
}

const AreaListKindRow kMaximusList = {
    "maximus", "Maximus", "filearea.ctl", true, maximusListFits, readMaximusList,
    ListingStyle::filesBbs,
};

}  // namespace zel
