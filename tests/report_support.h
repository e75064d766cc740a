// What the report's tests and its picture tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

namespace zel {

// The example area as a web page, written in `folder`.
inline std::string exampleHtml(const std::string& folder) {
    std::string page = folder + "/zel_cnt.html";
    test::ToolRun run = test::runTool({"--format=html", "examples/zel_cnt.cfg", page}, ZEL_SOURCE_DIR);
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    return test::readFile(page);
}

}  // namespace zel
