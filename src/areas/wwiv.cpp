// WWIV's list of file areas: data/dirs.json in 5.x (root key "dirs"), and
// data/dirs.dat in 4.x, which 5.x still writes beside it (141-byte records).
// Each area's base is FILENAME.dir in the list's own folder; a relative
// folder is taken from the BBS's folder, the one that holds data/.
#include <nlohmann/json.hpp>

#include "areas/list_parts.h"
#include "textio/file_services.h"

namespace zel {

namespace {

constexpr std::size_t kDirsDatRecord = 141;

// The part of nlohmann's message after its own "parse error at line L, column C: ".
std::string parseReason(const std::string& what) {
    std::size_t column = what.find("column");
    std::size_t colon = column == std::string::npos ? column : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

std::string jsonString(const nlohmann::json& entry, const char* key, bool& notText) {
    auto found = entry.find(key);
    if (found == entry.end() || found->is_null()) return "";
    if (!found->is_string()) {
        notText = true;
        return "";
    }
    return found->get<std::string>();
}

void addJsonArea(const nlohmann::json& entry, std::size_t number, const AreaListFile& file,
                 bool codePage437, AreaList& list) {
    if (!entry.is_object()) {
        list.findings.push_back(
            {AreaProblem::notAnArea, "entry " + std::to_string(number) + " of \"dirs\" is no area"});
        return;
    }
    BoardArea area;
    bool notText = false, pathsNotText = false;
    // The parser hands back UTF-8 either way: the file's own, or converted from code page 437.
    area.description = areaDescription(jsonString(entry, "name", notText), TextEncoding::utf8,
                                       kHeartCodes | kPipeCodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    TextEncoding encoding = codePage437 ? TextEncoding::codePage437 : TextEncoding::utf8;
    auto pathOf = [&](const char* key) {
        return systemPathOf(listBytesOf(jsonString(entry, key, pathsNotText), codePage437), encoding);
    };
    addBasePlace(area, joinPath(file.folder, pathOf("filename") + ".dir"));
    std::string folder = pathOf("path");
    if (!folder.empty()) area.folderPath = joinPath(bbsFolderOf(file.folder), folder);
    if (pathsNotText)
        area.findings.push_back({AreaProblem::nameNotText, "a file name or folder is not text"});
    list.areas.push_back(std::move(area));
}

bool wwivJsonListFits(const AreaListFile& file) {
    const std::string& bytes = file.bytes;
    std::size_t first = bytes.find_first_not_of(" \t\r\n");
    if (bytes.find('\0') != std::string::npos) return false;
    if (nameEndsWith(file.name, "dirs.json")) return true;
    return first != std::string::npos && bytes[first] == '{' &&
           bytes.find("\"dirs\"") != std::string::npos;
}

void readWwivJsonList(const AreaListFile& file, AreaList& list) {
    bool codePage437;
    std::string text = parserText(file.bytes, codePage437);
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& failure) {
        // WWIV loads none of a file that does not parse (one half saved, say).
        std::size_t offset = failure.byte > 0 ? failure.byte - 1 : 0;
        failListNotLoaded(file.path, "line " + std::to_string(lineOfOffset(text, offset)) + ": " +
                                         echoCutMessage(parseReason(failure.what())));
    } catch (const nlohmann::json::exception& failure) {
        // Parsed, but not held: a number past every number's range. The
        // message is nlohmann's after its "[json.exception.out_of_range.406] ".
        std::string what = failure.what();
        failListNotLoaded(file.path, echoCutMessage(what.substr(what.find("] ") + 2)));
    }
    auto dirs = root.is_object() ? root.find("dirs") : root.end();
    if (!root.is_object() || dirs == root.end() || !dirs->is_array())
        failListNotLoaded(file.path, "no \"dirs\" array at the top");
    std::size_t number = 0;
    for (const nlohmann::json& entry : *dirs) {
        addJsonArea(entry, ++number, file, codePage437, list);
    }
}

bool wwivDatListFits(const AreaListFile& file) {
    if (!nameEndsWith(file.name, "dirs.dat")) return false;
    if (file.bytes.empty()) return true;
    // The name and the file name each end within their fields.
    std::string first = recordAt(file.bytes, 0, kDirsDatRecord);
    return first.find('\0') < 41 && first.find('\0', 41) < 50;
}

// WWIV reads as many whole records as the file holds, and never the bytes
// of one cut short after them: that one is no area, and a finding.
void readWwivDatList(const AreaListFile& file, AreaList& list) {
    const std::string& bytes = file.bytes;
    std::size_t count = bytes.size() / kDirsDatRecord;
    if (std::size_t got = bytes.size() % kDirsDatRecord; got != 0) {
        AreaFinding cut = cutShortFinding(count + 1, got, kDirsDatRecord);
        cut.detail += "; passed over, as WWIV does";
        list.findings.push_back(std::move(cut));
    }
    for (std::size_t index = 0; index < count; ++index) {
        std::string record = recordAt(bytes, index, kDirsDatRecord);
        BoardArea area;
        bool notText = false, ended;
        area.description =
            areaDescription(cString(fieldAt(record, 0), 41, ended), TextEncoding::codePage437,
                            kHeartCodes | kPipeCodes, notText);
        if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
        std::string baseName(cString(fieldAt(record, 41), 9, ended));
        std::string base = joinPath(file.folder, systemPathOf(baseName, TextEncoding::codePage437) + ".dir");
        std::string folder(cString(fieldAt(record, 50), 81, ended));
        if (!folder.empty())
            area.folderPath = joinPath(bbsFolderOf(file.folder), systemPathOf(folder, TextEncoding::codePage437));
        addBasePlace(area, base);
        list.areas.push_back(std::move(area));
    }
}

}  // namespace

const AreaListKindRow kWwivJsonList = {
    "wwiv-5", "WWIV", "dirs.json", true, wwivJsonListFits, readWwivJsonList,
};
const AreaListKindRow kWwivDatList = {
    "wwiv-4", "WWIV", "dirs.dat", false, wwivDatListFits, readWwivDatList,
};

}  // namespace zel
