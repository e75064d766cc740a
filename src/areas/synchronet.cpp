// Synchronet's list of file areas, ctrl/file.ini (3.20 and later): each
// [dir:LIB:CODE] section is a directory of the library [lib:LIB]. Synchronet
// lists the libraries in their file order and each library's directories in
// theirs. Section and key names are matched without regard to case, as
// Synchronet matches them; of two keys of one name the first counts.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <sstream>
#include <unordered_set>
#include <vector>

#include "areas/list_parts.h"

namespace zel {

namespace {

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

// The keys the areas are read from; every other key of a board's file (a
// directory has twenty) is passed over.
constexpr std::string_view kKeysRead[] = {"description", "name",        "path", "data_dir",
                                          "code_prefix", "parent_path", "data"};
constexpr std::size_t kKeysReadCount = std::size(kKeysRead);
enum KeyRead : std::size_t {
    kDescriptionKey,
    kNameKey,
    kPathKey,
    kDataDirKey,
    kCodePrefixKey,
    kParentPathKey,
    kDataKey
};

// The blanks trimmed from names and values: the C locale's white space.
bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n'); }

std::string_view trimmed(std::string_view text) {
    std::size_t first = 0, end = text.size();
    while (first < end && isBlank(text[first])) ++first;
    while (end > first && isBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

// Which of kKeysRead the key is; kKeysReadCount for none.
std::size_t keyRead(std::string_view key) {
    for (std::size_t index = 0; index < kKeysReadCount; ++index) {
        if (sameLetters(key, kKeysRead[index])) return index;
    }
    return kKeysReadCount;
}

// A section's name (between "[" and the first "]", trimmed) and, of each
// key read, its first value that is not empty: of two keys of one name the
// first counts, as Synchronet reads them, and SCFG writes "data_dir=" for
// the default.
struct IniSection {
    std::string_view name;
    std::string_view values[kKeysReadCount];
    std::string_view value(KeyRead key) const { return values[key]; }
};

// An INI file read once, its sections in the file's order, viewing its bytes.
struct IniReading {
    IniSection beforeSections;  // the keys before the first section line
    std::vector<IniSection> sections;
    // The names a section may not take: those of the sections before it, and
    // of the keys read before the first section (with a value; "name" only
    // where no description is there).
    std::unordered_set<std::string_view> namesTaken;
    // The lines Synchronet's own reader passes over, as it does: a section
    // line with no "]", a line that is neither section, comment nor key
    // ("line 12: unmatched '['; passed over, as Synchronet does").
    std::vector<std::string> passedOver;
    std::string error;  // a section of a name taken: "line 12: duplicate section name '[dir:A:B]'"
};

bool iniError(IniReading& ini, std::size_t line, const char* what, std::string_view name) {
    ini.error = "line " + std::to_string(line) + ": " + what + " '[" + echoedText(name) + "]'";
    return false;
}

void passOver(IniReading& ini, std::size_t line, const char* what) {
    ini.passedOver.push_back("line " + std::to_string(line) + ": " + what +
                             "; passed over, as Synchronet does");
}

bool startSection(IniReading& ini, std::string_view line, std::size_t number) {
    if (ini.sections.empty()) {
        const IniSection& before = ini.beforeSections;
        for (std::size_t key = 0; key < kKeysReadCount; ++key) {
            bool shadowed = key == kNameKey && !before.values[kDescriptionKey].empty();
            if (!before.values[key].empty() && !shadowed) ini.namesTaken.insert(kKeysRead[key]);
        }
    }
    std::string_view name = trimmed(line.substr(1, line.find(']') - 1));
    if (!ini.namesTaken.insert(name).second)
        return iniError(ini, number, "duplicate section name", name);
    ini.sections.emplace_back().name = name;
    return true;
}

std::size_t lineEnd(std::string_view bytes, std::size_t from) {
    return std::min(bytes.find('\n', from), bytes.size());
}

// The sections a file may hold: at most one a "[".
std::size_t sectionsAtMost(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find('['); at != std::string_view::npos; at = bytes.find('[', at + 1))
        count += 1;
    return count;
}

// Reads the lines of `bytes`: section lines, comments (";", "#"), and keys
// and values; a line that is none of them is passed over, as Synchronet
// passes it over, and the keys after it stay in the section before it. False
// at a section of a name taken, which Synchronet would take as the earlier one.
bool readIni(const std::string& text, IniReading& ini) {
    std::string_view bytes(text);
    // Made room for once: the sections are not moved as they come.
    std::size_t sections = sectionsAtMost(bytes);
    ini.sections.reserve(sections);
    ini.namesTaken.reserve(sections + kKeysReadCount);
    IniSection* section = &ini.beforeSections;
    std::size_t number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        number += 1;
        while (start < bytes.size() && isBlank(bytes[start])) ++start;
        char first = start < bytes.size() ? bytes[start] : '\n';
        std::size_t end = lineEnd(bytes, start);
        std::string_view line = bytes.substr(start, end - start);  // trimmed at its start only
        start = end + 1;
        if (first == '\n' || first == ';' || first == '#') continue;
        if (first == '[' && line.find(']') == std::string_view::npos) {
            passOver(ini, number, "unmatched '['");
            continue;
        }
        if (first == '[') {
            if (!startSection(ini, trimmed(line), number)) return false;
            section = &ini.sections.back();
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            passOver(ini, number, "'=' character not found in line");
            continue;
        }
        // The line starts past its blanks: only the key's end is trimmed.
        std::size_t keyEnd = equals;
        while (keyEnd > 0 && isBlank(line[keyEnd - 1])) --keyEnd;
        std::size_t key = keyRead(line.substr(0, keyEnd));
        if (key == kKeysReadCount || !section->values[key].empty()) continue;
        section->values[key] = trimmed(line.substr(equals + 1));
    }
    return true;
}

// "lib:Main" gives "Main" for the prefix "lib:"; false for any other section.
bool sectionOf(std::string_view section, std::string_view prefix, std::string_view& rest) {
    if (section.size() <= prefix.size() || !sameLetters(section.substr(0, prefix.size()), prefix))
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
// relative to ctrl/ as everything in Synchronet's configuration is; the last
// [dir] that sets it counts.
std::string mainDataFolder(const std::string& ctrl, AreaList& list) {
    std::string data = "../data/";
    std::string mainIni = joinPath(ctrl, "main.ini");
    WholeFile whole = readWholeFile(mainIni, 1u << 20);
    if (whole.error == 0) {
        const std::string& bytes = whole.bytes;
        IniReading ini;
        bool read = readIni(bytes, ini);
        for (const std::string& line : ini.passedOver)
            list.findings.push_back({AreaProblem::syntaxError, "'" + mainIni + "' " + line});
        if (!read) failListNotLoaded(mainIni, ini.error);
        for (const IniSection& section : ini.sections) {
            if (sameLetters(section.name, "dir") && !section.value(kDataKey).empty())
                data = section.value(kDataKey);
        }
    }
    return joinPath(ctrl, systemPathOf(data, TextEncoding::either));
}

// `dirs` is the main data folder's dirs/, where the bases are unless the
// directory has a data folder of its own.
BoardArea directoryArea(const IniSection& section, std::string_view code, const Library& library,
                        const std::string& ctrl, const std::string& data, const std::string& dirs) {
    BoardArea area;
    std::string_view description = section.value(kDescriptionKey);
    std::string_view name = description.empty() ? section.value(kNameKey) : description;
    bool notText = false;
    area.description = areaDescription(name, TextEncoding::either, kCtrlACodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});

    std::string internalCode = lowerCase(library.codePrefix + std::string(code));
    std::string ownData =
        systemPathOf(std::string(section.value(kDataDirKey)), TextEncoding::either);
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
    std::string path = systemPathOf(std::string(section.value(kPathKey)), TextEncoding::either);
    if (path.empty()) path = internalCode;
    area.folderPath = joinPath(library.parentPath.empty() ? data : library.parentPath, path);
    return area;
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

std::vector<Library> librariesOf(const IniReading& ini, const std::string& ctrl) {
    std::vector<Library> libraries;
    for (const IniSection& section : ini.sections) {
        std::string_view libraryName;
        if (!sectionOf(section.name, "lib:", libraryName)) continue;
        std::string parent =
            systemPathOf(std::string(section.value(kParentPathKey)), TextEncoding::either);
        libraries.push_back({lowerCase(libraryName), std::string(section.value(kCodePrefixKey)),
                             parent.empty() ? "" : joinPath(ctrl, parent)});
    }
    return libraries;
}

void readSynchronetList(const AreaListFile& file, AreaList& list) {
    IniReading ini;
    if (!readIni(file.bytes, ini)) failListNotLoaded(file.path, ini.error);
    for (const std::string& line : ini.passedOver)
        list.findings.push_back({AreaProblem::syntaxError, line});
    const std::string& ctrl = file.folder;
    std::string data = mainDataFolder(ctrl, list);
    std::string dirs = joinPath(data, "dirs");
    std::vector<Library> libraries = librariesOf(ini, ctrl);
    std::vector<BoardArea> directories;
    std::vector<std::size_t> libraryOf;
    directories.reserve(ini.sections.size());
    libraryOf.reserve(ini.sections.size());
    for (const IniSection& section : ini.sections) {
        std::string_view libraryAndCode;
        if (!sectionOf(section.name, "dir:", libraryAndCode)) continue;
        std::size_t colon = libraryAndCode.rfind(':');
        std::string libraryName = lowerCase(libraryAndCode.substr(0, colon));
        Library* library = nullptr;
        for (Library& each : libraries) {
            if (each.lowerName == libraryName) library = &each;
        }
        if (colon == std::string::npos || !library) {
            list.findings.push_back(
                {AreaProblem::notAnArea, "[" + echoedText(section.name) + "] is of no library"});
            continue;
        }
        std::string_view code = libraryAndCode.substr(colon + 1);
        directories.push_back(directoryArea(section, code, *library, ctrl, data, dirs));
        libraryOf.push_back(static_cast<std::size_t>(library - libraries.data()));
    }
    takeByLibrary(directories, libraryOf, libraries.size(), list);
}

}  // namespace

const AreaListKindRow kSynchronetList = {
    "synchronet", "Synchronet", "file.ini", true, synchronetListFits, readSynchronetList,
};

}  // namespace zel
