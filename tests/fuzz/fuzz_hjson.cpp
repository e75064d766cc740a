// Fuzzes the HJSON reader: any bytes are read or refused, never a crash or a
// hang, however deep they nest. A refusal names a line of the text and a
// reason; a value read dumps as JSON, and that JSON, which is HJSON too,
// reads back as the same value.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "textio/hjson.h"

using namespace zel;

namespace {

std::size_t linesOf(std::string_view text) {
    std::size_t lines = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
            ++lines;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    nlohmann::json value = 7;
    HjsonFailure failure;
    if (!parseHjson(text, value, failure)) {
        if (failure.line == 0 || failure.line > linesOf(text) || failure.reason.empty()) std::abort();
        if (value != 7) std::abort();  // a refused text leaves the value alone
        return 0;
    }
    const std::string dumped = value.dump();  // throws, and so fails, on text that is not UTF-8
    nlohmann::json again;
    if (!parseHjson(dumped, again, failure) || again != value) std::abort();
    return 0;
}
