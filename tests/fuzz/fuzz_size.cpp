// Fuzzes the size field: the parser must agree with the rule written out
// plainly, and a file line must add the same size however it is read.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tally/listing_lines.h"

using namespace zel;

namespace {

// Blanks, an optional sign, then decimal digits or "$" and hexadecimal
// digits, to the end of the field; anything else is 0.
std::int64_t plainRule(const std::string& field) {
    std::size_t at = field.find_first_not_of(' ');
    if (at == std::string::npos) return 0;
    bool negative = field[at] == '-';
    if (field[at] == '+' || field[at] == '-') ++at;
    int base = 10;
    if (at < field.size() && field[at] == '$') {
        base = 16;
        ++at;
    }
    if (at == field.size()) return 0;
    std::int64_t value = 0;
    for (; at < field.size(); ++at) {
        char c = field[at];
        int digit = c >= '0' && c <= '9'                 ? c - '0'
                    : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                    : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                         : -1;
        if (digit < 0) return 0;
        value = value * base + digit;
    }
    return negative ? -value : value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string field(reinterpret_cast<const char*>(data), size < 8 ? size : 8);
    if (parseSize(field) != plainRule(field)) std::abort();
    std::string line = "FILENAME.ZIP " + field;
    if (size > 8) line.append(reinterpret_cast<const char*>(data) + 8, size - 8);
    DirectoryTally tally;
    countPcboardLine(tally, line);
    if (tally.fileCount != 1 || tally.byteTotal != plainRule(field)) std::abort();
    return 0;
}
