// Finding a listing named the DOS way on a Linux host. Configurations made
// under DOS write "C:\PCB\DIR1" or "FILES\Util.Lst" for what is "/pcb/dir1"
// or "files/util.lst" here: backslashes separate folders, a drive letter
// means nothing, and names are matched without regard to case.
#include <algorithm>
#include <cerrno>

#include "tally/tally.h"
#include "textio/file_services.h"

namespace zel {

namespace {

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

std::string joined(const std::string& folder, const std::string& name) {
    if (folder == ".") return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

}  // namespace

std::string findDosPath(const std::string& written, int& code) {
    std::string path = written;
    std::replace(path.begin(), path.end(), '\\', '/');
    bool hasDrive = path.size() >= 2 && path[1] == ':' &&
                    ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (hasDrive) path.erase(0, 2);

    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    std::string found = !path.empty() && path[0] == '/' ? "/" : ".";
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        const std::string& wanted = components[i];
        struct stat info;
        std::string exact = joined(found, wanted);
        if (fileServices.linkStatus(exact.c_str(), &info) == 0) {
            found = exact;  // an exact match wins
            continue;
        }
        std::vector<std::string> names;
        if (fileServices.listFolder(found.c_str(), names) != 0) {
            code = 3;
            return "";
        }
        std::sort(names.begin(), names.end());  // where several match, always the same one
        auto match = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
            return sameIgnoringCase(name, wanted);
        });
        if (match == names.end()) {
            code = last ? 2 : 3;
            return "";
        }
        found = joined(found, *match);
    }
    if (components.empty()) {
        code = 2;
        return "";
    }
    return found;
}

}  // namespace zel
