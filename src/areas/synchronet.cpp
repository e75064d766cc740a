// Synchronet's list of file areas, ctrl/file.ini (3.20 and later): each
// [dir:LIB:CODE] section is a directory of the library [lib:LIB]. Synchronet
// lists the libraries in their file order and each library's directories in
// theirs. Section and key names are matched without regard to case, as
// Synchronet matches them; of two keys of one name the first counts.
#include <boost/property_tree/ini_parser.hpp>
#include <boost/property_tree/ptree.hpp>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <vector>

#include "areas/list_parts.h"

namespace zel {

namespace {

using boost::property_tree::ptree;

// Equal without regard to the case of ASCII letters; `lower` is in lower case.
bool sameLetters(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        if (c != lower[i]) return false;
    }
    return true;
}

// The keys the areas are read from: only the first value of each and the
// section lines go to the parser, so that a board's file of thousands of
// directories of twenty keys each is parsed in a fraction of the time;
// `lineOf` keeps each line's number in the file for the parser's errors.
// Lines that are no key and value stay, for the parser to find what is
// wrong with them.
constexpr std::string_view kKeysRead[] = {"description", "name",        "path", "data_dir",
                                          "code_prefix", "parent_path", "data"};
constexpr std::size_t kKeysReadCount = std::size(kKeysRead);
constexpr std::size_t kDescriptionKey = 0, kNameKey = 1, kNoKeyRead = kKeysReadCount;

// A key of no name, after a section line where nothing of the section is
// kept: the parser drops a section of no keys; Synchronet takes it with its
// defaults.
constexpr std::string_view kSectionMark = "\x01=\n";

// The blanks the parser trims: the C locale's white space.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n'); }

std::string_view trimmed(std::string_view text) {
    std::size_t first = 0, end = text.size();
    while (first < end && isBlank(text[first])) ++first;
    while (end > first && isBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

// Which of kKeysRead the key (of no trailing blanks) is: most keys of a
// board's file are none, and are known by their length and first letter.
std::size_t keyRead(std::string_view key) {
    if (key.empty()) return kNoKeyRead;
    char first = key[0];
    if (first >= 'A' && first <= 'Z') first = static_cast<char>(first + 32);
    for (std::size_t index = 0; index < kKeysReadCount; ++index) {
        std::string_view read = kKeysRead[index];
        if (read.size() == key.size() && read[0] == first && sameLetters(key, read)) return index;
    }
    return kNoKeyRead;
}

// The keys read of the section being read. Of two keys of one name the
// first counts, as Synchronet reads them; an empty value is as no value
// (SCFG writes "data_dir=" for the default); `name` is only read where the
// section has no description.
struct SectionKept {
    std::string_view values[kKeysReadCount];
    std::size_t lines[kKeysReadCount] = {};
    std::size_t sectionLine = 0;  // 0: the keys before the first section
    bool linesKept = false;       // of the section, in `kept` already
};

void keepLine(std::string& kept, std::vector<std::size_t>& lineOf, std::string_view line,
              std::size_t number) {
    kept.append(line).append(1, '\n');
    lineOf.push_back(number);
}

void keepSection(std::string& kept, std::vector<std::size_t>& lineOf, SectionKept& section) {
    for (std::size_t key = 0; key < kKeysReadCount; ++key) {
        std::string_view value = section.values[key];
        if (value.empty() || (key == kNameKey && !section.values[kDescriptionKey].empty())) continue;
        kept.append(kKeysRead[key]).append(1, '=');
        keepLine(kept, lineOf, value, section.lines[key]);
        section.linesKept = true;
    }
    if (section.sectionLine != 0 && !section.linesKept) {
        kept += kSectionMark;
        lineOf.push_back(section.sectionLine);
    }
    section = SectionKept{};
}

// Whether a key starting with this letter may be one read: most keys of a
// board's file are told from them by their first letter alone.
bool mayBeKeyRead(char first) {
    char lower = static_cast<char>(first | 0x20);
    return lower == 'd' || lower == 'n' || lower == 'p' || lower == 'c';
}

std::string linesRead(const std::string& bytes, std::vector<std::size_t>& lineOf) {
    std::string kept;
    kept.reserve(bytes.size() / 8);
    SectionKept section;
    std::size_t number = 0;
    const char* const data = bytes.data();
    for (std::size_t start = 0; start < bytes.size();) {
        number += 1;
        const void* feed = std::memchr(data + start, '\n', bytes.size() - start);
        std::size_t end = feed ? static_cast<std::size_t>(static_cast<const char*>(feed) - data)
                               : bytes.size();
        const char* at = data + start;
        const char* const stop = data + end;
        start = end + 1;
        while (at < stop && isBlank(*at)) ++at;
        if (at == stop || *at == ';' || *at == '#') continue;
        std::string_view rest(at, static_cast<std::size_t>(stop - at));
        if (*at == '[') {
            keepSection(kept, lineOf, section);
            keepLine(kept, lineOf, trimmed(rest), number);
            section.sectionLine = number;
            continue;
        }
        const void* sign = std::memchr(at, '=', rest.size());
        if (!sign) {
            keepLine(kept, lineOf, trimmed(rest), number);
            section.linesKept = true;
            continue;
        }
        if (!mayBeKeyRead(*at)) continue;
        std::size_t equals = static_cast<std::size_t>(static_cast<const char*>(sign) - at);
        std::size_t key = keyRead(trimmed(rest.substr(0, equals)));
        std::string_view value = trimmed(rest.substr(equals + 1));
        if (key == kNoKeyRead || value.empty() || !section.values[key].empty()) continue;
        section.values[key] = value;
        section.lines[key] = number;
    }
    keepSection(kept, lineOf, section);
    return kept;
}

// Parsed whole; on a syntax error `error` says where and what.
bool parseIni(const std::string& bytes, ptree& tree, std::string& error) {
    std::vector<std::size_t> lineOf;
    std::istringstream stream(linesRead(bytes, lineOf));
    try {
        boost::property_tree::ini_parser::read_ini(stream, tree);
        return true;
    } catch (const boost::property_tree::ini_parser_error& failure) {
        std::size_t line = failure.line();
        if (line >= 1 && line <= lineOf.size()) line = lineOf[line - 1];
        error = "line " + std::to_string(line) + ": " + failure.message();
        return false;
    }
}

const std::string& valueOf(const ptree& section, std::string_view key) {
    static const std::string none;
    for (const auto& [name, value] : section) {
        if (sameLetters(name, key)) return value.data();
    }
    return none;
}

// "lib:Main" gives "Main" for the prefix "lib:"; false for any other section.
bool sectionOf(const std::string& section, std::string_view prefix, std::string& rest) {
    if (section.size() <= prefix.size() ||
        !sameLetters(std::string_view(section).substr(0, prefix.size()), prefix))
        return false;
    rest = section.substr(prefix.size());
    return true;
}

struct Library {
    std::string lowerName;
    std::string codePrefix;
    std::string parentPath;  // resolved from ctrl/; empty where not set
};

// The main data folder: [dir] data in ctrl/main.ini, by default ../data/,
// relative to ctrl/ as everything in Synchronet's configuration is.
std::string mainDataFolder(const std::string& ctrl, AreaList& list) {
    std::string data = "../data/";
    std::string bytes, error;
    bool tooLarge, notOpened;
    std::string mainIni = joinPath(ctrl, "main.ini");
    ptree tree;
    int osError = 0;
    if (readWholeFile(mainIni, bytes, 1u << 20, tooLarge, notOpened, osError)) {
        if (!parseIni(bytes, tree, error)) {
            list.findings.push_back({AreaProblem::syntaxError, "'" + mainIni + "' " + error});
        }
        for (const auto& [name, section] : tree) {
            if (lowerCase(name) == "dir" && !valueOf(section, "data").empty())
                data = valueOf(section, "data");
        }
    }
    return joinPath(ctrl, systemPathOf(data, TextEncoding::either));
}

// `dirs` is the main data folder's dirs/, where the bases are unless the
// directory has a data folder of its own.
BoardArea directoryArea(const ptree& section, const std::string& code, const Library& library,
                        const std::string& ctrl, const std::string& data, const std::string& dirs) {
    BoardArea area;
    const std::string& description = valueOf(section, "description");
    const std::string& name = description.empty() ? valueOf(section, "name") : description;
    bool notText = false;
    area.description = areaDescription(name, TextEncoding::either, kCtrlACodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});

    std::string internalCode = lowerCase(library.codePrefix + code);
    std::string ownData = systemPathOf(valueOf(section, "data_dir"), TextEncoding::either);
    // 3.19's SMB base, else 3.18's index where a board kept its bases from then.
    std::string sid = internalCode + ".sid", ixb = internalCode + ".ixb";
    if (ownData.empty()) {
        addBasePlace(area, joinPath(dirs, sid));
        addBasePlace(area, joinPath(dirs, ixb));
    } else {
        std::string folder = joinPath(ctrl, ownData), ownDirs = joinPath(folder, "dirs");
        for (const std::string* name : {&sid, &ixb}) {
            addBasePlace(area, joinPath(ownDirs, *name));
            addBasePlace(area, joinPath(folder, *name));
        }
    }
    std::string path = systemPathOf(valueOf(section, "path"), TextEncoding::either);
    if (path.empty()) path = internalCode;
    area.folderPath = joinPath(library.parentPath.empty() ? data : library.parentPath, path);
    return area;
}

// The directories into the list, each library's in their file order, the
// libraries in theirs; `libraryOf` gives each directory's library.
void takeByLibrary(std::vector<BoardArea>& directories, const std::vector<std::size_t>& libraryOf,
                   std::size_t libraries, AreaList& list) {
    // Mostly they are in that order already, as SCFG writes them.
    if (list.areas.empty() && std::is_sorted(libraryOf.begin(), libraryOf.end())) {
        list.areas = std::move(directories);
        return;
    }
    list.areas.reserve(list.areas.size() + directories.size());
    for (std::size_t library = 0; library < libraries; ++library) {
        for (std::size_t index = 0; index < directories.size(); ++index) {
            if (libraryOf[index] == library) list.areas.push_back(std::move(directories[index]));
        }
    }
}

bool synchronetListFits(const AreaListFile& file) {
    const std::string& bytes = file.bytes;
    if (bytes.find('\0') != std::string::npos) return false;
    if (nameEndsWith(file.name, "file.ini")) return true;
    std::istringstream lines(bytes);
    for (std::string line; std::getline(lines, line);) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        std::string head = lowerCase(line.substr(start, 5));
        if (head == "[lib:" || head == "[dir:") return true;
    }
    return false;
}

void readSynchronetList(const AreaListFile& file, AreaList& list) {
    ptree tree;
    std::string error;
    if (!parseIni(file.bytes, tree, error)) {
        list.findings.push_back({AreaProblem::syntaxError, error});
        return;
    }
    const std::string& ctrl = file.folder;
    std::string data = mainDataFolder(ctrl, list);
    std::string dirs = joinPath(data, "dirs");
    std::vector<Library> libraries;
    for (const auto& [name, section] : tree) {
        std::string libraryName;
        if (!sectionOf(name, "lib:", libraryName)) continue;
        std::string parent = systemPathOf(valueOf(section, "parent_path"), TextEncoding::either);
        libraries.push_back({lowerCase(libraryName), valueOf(section, "code_prefix"),
                             parent.empty() ? "" : joinPath(ctrl, parent)});
    }
    std::vector<BoardArea> directories;
    std::vector<std::size_t> libraryOf;
    directories.reserve(tree.size());
    libraryOf.reserve(tree.size());
    for (const auto& [name, section] : tree) {
        std::string libraryAndCode;
        if (!sectionOf(name, "dir:", libraryAndCode)) continue;
        std::size_t colon = libraryAndCode.rfind(':');
        std::string libraryName = lowerCase(libraryAndCode.substr(0, colon));
        Library* library = nullptr;
        for (Library& each : libraries) {
            if (each.lowerName == libraryName) library = &each;
        }
        if (colon == std::string::npos || !library) {
            list.findings.push_back({AreaProblem::notAnArea, "[" + name + "] is of no library"});
            continue;
        }
        std::string code = libraryAndCode.substr(colon + 1);
        directories.push_back(directoryArea(section, code, *library, ctrl, data, dirs));
        libraryOf.push_back(static_cast<std::size_t>(library - libraries.data()));
    }
    takeByLibrary(directories, libraryOf, libraries.size(), list);
}

}  // namespace

const AreaListKindRow kSynchronetList = {"synchronet", "Synchronet", "file.ini", true,
                                           synchronetListFits, readSynchronetList};

}  // namespace zel
