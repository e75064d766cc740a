// Reading an entry by its shape: name, size and date as words, wherever the
// columns put them. Hand-made and generated listings put the date one column
// early or late, or a size too wide for its columns; their entries are still
// entries. The values are not range-checked: listings hold months 00.
#include <cstdint>
#include <cstring>

#include "tally/listing_lines.h"
#include "tally/size_fields.h"

namespace zel {

namespace {

std::size_t skipBlanks(std::string_view line, std::size_t at) {
    while (at < line.size() && isBlank(line[at])) ++at;
    return at;
}

bool allDigits(std::string_view text) {
    for (char c : text) {
        if (!isDecimalDigit(c)) return false;
    }
    return true;
}

// Two digits, a separator, two digits, the same separator, then the rest of
// the date's digits.
bool isMonthFirstDate(std::string_view word) {
    char separator = word[2];
    return (separator == '-' || separator == '/') && word[5] == separator &&
           allDigits(word.substr(0, 2)) && allDigits(word.substr(3, 2)) &&
           allDigits(word.substr(6));
}

// MM-DD-YY, MM/DD/YY, MM-DD-YYYY, MM/DD/YYYY or YYYY-MM-DD, told apart by
// length and the place of the first separator.
bool isShapedDate(std::string_view word) {
    if (word.size() == 8) return isMonthFirstDate(word);
    if (word.size() != 10) return false;
    if (word[4] == '-') {
        return word[7] == '-' && allDigits(word.substr(0, 4)) && allDigits(word.substr(5, 2)) &&
               allDigits(word.substr(8));
    }
    return isMonthFirstDate(word);
}

// An entry in the form of hasDateEarlyShape, read by its columns as the
// words would read it: its size right-aligned blanks and decimal digits.
bool readDateEarlyEntry(std::string_view line, std::int64_t& size) {
    if (!hasDateEarlyShape(line)) return false;
    const char* field = line.data() + kSizeColumn - 1;
    std::int64_t value;
    if (!readPlainSize(field, value) || field[kSizeWidth - 1] == ' ') return false;
    size = value;
    return true;
}

}  // namespace

bool readShapedEntry(std::string_view line, std::int64_t& size) {
    if (line.empty() || isBlank(line[0])) return false;
    if (readDateEarlyEntry(line, size)) return true;
    std::size_t at = wordFrom(line, 0).size();
    std::size_t sizeAt = skipBlanks(line, at);
    if (sizeAt == at) return false;  // the line is its name alone
    std::string_view sizeWord = wordFrom(line, sizeAt);
    std::size_t dateAt = skipBlanks(line, sizeAt + sizeWord.size());
    if (dateAt == sizeAt + sizeWord.size()) return false;
    if (!isShapedDate(wordFrom(line, dateAt))) return false;
    std::int64_t value;
    if (!readSignedSize(sizeWord, value) && !readGroupedSize(sizeWord, value)) return false;
    size = value;
    return true;
}

}  // namespace zel
