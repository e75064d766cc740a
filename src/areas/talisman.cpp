// Talisman's list of file areas: DATA/fileconfs.toml names the conferences
// ([[fileconf]], each with its `config`), and each conference's own
// DATA/CONFIG.toml its areas ([[filearea]]): the area's base is
// DATA/DATABASE.sqlite3, its folder `file_path`, relative to the BBS's
// folder (the one above DATA). Areas with no database or no folder the board
// passes over, and so does this.
#define TOML_HEADER_ONLY 1
#include <toml++/toml.h>

#include <cerrno>
#include <cstring>

#include "areas/list_parts.h"
#include "textio/file_services.h"

namespace zel {

namespace {

// Parsed whole; on a syntax error `error` says where and what.
bool parseToml(const std::string& bytes, toml::table& table, bool& codePage437,
               std::string& error) {
    std::string text = parserText(bytes, codePage437);
    try {
        table = toml::parse(text);
        return true;
    } catch (const toml::parse_error& failure) {
        error = "line " + std::to_string(failure.source().begin.line) + ": " +
                std::string(failure.description());
        return false;
    }
}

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
        list.findings.push_back({AreaProblem::notAnArea, "area '" + name + "' of '" + conference +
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

// One conference's areas, from its own file; a file that cannot be read or
// parsed is a finding, and the other conferences are read all the same.
void readConference(const std::string& data, const std::string& config,
                    AreaList& list) {
    std::string path = joinPath(data, config + ".toml");
    std::string error;
    bool codePage437;
    WholeFile whole = readWholeFile(path, 16u << 20);
    if (whole.error != 0) {
        list.findings.push_back({AreaProblem::unreadable, "cannot read conference '" + path +
                                                              "': " + std::strerror(whole.error)});
        return;
    }
    const std::string& bytes = whole.bytes;
    toml::table table;
    if (!parseToml(bytes, table, codePage437, error)) {
        list.findings.push_back({AreaProblem::syntaxError, "'" + path + "' " + error});
        return;
    }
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
    toml::table table;
    std::string error;
    bool codePage437;
    if (!parseToml(file.bytes, table, codePage437, error)) {
        list.findings.push_back({AreaProblem::syntaxError, error});
        return;
    }
    const toml::array* conferences = table["fileconf"].as_array();
    if (!conferences) return;
    for (const toml::node& entry : *conferences) {
        const toml::table* conference = entry.as_table();
        if (!conference) continue;
        std::string config = listBytesOf(tomlString(*conference, "config"), codePage437);
        if (!config.empty()) {
            readConference(file.folder, systemPathOf(config, TextEncoding::either), list);
        }
    }
}

}  // namespace

const AreaListKindRow kTalismanList = {
    "talisman", "Talisman", "fileconfs.toml", true, talismanListFits, readTalismanList,
};

}  // namespace zel
