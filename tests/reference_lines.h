// The line rules written out byte by byte, as plainly as they are stated: the
// reference the buffered reader must agree with, in the tests and the fuzzers.
#pragma once

#include <string>
#include <vector>

namespace zel::test {

inline std::vector<std::string> referenceLines(const std::string& bytes) {
    std::string data = bytes.substr(0, bytes.find('\x1a'));  // Ctrl-Z ends the file
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < data.size()) {
        std::string line;
        while (at < data.size() && data[at] != '\r' && data[at] != '\n' && line.size() < 255) {
            line += data[at++];
        }
        if (line.size() == 255) {  // the rest of a long line is lost
            while (at < data.size() && data[at] != '\r' && data[at] != '\n') ++at;
        }
        if (at < data.size()) {  // CR, LF, or CR LF as one line end
            if (data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n') ++at;
            ++at;
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace zel::test
