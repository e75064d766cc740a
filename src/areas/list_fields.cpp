// Paths, record fields and file bases, as every kind of area list needs them.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "areas/list_parts.h"
#include "bases/bases.h"
#include "textio/code_page.h"
#include "textio/dos_path.h"
#include "textio/exit_status.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

std::string bbsFolderOf(const std::string& listFolder) {
    return listFolder == "." ? ".." : parentFolder(listFolder);
}

std::string systemPathOf(const std::string& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) return bytes;
    if (encoding == TextEncoding::either && isUtf8(bytes)) return bytes;
    return systemPathFromCodePage437(bytes);
}

namespace {

// A file base is a file: a folder of the same name is none.
bool baseIsAt(const std::string& path) {
    struct stat info;
    return fileServices.status(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

// Why a place of an area's base holds none: its folder is there without it,
// the folder is missing too, or it could not be looked in.
enum class NoBase { folderThere, folderMissing, notLooked };

bool meansMissing(int error) { return error == ENOENT || error == ENOTDIR; }

// The candidate's file by its folder's names: the candidate itself where its
// name is there as written (on Windows, in any case), else the name found
// the DOS way. Empty where it is not there; `looked` false where the folder
// could not be read (a DOS-made path, say), `error` then the reason.
std::string foundInFolder(BaseFolders& folders, const std::string& candidate, bool& looked,
                          int& error) {
    std::string path = parentFolder(candidate);
    auto known = folders.byPath.find(path);
    if (known == folders.byPath.end()) {
        known = folders.byPath.emplace(path, BaseFolder{}).first;
        known->second.readable = readDosFolder(path, known->second.names, known->second.error);
    }
    const BaseFolder& folder = known->second;
    looked = folder.readable;
    error = folder.error;
    if (!looked) return "";
    std::string_view name = lastName(candidate);
    std::string found = findDosName(folder.names, name);
    if (found.empty()) return "";
    bool exact = lastName(found) == name;
    return exact || kSystemHasDrives ? candidate : found;
}

// The candidate looked at by itself, its folder not read (`folderError`):
// as written, else the DOS way. Empty where it is not there, and `why` says
// why.
std::string foundByItself(const std::string& candidate, int folderError, NoBase& why) {
    if (baseIsAt(candidate)) return candidate;
    if (kSystemHasDrives) {
        why = meansMissing(folderError) ? NoBase::folderMissing : NoBase::notLooked;
        return "";
    }
    DosPathFound found = findDosPath(candidate);
    if (!found.path.empty()) {
        if (baseIsAt(found.path)) return found.path;
        why = NoBase::folderThere;  // a folder of the base's name
        return "";
    }
    // Only the base's own name missing: its folder was found the DOS way.
    bool nameMissing = found.code == kDosFileNotFound;
    why = nameMissing ? NoBase::folderThere
                      : meansMissing(found.error) ? NoBase::folderMissing : NoBase::notLooked;
    return "";
}

}  // namespace

void addBasePlace(BoardArea& area, std::string place) {
    if (area.baseToLookFor) {
        area.laterBasePaths.push_back(std::move(place));
        return;
    }
    area.basePath = std::move(place);
    area.baseToLookFor = true;
}

void lookForBase(AreaList& list, std::size_t index) {
    BoardArea& area = list.areas[index];
    if (!area.baseToLookFor) return;
    area.baseToLookFor = false;
    if (!list.baseFolders) list.baseFolders = std::make_shared<BaseFolders>();
    BaseFolders& folders = *list.baseFolders;
    bool folderThere = false, notLooked = false;
    for (std::size_t place = 0; place <= area.laterBasePaths.size(); ++place) {
        // basePath changes only when its base is found, just before the return.
        const std::string& candidate = place == 0 ? area.basePath : area.laterBasePaths[place - 1];
        bool looked;
        int folderError;
        NoBase why = NoBase::folderThere;
        std::string found = foundInFolder(folders, candidate, looked, folderError);
        if (!looked) found = foundByItself(candidate, folderError, why);
        if (!found.empty()) {
            area.basePath = std::move(found);
            area.baseThere = true;
            return;
        }
        folderThere |= why == NoBase::folderThere;
        notLooked |= why == NoBase::notLooked;
    }
    // A path the base reader takes for "database#tag" is read so, as a run
    // reads it at its first place.
    if (baseSourceOf(area.basePath, writtenPathOf(area.basePath)).tagGiven) {
        area.baseThere = true;
        return;
    }
    // Never uploaded to only where a folder of its places is there without
    // it, and none of them hides it.
    area.baseThere = false;
    area.baseUnknown = notLooked || !folderThere;
    area.findings.push_back(
        {AreaProblem::missingBase, "no file base '" + shownPathOf(area.basePath) + "'"});
}

void addMissingBase(BoardArea& area, const std::string& base, std::string detail) {
    area.baseThere = false;
    area.baseUnknown = areaFolderPlace(parentFolder(base)) != FolderPlace::there;
    area.findings.push_back({AreaProblem::missingBase, std::move(detail)});
}

AreaFinding cutShortFinding(std::size_t number, std::size_t got, std::size_t size) {
    return {AreaProblem::cutShort, "record " + std::to_string(number) + " cut short: " +
                                       std::to_string(got) + " of " + std::to_string(size) +
                                       " bytes"};
}

std::string recordAt(const std::string& bytes, std::size_t index, std::size_t size) {
    std::string record = bytes.substr(index * size, size);
    record.resize(size, '\0');
    return record;
}

std::size_t lineOfOffset(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') line += 1;
    }
    return line;
}

std::string parserText(const std::string& bytes, bool& codePage437) {
    codePage437 = !isUtf8(bytes);
    return codePage437 ? utf8FromCodePage437Text(bytes) : bytes;
}

std::string listBytesOf(const std::string& parsed, bool codePage437) {
    if (!codePage437) return parsed;
    std::string bytes;
    codePage437FromUtf8(parsed, bytes);
    return bytes;
}

void failListNotLoaded(const std::string& path, const std::string& what) {
    failAreaListLoad(path, what);
}

void takeByLibrary(std::vector<BoardArea>& directories, const std::vector<std::size_t>& libraryOf,
                   std::size_t libraries, AreaList& list) {
    list.areas.reserve(list.areas.size() + directories.size());
    for (std::size_t library = 0; library < libraries; ++library) {
        for (std::size_t index = 0; index < directories.size(); ++index) {
            if (libraryOf[index] == library) list.areas.push_back(std::move(directories[index]));
        }
    }
}

}  // namespace zel
