// The board's lists kept in TOML (Talisman's, Maximus NG's), parsed whole
// with toml++ behind the guard that keeps it from the inputs it is not safe
// on. For the readers of those lists only.
#pragma once

#include <toml++/toml.h>

#include <string>

#include "areas/list_parts.h"

namespace zel {

// The file's text parsed; where it does not parse, the board loads nothing
// of it, and neither does this: the run error of a list the board could not
// load, naming `path`. `codePage437` says how the text was written.
inline toml::table parsedToml(const std::string& path, const std::string& bytes,
                              bool& codePage437) {
    std::string text = parserText(bytes, codePage437);
    std::string refused = tomlTextRefused(text);
    if (!refused.empty()) failListNotLoaded(path, refused);
    try {
        return toml::parse(text);
    } catch (const toml::parse_error& failure) {
        failListNotLoaded(path, "line " + std::to_string(failure.source().begin.line) + ": " +
                                    echoCutMessage(std::string(failure.description())));
    }
}

}  // namespace zel
