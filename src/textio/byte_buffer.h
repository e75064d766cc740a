// Bytes put together before they are written: a block sized once, whose
// appends are a copy and an add. A report of many directories makes a dozen
// small appends a line, and std::string's are a call each.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "textio/short_text.h"

namespace zel {

struct ByteBuffer {
    std::string room;  // sized ahead; its first `used` bytes are the buffer's
    std::size_t used = 0;
};

// Makes room for `more` bytes after those held; the held ones stay. The
// room doubles, so that a buffer filled a little at a time is seldom moved.
inline void makeRoom(ByteBuffer& buffer, std::size_t more) {
    constexpr std::size_t kFirstRoom = 256;
    if (buffer.room.size() - buffer.used < more)
        buffer.room.resize(std::max({buffer.used + more, buffer.room.size() * 2, kFirstRoom}));
}

inline std::string_view bufferedText(const ByteBuffer& buffer) {
    return {buffer.room.data(), buffer.used};
}

inline void clearBuffer(ByteBuffer& buffer) { buffer.used = 0; }

inline void appendBytes(ByteBuffer& buffer, std::string_view text) {
    makeRoom(buffer, text.size());
    if (!text.empty()) std::memcpy(&buffer.room[buffer.used], text.data(), text.size());
    buffer.used += text.size();
}

// The value right-justified with blanks in `width` characters, never cut,
// as appendNumber writes it.
inline void appendNumberField(ByteBuffer& buffer, std::int64_t value, int width) {
    char digits[kDecimalDigitsMax];
    char* const end = digits + sizeof digits;
    const char* first = decimalDigits(value, end);
    std::size_t length = static_cast<std::size_t>(end - first);
    std::size_t blanks = width > 0 && length < static_cast<std::size_t>(width) ? width - length : 0;
    makeRoom(buffer, blanks + length);
    char* at = &buffer.room[buffer.used];
    std::memset(at, ' ', blanks);
    std::memcpy(at + blanks, first, length);
    buffer.used += blanks + length;
}

}  // namespace zel
