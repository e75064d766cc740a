// The kinds of area list, how each is known, and reading the list whole.
#include "areas/areas.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <iterator>

#include "areas/list_parts.h"
#include "textio/file_services.h"
#include "textio/interrupt.h"
#include "textio/run_error.h"

namespace zel {

namespace {

// No board's list of areas comes near this; a file that does is none.
constexpr std::size_t kAreaListLimit = 64u << 20;

}  // namespace

std::string areaListKindsNamed() {
    constexpr std::size_t kCount = std::size(kAreaListKinds);
    auto board = [](std::size_t at) { return std::string(kAreaListKinds[at]->board); };
    auto fileName = [](std::size_t at) { return std::string(kAreaListKinds[at]->fileName); };
    std::string named;
    for (std::size_t first = 0, end; first < kCount; first = end) {
        if (!named.empty()) named += ", ";
        end = first + 1;
        if (end < kCount && board(end) == board(first)) {
            named += board(first) + "'s " + fileName(first);
            for (; end < kCount && board(end) == board(first); ++end)
                named += " or " + fileName(end);
            continue;
        }
        named += board(first) + "'s";
        for (; end < kCount && fileName(end) == fileName(first); ++end)
            named += " or " + board(end) + "'s";
        named += " " + fileName(first);
    }
    return named;
}

namespace {

// The kind the file is: first of those known by their content, then of the
// others; null for none.
const AreaListKindRow* kindOf(const AreaListFile& file) {
    for (bool byContent : {true, false}) {
        for (const AreaListKindRow* row : kAreaListKinds) {
            if (row->knownByContent == byContent && row->fits(file)) return row;
        }
    }
    return nullptr;
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& bytes, std::size_t limit,
                   bool& tooLarge, bool& notOpened, int& osError) {
    bytes.clear();
    tooLarge = false;
    notOpened = false;
    int fd = retryWhileInterrupted([&] { return fileServices.open(path.c_str(), O_RDONLY); });
    if (fd < 0) {
        notOpened = true;
        osError = errno;
        return false;
    }
    // Room for the whole file at once: a list of thousands of areas grown
    // block by block would be moved, and its pages touched, again and again.
    struct stat info;
    if (fileServices.descriptorStatus(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
        bytes.reserve(std::min(static_cast<std::size_t>(info.st_size), limit) + 1);
    char block[64 * 1024];
    for (;;) {
        ssize_t got = retryWhileInterrupted([&] { return fileServices.read(fd, block, sizeof block); });
        if (got < 0) {
            osError = errno;
            fileServices.close(fd);
            return false;
        }
        if (got == 0) break;
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            tooLarge = true;
            break;
        }
        bytes.append(block, static_cast<std::size_t>(got));
    }
    fileServices.close(fd);  // read only: nothing a failed close could lose
    return true;
}

bool readAreaList(const std::string& path, AreaList& list, BaseLookup lookup) {
    list = AreaList{};
    list.path = path;
    AreaListFile file;
    file.path = path;
    file.folder = parentFolder(path);
    file.name = std::string(lastName(path));
    bool tooLarge, notOpened;
    int osError = 0;
    if (!readWholeFile(path, file.bytes, kAreaListLimit, tooLarge, notOpened, osError)) {
        failAreaListRead(path, !notOpened, osError);
    }
    if (tooLarge) return false;
    const AreaListKindRow* kind = kindOf(file);
    if (!kind) return false;
    list.kind = kind;
    kind->read(file, list);
    if (lookup == BaseLookup::now) {
        for (std::size_t index = 0; index < list.areas.size(); ++index) lookForBase(list, index);
    }
    return true;
}

}  // namespace zel
