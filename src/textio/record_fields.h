// The fields of a packed little-endian record, as DOS and Pascal programs
// wrote them: integers of 16, 24, 32 and 64 bits, Pascal strings (a length
// byte, then room for the text) and NUL-terminated C strings. One set for
// the file bases and the boards' lists of areas alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace zel {

inline std::uint32_t le16(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8;
}
inline std::uint32_t le24(const unsigned char* at) {
    return le16(at) | static_cast<std::uint32_t>(at[2]) << 16;
}
inline std::uint32_t le32(const unsigned char* at) {
    return le24(at) | static_cast<std::uint32_t>(at[3]) << 24;
}
inline std::uint64_t le64(const unsigned char* at) {
    return le32(at) | static_cast<std::uint64_t>(le32(at + 4)) << 32;
}

// A Pascal string of `room` characters (the field takes room + 1 bytes): by
// its length byte, the bytes past the length ignored. nullopt-like: `fits`
// is false where the length byte runs past the field.
inline std::string_view pascalString(const unsigned char* field, std::size_t room, bool& fits) {
    std::size_t length = field[0];
    fits = length <= room;
    return {reinterpret_cast<const char*>(field + 1), fits ? length : room};
}
// A NUL-terminated text in a field of `room` bytes; `ended` is false where
// no NUL ends it within the field (the whole field is then the text).
inline std::string_view cString(const unsigned char* field, std::size_t room, bool& ended) {
    const void* nul = std::memchr(field, 0, room);
    ended = nul != nullptr;
    std::size_t length =
        ended ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - field) : room;
    return {reinterpret_cast<const char*>(field), length};
}

}  // namespace zel
