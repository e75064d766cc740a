// What the whole-run tests build and expect, in run_test.cpp and
// run_posix_test.cpp alike: a listing of one file, plain header lines, and
// the report's opening and closing blocks.
#pragma once

#include <cstdint>
#include <string>

#include "test_support.h"

namespace zel::test {

inline const std::string kRule(66, '\xC4');

// A listing of one file of this many bytes.
inline std::string oneFileListing(std::int64_t bytes) {
    std::string size = std::to_string(bytes);
    return dosLines({"FILE.ZIP     " + blanks(8 - size.size()) + size + " 01-01-94  x"});
}

// A directory's line of the report in the default dialect.
inline std::string directoryLine(int number, long long files, long long bytes,
                                 const std::string& description) {
    auto field = [](long long value, std::size_t width) {
        std::string digits = std::to_string(value);
        return blanks(width - digits.size()) + digits;
    };
    return "@X0F" + field(number, 5) + "@X0A" + field(files, 10) + "@X0C" + field(bytes, 15) +
           "  @X0B" + description + "\r\n";
}

inline std::string closingBlock(int directories, int files, int megabytes) {
    auto field = [](int value) {
        std::string digits = std::to_string(value);
        return blanks(10 - digits.size()) + digits;
    };
    return "\r\n@X13" + kRule + "@X07\r\n\r\n" + "  @X0BTotal Directories:  @X0D" +
           field(directories) + "\r\n" + "  @X0BTotal Files:        @X0E" + field(files) + "\r\n" +
           "  @X0BTotal MegaBytes:    @X09" + field(megabytes) + "\r\n\r\n";
}

inline const std::string kPlainHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});
inline const std::string kPlainOpening =
    "@CLS@\r\nh1@X07\r\nh2@X07\r\nh3@X07\r\nh4@X07\r\nh5@X07\r\n\r\n";

}  // namespace zel::test
