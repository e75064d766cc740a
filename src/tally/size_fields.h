// The fields of a listing line as the scan reads them: where the size field
// and the date stand, and the readers of those fields that run for every
// line (inline, so that the scan's loops keep them in registers).
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace zel {

inline bool isDecimalDigit(char c) { return static_cast<unsigned char>(c - '0') < 10; }

constexpr std::size_t kSizeColumn = 14;
constexpr std::size_t kSizeWidth = 8;
constexpr std::size_t kHeadWidth = kSizeColumn + kSizeWidth - 1;  // all a line's count depends on
constexpr std::size_t kDateColumn = 24;
constexpr std::size_t kDateWidth = 8;
constexpr std::size_t kEntryWidth = kDateColumn + kDateWidth - 1;  // all an entry depends on

// The usual size field, eight bytes of blanks and then decimal digits, or of
// blanks alone, read in one go: the bytes are tested and turned into digits
// together in one 64-bit word. False for any other field.
inline bool readPlainSize(const char* field, std::int64_t& size) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    std::uint64_t bytes;
    std::memcpy(&bytes, field, sizeof bytes);      // the first character is the lowest byte
    std::uint64_t digits = bytes ^ (kOnes * '0');  // a digit byte becomes 0 to 9
    std::uint64_t notDigit = (((digits & kLowBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
    std::uint64_t blanks = bytes ^ (kOnes * ' ');  // a blank byte becomes 0
    std::uint64_t blank = ~(((blanks & kLowBits) + kLowBits) | blanks) & kHighBits;
    std::uint64_t digit = ~notDigit & kHighBits;
    if ((digit | blank) != kHighBits) return false;  // a sign, "$", a tab, a letter...
    std::uint64_t firstDigit = digit & (~digit + 1);
    if (digit != 0 && blank > firstDigit) return false;  // a blank after a digit
    digits &= ~((blank >> 7) * 0xFF);                    // leading blanks count as zeros
    // Pairs, then fours, then all eight digits: 8 = 2 x 2 x 2.
    digits = digits * 10 + (digits >> 8);
    digits = ((digits & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
              ((digits >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >>
             32;
    size = static_cast<std::int64_t>(digits);
    return true;
}

// "MM-DD-YY" or "MM/DD/YY", its eight bytes tested together in one 64-bit
// word: six digits and the same separator twice. The values are not looked
// at: listings hold months 00 and years such as 102.
inline bool isEntryDate(const char* date) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighBits = kOnes * 0x80, kLowBits = kOnes * 0x7F;
    constexpr std::uint64_t kDigitPlaces = 0x8080008080008080ull;  // all but the third and sixth
    std::uint64_t bytes;
    std::memcpy(&bytes, date, sizeof bytes);  // the first character is the lowest byte
    std::uint64_t digits = bytes ^ (kOnes * '0');
    std::uint64_t notDigit = (((digits & kLowBits) + kOnes * (0x80 - 10)) | digits) & kHighBits;
    unsigned first = (bytes >> 16) & 0xFF, second = (bytes >> 40) & 0xFF;
    return ((notDigit & kDigitPlaces) == 0) & (first == second) & ((first | 2) == '/');
}

// The size field of a file line: blanks, an optional sign, then decimal digits
// or "$" and hexadecimal digits, running to the end of the field. Anything
// else gives 0; it never fails.
std::int32_t parseSize(std::string_view field);

// A size field right-aligned in its eight columns in a form other than
// blanks and decimal digits: an optional sign and "$", or commas.
bool readOtherEntrySize(const char* field, std::int64_t& size);

// The whole of `word` as a size: an optional sign, then decimal digits or "$"
// and hexadecimal digits; or one to three digits, then groups of a comma and
// exactly three digits ("11,392"). At most 15 digits. False, with `size`
// untouched, for anything else.
bool readSignedSize(std::string_view word, std::int64_t& size);
bool readGroupedSize(std::string_view word, std::int64_t& size);

}  // namespace zel
