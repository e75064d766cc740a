// Synchronet 3.18 and 3.19's ctrl/file.cnf and ctrl/main.cnf, built byte by
// byte to the boards' layouts: a 152-byte header, then each list's 16-bit
// count and its fixed records, the libraries and the directories among them.
#pragma once

#include <string>
#include <vector>

#include "base_fixtures.h"

namespace zel::test {

struct CnfLibrary {
    std::string name, parentPath, codePrefix;
};

struct CnfDirectory {
    unsigned library;  // its index among the libraries, from 0
    std::string longName, shortName, suffix, path;
    std::string dataDir = "";
    bool by318 = false;  // 3.18's reserved bytes (0xFF) where 3.19 keeps its area tag
};

// A char[] field: the text, NULs after it as far as the record goes.
inline void putText(std::string& record, std::size_t at, const std::string& text) {
    record.replace(at, text.size(), text);
}

inline std::string cnfLibraryRecord(const CnfLibrary& library) {
    std::string record(194, '\0');
    putText(record, 0, library.name);
    putText(record, 41, library.name);
    putText(record, 98, library.parentPath);
    putText(record, 146, library.codePrefix);
    record.replace(162, 32, std::string(32, '\xFF'));
    return record;
}

inline std::string cnfDirectoryRecord(const CnfDirectory& directory) {
    std::string record(579, '\0');
    putLittle(record, 0, directory.library, 2);
    putText(record, 2, directory.longName);
    putText(record, 43, directory.shortName);
    putText(record, 69, directory.suffix);
    putText(record, 78, directory.dataDir);
    putText(record, 306, directory.path);
    if (directory.by318) {
        record.replace(547, 32, std::string(32, '\xFF'));
    } else {
        record.replace(571, 8, std::string(8, '\xFF'));
    }
    return record;
}

// The whole file: the header, two viewable file types before the libraries
// (the other lists empty), the libraries, the directories, one text section.
inline std::string synchronetCnf(const std::vector<CnfLibrary>& libraries,
                                 const std::vector<CnfDirectory>& directories) {
    auto count = [](std::size_t value) {
        std::string bytes(2, '\0');
        putLittle(bytes, 0, value, 2);
        return bytes;
    };
    std::string file(152, '\0');
    file += count(0) + count(0) + count(2) + std::string(2 * 125, 'v');
    file += count(0) + count(0) + count(0) + count(0);
    file += count(libraries.size());
    for (const CnfLibrary& library : libraries) file += cnfLibraryRecord(library);
    file += count(directories.size());
    for (const CnfDirectory& directory : directories) file += cnfDirectoryRecord(directory);
    return file + count(1) + std::string(107, 't');
}

// main.cnf: `nodes` node folders, then the data folder.
inline std::string synchronetMainCnf(unsigned nodes, const std::string& data) {
    std::string file(229 + 64 * nodes + 64 * 4, '\0');
    putLittle(file, 227, nodes, 2);
    for (unsigned node = 0; node < nodes; ++node)
        putText(file, 229 + 64 * node, "../node" + std::to_string(node + 1) + "/");
    putText(file, 229 + 64 * nodes, data);
    return file;
}

}  // namespace zel::test
