// Paths as the boards write them and the system takes them.
#include "textio/paths.h"

#include "textio/code_page.h"
#include "textio/file_services.h"

namespace zel {

bool startsWithDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' &&
           ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool isAbsolutePath(std::string_view path) {
    if (path.empty()) return false;
    return path[0] == '/' || path[0] == '\\' || startsWithDrive(path);
}

std::string joinPath(const std::string& folder, const std::string& name) {
    if (isAbsolutePath(name) || folder.empty() || folder == ".") return name;
    if (name.empty()) return folder;
    char last = folder.back();
    std::string path;
    path.reserve(folder.size() + 1 + name.size());
    path.append(folder);
    if (last != '/' && last != '\\') path += '/';
    path.append(name);
    return path;  // the string itself, not a copy of it
}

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

std::string writtenPathOf(const std::string& systemPath) {
#ifdef _WIN32
    std::string written;
    codePage437FromUtf8(systemPath, written);
    return written;
#else
    return systemPath;
#endif
}

}  // namespace zel
