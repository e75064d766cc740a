// Reading HJSON, the relaxed JSON that ENiGMA's config/config.hjson is
// written in: comments (#, // and /* */), keys without quotes, strings with
// double or single quotes, quoteless strings to the end of their line,
// ''' multi-line strings, commas optional at line ends, and the braces of
// the root object optional. The value comes out as nlohmann's JSON; this
// header needs only nlohmann's declarations, not the library itself.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace zel {

// Objects and arrays nested deeper than this are a syntax error, so that no
// input can run the reader out of stack.
constexpr std::size_t kHjsonMostDepth = 1000;

// Where and why a text is not HJSON. `line` counts from 1.
struct HjsonFailure {
    std::size_t line = 0;
    std::string reason;
};

// Reads `text` (UTF-8, a byte order mark at its start allowed) as HJSON.
// True with the value in `value`; false with `failure` saying where and why,
// and `value` left as it was. An empty text, or one of comments alone, is
// an empty object. `Value` is nlohmann::json, or nlohmann::ordered_json,
// whose objects keep their members in the text's order (a board's areas).
template <typename Value>
bool parseHjson(std::string_view text, Value& value, HjsonFailure& failure);

}  // namespace zel
