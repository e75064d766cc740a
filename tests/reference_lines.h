// The line rules written out byte by byte, as plainly as they are stated: the
// reference the buffered reader must agree with, in the tests and the fuzzers.
#pragma once

#include <algorithm>
#include <cstdint>
#include <regex>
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

struct ReferenceCount {
    std::int64_t files = 0, bytes = 0;
};

// A size as the entries rule writes it, blanks and commas taken out: decimal
// or, after "$", hexadecimal, negated after a minus sign.
inline std::int64_t referenceSize(std::string size) {
    size.erase(std::remove(size.begin(), size.end(), ' '), size.end());
    size.erase(std::remove(size.begin(), size.end(), ','), size.end());
    std::size_t dollar = size.find('$');
    if (dollar == std::string::npos) return std::stoll(size);
    std::int64_t value = std::stoll(size.substr(dollar + 1), nullptr, 16);
    return size[0] == '-' ? -value : value;
}

// The entries a listing holds, read by two regular expressions. By columns:
// a first character that is no blank, twelve free characters, a size that
// takes columns 14 to 21 (blanks, then an optional sign and decimal digits or
// "$" and hexadecimal digits, or digits grouped by commas), two free columns,
// and a date MM-DD-YY or MM/DD/YY. Else by shape: a name, a size (the same
// forms, at most 15 digits) and a date (also MM-DD-YYYY, MM/DD/YYYY and
// YYYY-MM-DD) as words, separated by spaces and tabs.
inline ReferenceCount referenceEntries(const std::string& bytes) {
    static const std::regex byColumns(
        R"([^ ][\s\S]{12}( *(?:[+-]?(?:[0-9]+|\$[0-9A-Fa-f]+)|[0-9]{1,3}(?:,[0-9]{3})+)))"
        R"([\s\S]{2}[0-9]{2}([-/])[0-9]{2}\2[0-9]{2})");
    static const std::regex byShape(
        R"([^ \t]+[ \t]+([+-]?(?:[0-9]{1,15}|\$[0-9A-Fa-f]{1,15})|[0-9]{1,3}(?:,[0-9]{3}){1,4}))"
        R"([ \t]+(?:[0-9]{2}([-/])[0-9]{2}\2[0-9]{2}(?:[0-9]{2})?|[0-9]{4}-[0-9]{2}-[0-9]{2}))"
        R"((?:[ \t][\s\S]*)?)");
    ReferenceCount count;
    for (const std::string& line : referenceLines(bytes)) {
        std::smatch match;
        std::string head = line.substr(0, 31);
        if ((std::regex_match(head, match, byColumns) && match.length(1) == 8) ||
            std::regex_match(line, match, byShape)) {
            count.files += 1;
            count.bytes += referenceSize(match[1]);
        }
    }
    return count;
}

}  // namespace zel::test
