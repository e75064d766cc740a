// Paths, record fields and file bases, as every kind of area list needs them.
#include <sys/stat.h>

#include <cstring>

#include "tally/area_list_parts.h"
#include "tally/dos_path.h"
#include "textio/file_services.h"

namespace zel {

// Only the first two bytes decide, the same way on every system, so "C:FILES" counts as absolute
// too.
bool isAbsolutePath(std::string_view path) {
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return true;
    // A drive letter: boards made under DOS and Windows write "C:\BBS\FILES".
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// An absolute name drops the folder. A folder ending in either slash gets no second one: "DATA\"
// and "UTIL" give "DATA\UTIL".
std::string joinPath(const std::string& folder, const std::string& name) {
    if (isAbsolutePath(name) || folder.empty() || folder == ".") return name;
    if (name.empty()) return folder;
    char last = folder.back();
    return last == '/' || last == '\\' ? folder + name : folder + "/" + name;
}

std::string systemPathOf(const std::string& bytes, TextEncoding encoding) {
    if (encoding == TextEncoding::utf8) return bytes;
    if (encoding == TextEncoding::either && isUtf8(bytes)) return bytes;
    return systemPathFromCodePage437(bytes);
}

// Only A to Z change; bytes above 127 stay as they are, so the length is kept in any encoding.
std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return lower;
}

bool nameEndsWith(std::string_view name, std::string_view ending) {
    return name.size() >= ending.size() &&
           lowerCase(name.substr(name.size() - ending.size())) == lowerCase(ending);
}

// The byte at `offset` holds the length, the text follows. With a room of 8, a length byte of 200
// sets `pastField` and gives at most 8 bytes. The flag is never cleared here, so one flag can
// serve several fields. The result points into `record` and must not outlive it.
std::string_view pascalField(std::string_view record, std::size_t offset, std::size_t room,
                             bool& pastField) {
    if (offset >= record.size()) return {};
    std::size_t length = static_cast<unsigned char>(record[offset]);
    if (length > room) {
        pastField = true;
        length = room;
    }
    return record.substr(offset + 1, length);
}

// A field filled to its last byte has no NUL: find gives npos and the whole field is taken.
std::string_view cField(std::string_view record, std::size_t offset, std::size_t size) {
    if (offset >= record.size()) return {};
    std::string_view field = record.substr(offset, size);
    return field.substr(0, field.find('\0'));
}

// Goes from the highest byte down: 10 27 00 00 (hex) gives 10000. The caller must make sure that
// four bytes are there.
std::uint32_t littleEndian32(std::string_view record, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) {
        value = value << 8 | static_cast<unsigned char>(record[offset + i]);
    }
    return value;
}

namespace {

// A file base is a file: a folder of the same name is none.
bool baseIsAt(const std::string& path) {
    struct stat info;
    return fileServices.status(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

}  // namespace

// The first candidate that is there wins, so their order matters, and the list must not be empty:
// its first path is kept and named in the finding when none is there.
void locateBase(BoardArea& area, std::initializer_list<std::string> candidates) {
    for (const std::string& candidate : candidates) {
        std::string found;
        if (baseIsAt(candidate)) {
            found = candidate;
        } else if (!kSystemHasDrives) {
            // Boards made under DOS name "DATA\UTIL.DIR" for data/util.dir.
            found = findDosPath(candidate).path;
            if (!found.empty() && !baseIsAt(found)) found.clear();
        }
        if (!found.empty()) {
            area.basePath = found;
            area.baseThere = true;
            return;
        }
    }
    area.basePath = *candidates.begin();
    area.baseThere = false;
    area.findings.push_back({AreaProblem::missingBase, "no file base '" + area.basePath + "'"});
}

AreaFinding cutShortFinding(std::size_t number, std::size_t got, std::size_t size) {
    return {AreaProblem::cutShort, "record " + std::to_string(number) + " cut short: " +
                                       std::to_string(got) + " of " + std::to_string(size) +
                                       " bytes"};
}

// `index` counts from 0 and must not start past the end, where substr throws. A short last record
// is filled with NULs, so fixed offsets stay readable: 300 bytes in records of 128 leave 44 and 84
// NULs at index 2.
std::string recordAt(const std::string& bytes, std::size_t index, std::size_t size) {
    std::string record = bytes.substr(index * size, size);
    record.resize(size, '\0');
    return record;
}

// Counts from 1; a newline still belongs to the line it ends.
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

// Undoes parserText, given the flag that it set.
std::string listBytesOf(const std::string& parsed, bool codePage437) {
    if (!codePage437) return parsed;
    std::string bytes;
    codePage437FromUtf8(parsed, bytes);
    return bytes;
}

}  // namespace zel
