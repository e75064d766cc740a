// Talisman's list of file areas: DATA/fileconfs.toml names the conferences
// ([[fileconf]], each with its `config`), and each conference's own
// DATA/CONFIG.toml its areas ([[filearea]]): the area's base is
// DATA/DATABASE.sqlite3, its folder `file_path`, relative to the BBS's
// folder (the one above DATA). Areas with no database or no folder the board
// passes over, and so does this.
#define TOML_HEADER_ONLY 1

#include "areas/toml_list.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

namespace {

std::string tomlString(const toml::table& table, const char* key) {
    return std::string(table[key].value_or(std::string_view{}));
}

void addFileArea(const toml::table& entry, const std::string& data, bool codePage437,
                 const std::string& conference, AreaList& list) {
    std::string name = tomlString(entry, "name");
    TextEncoding encoding = codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    std::string database = systemPathOf(listBytesOf(tomlString(entry, "database"), codePage437), encoding);
    std::string folder = systemPathOf(listBytesOf(tomlString(entry, "file_path"), codePage437), encoding);
    if (database.empty() || folder.empty()) {
        list.findings.push_back({AreaProblem::notAnArea, "area '" + echoedText(name) + "' of '" +
                                                             conference +
                                                             "' names no database or no folder"});
        return;
    }
    BoardArea area;
    bool notText = false;
    area.description = areaDescription(name, TextEncoding::utf8, kPipeCodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    addBasePlace(area, joinPath(data, database + ".sqlite3"));
    area.folderPath = joinPath(bbsFolderOf(data), folder);
    list.areas.push_back(std::move(area));
}

// One conference's areas, from its own file: one that cannot be read, or
// does not parse, is a part of the list the board cannot load.
void readConference(const std::string& data, const std::string& config, AreaList& list) {
    constexpr std::size_t kConferenceLimit = 16u << 20;
    std::string path = joinPath(data, config + ".toml");
    WholeFile whole = readWholeFile(path, kConferenceLimit);
    if (whole.error != 0) failAreaListRead(path, !whole.notOpened, whole.error);
    if (whole.tooLarge) failListNotLoaded(path, "larger than any conference's file");
    bool codePage437;
    toml::table table = parsedToml(path, whole.bytes, codePage437);
    if (const toml::array* areas = table["filearea"].as_array()) {
        for (const toml::node& entry : *areas) {
            if (const toml::table* area = entry.as_table())
                addFileArea(*area, data, codePage437, path, list);
        }
    }
}

bool talismanListFits(const AreaListFile& file) {
    if (file.bytes.find('\0') != std::string::npos) return false;
    return nameEndsWith(file.name, "fileconfs.toml") ||
           file.bytes.find("[[fileconf]]") != std::string::npos;
}

void readTalismanList(const AreaListFile& file, AreaList& list) {
    bool codePage437;
    toml::table table = parsedToml(file.path, file.bytes, codePage437);
    const toml::array* conferences = table["fileconf"].as_array();
    if (!conferences) return;
    std::size_t number = 0;
    for (const toml::node& entry : *conferences) {
        const toml::table* conference = entry.as_table();
        if (!conference) continue;
        number += 1;
        std::string config = listBytesOf(tomlString(*conference, "config"), codePage437);
        // Talisman loads no conference without its file: a list saved only
        // up to a conference's name is one it could not load.
        if (config.empty()) {
            failListNotLoaded(file.path, "conference " + std::to_string(number) + " '" +
                                             echoedText(tomlString(*conference, "name")) +
                                             "' names no config");
        }
        readConference(file.folder, systemPathOf(config, TextEncoding::either), list);
    }
}

}  // namespace

const AreaListKindRow kTalismanList = {
    "talisman", "Talisman", "fileconfs.toml", true, talismanListFits, readTalismanList,
};

}  // namespace zel
