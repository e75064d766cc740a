// Paths as the boards write them and the system takes them.
#include "textio/paths.h"

#include <algorithm>
#include <utility>

#include "textio/code_page.h"
#include "textio/file_services.h"

namespace zel {

// Tests, joins, maps and shortens paths as text, keeping no state between calls. pathOnDosDrive
// looks up a path's letter among drives such as readDosDrive fills in, and hands the rest to
// joinPath. For messages, shownPathOf calls setShownPath, which resolves the dots and ends in
// writtenPathOf. The drive and root tests answer alike on every system, while splitting into names
// depends on kSystemHasDrives.
bool startsWithDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isAbsolutePath(std::string_view path) {
    if (path.empty()) return false;
    return path[0] == '/' || path[0] == '\\' || startsWithDrive(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    // "C:FA" counts as absolute though no separator follows its colon, so it replaces the folder
    // too.
    if (isAbsolutePath(name) || folder.empty() || (folder.size() == 1 && folder[0] == '.'))
        return name;
    if (name.empty()) return folder;
    char last = folder.back();
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (last != '/' && last != '\\') path += '/';
    path.append(name);
    return path;  // the string itself, not a copy of it
}

// The view points into `path`, so the caller must keep that string alive and unchanged while using
// it.
std::string_view lastName(const std::string& path) {
    return std::string_view(path).substr(nameStart(path));
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return lower;
}

bool nameEndsWith(std::string_view name, std::string_view ending) {
    if (name.size() < ending.size()) return false;
    std::string_view end = name.substr(name.size() - ending.size());
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (lower(end[i]) != lower(ending[i])) return false;
    }
    return true;
}

namespace {

// Without drives a backslash is an ordinary byte of a name and must not split it.
bool isSeparator(char c) { return c == '/' || (kSystemHasDrives && c == '\\'); }

}  // namespace

// `shown` must be another string than `systemPath`: the names are views into `systemPath`, still
// read after `shown` is cleared.
void setShownPath(const std::string& systemPath, std::string& shown) {
    std::size_t start = startsWithDrive(systemPath) && kSystemHasDrives ? 2 : 0;
    bool rooted = start < systemPath.size() && isSeparator(systemPath[start]);
    std::string_view rest = std::string_view(systemPath).substr(start + (rooted ? 1 : 0));
    // The names kept, an empty one keeping a "//" or a last "/": at hand,
    // where a path has as few as most have.
    constexpr std::size_t kNamesAtHand = 32;
    // Each separator ends one name and the last name needs none, so `count` cannot pass this
    // bound.
    std::size_t most =
        1 + static_cast<std::size_t>(std::count_if(rest.begin(), rest.end(), isSeparator));
    std::string_view namesAtHand[kNamesAtHand];
    std::vector<std::string_view> manyNames(most > kNamesAtHand ? most : 0);
    std::string_view* names = most > kNamesAtHand ? manyNames.data() : namesAtHand;
    std::size_t count = 0;
    std::size_t kept = 0;  // the names kept that ".." may take back
    // The `<=` gives a closing separator its empty last name, so "a/" stays "a/".
    for (std::size_t at = 0; at <= rest.size();) {
        std::size_t end = at;
        while (end < rest.size() && !isSeparator(rest[end])) end += 1;
        std::string_view name = rest.substr(at, end - at);
        at = end + 1;
        if (name == "." && !(count == 0 && at > rest.size())) continue;
        // A ".." is stored only while `kept` is 0, so here the last name that is not empty can be
        // taken back. The empty ones after it go as well: "a//../b" drops "" and "a" and leaves
        // "b".
        if (name == ".." && kept > 0) {
            while (names[count - 1].empty()) count -= 1;
            count -= 1;
            kept -= 1;
            continue;
        }
        if (name == ".." && rooted) continue;  // the root's ".." is the root
        names[count++] = name;
        if (!name.empty() && name != "..") kept += 1;
    }
    shown.clear();
    shown.append(systemPath, 0, start + (rooted ? 1 : 0));
    char joiner = kSystemHasDrives && systemPath.find('\\') != std::string::npos ? '\\' : '/';
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) shown += joiner;
        shown.append(names[i]);
    }
    // "a/.." leaves no names at all, and the folder it means is ".".
    if (shown.empty()) shown = ".";
    shown = writtenPathOf(std::move(shown));
}

std::string shownPathOf(const std::string& systemPath) {
    std::string shown;
    setShownPath(systemPath, shown);
    return shown;
}

bool readDosDrive(std::string_view text, DosDrive& drive) {
    if (text.size() < 3 || text[1] != '=' || !startsWithDrive(std::string(1, text[0]) + ":"))
        return false;
    // The letter is already checked, so 'a' or above means lower case: 'c' (99) becomes 'C' (67).
    drive.letter = static_cast<char>(text[0] >= 'a' ? text[0] - 32 : text[0]);
    drive.folder = std::string(text.substr(2));
    return true;
}

std::string pathOnDosDrive(const std::string& path, const DosDrives& drives) {
    if (!startsWithDrive(path)) return path;
    char letter = static_cast<char>(path[0] >= 'a' ? path[0] - 32 : path[0]);
    const DosDrive* mapped = nullptr;
    for (const DosDrive& drive : drives) {
        if (drive.letter == letter) mapped = &drive;
    }
    if (!mapped) return path;
    // With its separators left on, "\FA" would look absolute to joinPath, which would then drop
    // the mapped folder.
    std::size_t start = 2;
    while (start < path.size() && (path[start] == '\\' || path[start] == '/')) start += 1;
    std::string rest = path.substr(start);
    if (!kSystemHasDrives) {
        for (char& c : rest) c = c == '\\' ? '/' : c;
    }
    // For "C:\" on a drive mapped to ".", joinPath would return the empty name instead of the
    // folder.
    if (rest.empty()) return mapped->folder;
    return joinPath(mapped->folder, rest);
}

std::string writtenPathOf(std::string systemPath) {
#ifdef _WIN32
    std::string written;
    codePage437FromUtf8(systemPath, written);
    return written;
#else
    return systemPath;  // moved, not copied
#endif
}

}  // namespace zel
