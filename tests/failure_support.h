// What the failure tests build their configurations from, in
// failure_test.cpp and failure_posix_test.cpp alike.
#pragma once

#include <string>

#include "test_support.h"

namespace zel::test {

inline std::string entry(const std::string& path, const std::string& description) {
    return entryLine(path, description);
}

inline const std::string kHeaders = dosLines({"h1", "h2", "h3", "h4", "h5"});

}  // namespace zel::test
