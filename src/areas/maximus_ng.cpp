// Maximus NG's list of file areas, config/areas/file/areas.toml: an
// [[area]] table each, with `name`, `description` (what callers see),
// `division`, `download` (the folder of its files) and `filelist` (their
// FILES.BBS where it is kept apart from them; empty: the download folder's).
// Relative paths are under `sys_path` of [maximus] in config/maximus.toml,
// where that file is there, else under the install root, three folders above
// the list. Each area is a FILES.BBS listing, its files sized in its download
// folder; two areas may name one folder, and each counts its files.
#define TOML_HEADER_ONLY 1

#include <cerrno>
#include <cstring>

#include "areas/toml_list.h"
#include "textio/file_services.h"

namespace zel {

namespace {

// The text of a key, as the board wrote it; none where the key is not
// there, and `wrongType` set where its value is not text.
std::string textAt(const toml::table& table, const char* key, bool codePage437,
                   bool& wrongType) {
    const toml::node* node = table.get(key);
    if (!node) return "";
    const toml::value<std::string>* text = node->as_string();
    if (!text) {
        wrongType = true;
        return "";
    }
    return listBytesOf(text->get(), codePage437);
}

// The folder relative paths are under: sys_path of config/maximus.toml, or
// the install root where that file, or its sys_path, is not there.
std::string systemFolder(const std::string& root, AreaList& list) {
    std::string path = joinPath(root, "config/maximus.toml");
    WholeFile whole = readWholeFile(path, 16u << 20);
    if (whole.error != 0) {
        if (!whole.notOpened || (whole.error != ENOENT && whole.error != ENOTDIR)) {
            list.findings.push_back({AreaProblem::unreadable, "cannot read '" + path +
                                                                  "': " + std::strerror(whole.error)});
        }
        return root;
    }
    bool codePage437, wrongType = false;
    toml::table table = parsedToml(path, whole.bytes, codePage437);
    const toml::table* maximus = table["maximus"].as_table();
    std::string system = maximus ? textAt(*maximus, "sys_path", codePage437, wrongType) : "";
    if (wrongType) {
        list.findings.push_back(
            {AreaProblem::syntaxError, "'" + path + "': sys_path of [maximus] is not text"});
    }
    TextEncoding encoding = codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    return system.empty() ? root : joinPath(root, systemPathOf(system, encoding));
}

// One [[area]] table, numbered from 1; one whose folder cannot be told the
// board offers nothing from, and it is passed over.
void addArea(const toml::table& entry, std::size_t number, const std::string& system,
             bool codePage437, AreaList& list) {
    bool badName = false, badPath = false;
    std::string name = textAt(entry, "name", codePage437, badName);
    std::string description = textAt(entry, "description", codePage437, badName);
    textAt(entry, "division", codePage437, badName);
    std::string download = textAt(entry, "download", codePage437, badPath);
    std::string fileList = textAt(entry, "filelist", codePage437, badPath);
    std::string named = "area " + std::to_string(number) + " '" + name + "'";
    if (badPath || download.empty()) {
        list.findings.push_back({AreaProblem::notAnArea,
                                 named + (badPath ? ": a download or filelist that is not text"
                                                  : " names no download folder")});
        return;
    }
    TextEncoding encoding = codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    auto pathOf = [&](const std::string& written) {
        return written.empty() ? written : joinPath(system, systemPathOf(written, encoding));
    };
    bool notText = false;
    ShortText shown = areaDescription(description, encoding, kPipeCodes, notText);
    BoardArea area = maximusArea(std::move(shown), pathOf(download), pathOf(fileList));
    if (notText || badName) {
        area.findings.insert(area.findings.begin(),
                             {AreaProblem::nameNotText, "a name, description or division that is not text"});
    }
    list.areas.push_back(std::move(area));
}

bool maximusNgListFits(const AreaListFile& file) {
    const std::string& bytes = file.bytes;
    if (bytes.find('\0') != std::string::npos) return false;
    if (lowerCase(file.name) == "areas.toml" && lowerCase(lastName(file.folder)) == "file")
        return true;
    return bytes.find("[[area]]") != std::string::npos &&
           bytes.find("download") != std::string::npos;
}

void readMaximusNgList(const AreaListFile& file, AreaList& list) {
    bool codePage437;
    toml::table table = parsedToml(file.path, file.bytes, codePage437);
    const toml::node* areas = table.get("area");
    if (!areas) {
        list.summary = "read as maximus-ng: 0 areas";
        return;
    }
    const toml::array* array = areas->as_array();
    if (!array || (!array->empty() && !array->is_array_of_tables()))
        failListNotLoaded(file.path, "'area' is not a list of [[area]] tables");
    std::string system = systemFolder(joinPath(file.folder, "../../.."), list);
    std::size_t number = 0;
    for (const toml::node& entry : *array) {
        addArea(*entry.as_table(), ++number, system, codePage437, list);
    }
    list.summary = "read as maximus-ng: " + areasCounted(list.areas.size()) +
                   "; paths under '" + shownPathOf(system) + "'";
}

}  // namespace

const AreaListKindRow kMaximusNgList = {
    "maximus-ng", "Maximus NG", "areas.toml", true, maximusNgListFits, readMaximusNgList,
    ListingStyle::filesBbs,
};

}  // namespace zel
