// Renegade's list of file areas, DATA\FBASES.DAT: 221 bytes an area. Each
// area's base is FILENAME.DIR in the data folder (the list's own), or in the
// area's download folder where its flags say so.
#include "areas/list_parts.h"
#include "textio/file_services.h"

namespace zel {

namespace {

constexpr std::size_t kRecordSize = 221;
constexpr std::size_t kNameAt = 0, kFileNameAt = 41, kDownloadAt = 50, kUploadAt = 91;
constexpr std::size_t kFlagsAt = 220;
constexpr unsigned kBaseInDownloadFolder = 0x04;

bool recordFits(std::string_view record) {
    auto lengthAt = [&](std::size_t offset) { return static_cast<unsigned char>(record[offset]); };
    return lengthAt(kNameAt) <= 40 && lengthAt(kFileNameAt) <= 8 && lengthAt(kDownloadAt) <= 40 &&
           lengthAt(kUploadAt) <= 40;
}

BoardArea renegadeArea(const std::string& record, const AreaListFile& file) {
    BoardArea area;
    bool nameFits, fileNameFits, downloadFits;
    std::string_view name = pascalString(fieldAt(record, kNameAt), 40, nameFits);
    bool notText = !nameFits;
    area.description = areaDescription(name, TextEncoding::codePage437, kPipeCodes, notText);
    if (notText) area.findings.push_back({AreaProblem::nameNotText, "the name is not text"});
    std::string fileName(pascalString(fieldAt(record, kFileNameAt), 8, fileNameFits));
    std::string download(pascalString(fieldAt(record, kDownloadAt), 40, downloadFits));
    if (!fileNameFits || !downloadFits)
        area.findings.push_back({AreaProblem::nameNotText, "a file name or folder is not text"});
    std::string renegade = bbsFolderOf(file.folder);
    if (!download.empty())
        area.folderPath = joinPath(renegade, systemPathOf(download, TextEncoding::codePage437));
    bool inDownload = static_cast<unsigned char>(record[kFlagsAt]) & kBaseInDownloadFolder;
    std::string baseFolder = inDownload && !download.empty() ? area.folderPath : file.folder;
    area.basePath = joinPath(baseFolder, systemPathOf(fileName, TextEncoding::codePage437) + ".DIR");
    return area;
}

bool renegadeListFits(const AreaListFile& file) {
    if (!nameEndsWith(file.name, "fbases.dat")) return false;
    return file.bytes.empty() || recordFits(recordAt(file.bytes, 0, kRecordSize));
}

// Renegade reads its list as a Pascal file of records, each read whole: the
// read of a record cut short fails (Pascal's run-time error 100), and the
// board loads no list. So a list cut short is not loaded here either.
void readRenegadeList(const AreaListFile& file, AreaList& list) {
    forEachListRecord(file, kRecordSize, [&](const std::string& record) {
        BoardArea area = renegadeArea(record, file);
        addBasePlace(area, area.basePath);
        list.areas.push_back(std::move(area));
    });
}

}  // namespace

const AreaListKindRow kRenegadeList = {
    "renegade", "Renegade", "fbases.dat", false, renegadeListFits, readRenegadeList,
};

}  // namespace zel
