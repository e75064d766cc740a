// Fuzzes a whole run over files kept in memory. The input is a configuration
// and up to four listings ("l0" to "l3"), split by the bytes "%%". Whatever
// they hold, the run completes with a whole report or stops with a run error,
// leaving the earlier report as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "fuzz/memory_files.h"
#include "run/run.h"
#include "textio/run_error.h"

using namespace zel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    fuzz::useMemoryFiles();
    fuzz::memoryFiles.clear();
    fuzz::memoryReadLimit = 1 << 20;
    std::size_t start = 0;
    for (int part = 0; start <= input.size() && part < 5; ++part) {
        std::size_t split = input.find("%%", start);
        if (split == std::string::npos) split = input.size();
        fuzz::memoryFiles[part == 0 ? "c.cfg" : "l" + std::to_string(part - 1)] =
            input.substr(start, split - start);
        start = split + 2;
    }
    fuzz::memoryFiles["r.bbs"] = "old report";

    // The console is drawn into a temporary file of the fuzzer's own (never a
    // device of the machine's), from its start each time.
    static int nowhere = ::fileno(std::tmpfile());
    ::lseek(nowhere, 0, SEEK_SET);
    ConsoleScreen console;
    attachConsole(console, nowhere, 25, 80, true);
    try {
        if (runCount({"c.cfg", "r.bbs"}, console) != 0) std::abort();
        const std::string& report = fuzz::memoryFiles["r.bbs"];
        if (report.rfind("@CLS@\r\n", 0) != 0) std::abort();
        if (report.find("  @X0BTotal MegaBytes:    @X09") == std::string::npos) std::abort();
    } catch (const RunError& error) {
        if (error.code != 2 && error.code != 3) std::abort();  // only missing files can fail here
        if (fuzz::memoryFiles["r.bbs"] != "old report") std::abort();
        for (const auto& file : fuzz::memoryFiles) {
            if (file.first.find("TMP000") != std::string::npos) std::abort();  // left behind
        }
    }
    return 0;
}
