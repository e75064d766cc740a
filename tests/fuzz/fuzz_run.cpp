// Fuzzes a whole run over files kept in memory. The input's first byte
// chooses the run: its low three bits the listing style, the next three the
// report's format, the top bit --check. The rest is a configuration and up
// to four listings ("l0" to "l3"), split by the bytes "%%". Whatever they
// hold, a run completes with a whole report or stops with a run error,
// leaving the earlier report as it was (under base, a listing that is no
// base is one); a check writes no report and ends
// its findings with their count.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "console/console.h"
#include "fuzz/memory_files.h"
#include "report/report.h"
#include "run/run.h"
#include "tally/tally.h"
#include "textio/run_error.h"

using namespace zel;

namespace {

// The command words the first byte chooses.
std::vector<std::string> argumentsOf(std::uint8_t choice, bool& check, bool& pcboardFormat,
                                     bool& asBases) {
    const ListingStyleRow& style = kListingStyles[(choice & 7) % std::size(kListingStyles)];
    const ReportDialectRow& format = kReportDialects[(choice >> 3 & 7) % std::size(kReportDialects)];
    check = (choice & 0x80) != 0;
    asBases = style.style == ListingStyle::base;
    pcboardFormat = format.dialect == ReportDialect::pcboard;
    std::vector<std::string> arguments = {std::string("--listing=") + style.name,
                                          std::string("--format=") + format.name};
    if (check) arguments.push_back("--check");
    arguments.insert(arguments.end(), {"c.cfg", "r.bbs"});
    return arguments;
}

void splitIntoFiles(const std::string& input) {
    std::size_t start = 0;
    for (int part = 0; start <= input.size() && part < 5; ++part) {
        std::size_t split = input.find("%%", start);
        if (split == std::string::npos) split = input.size();
        fuzz::memoryFiles[part == 0 ? "c.cfg" : "l" + std::to_string(part - 1)] =
            input.substr(start, split - start);
        start = split + 2;
    }
}

// What a run that completed must have left.
void expectOutcome(int status, bool check, bool pcboardFormat) {
    const std::string& report = fuzz::memoryFiles["r.bbs"];
    if (check) {
        if (status != 0 && status != 10) std::abort();
        if (report != "old report") std::abort();
        const std::string& out = fuzz::memoryFiles[fuzz::kStandardOutput];
        if (out.size() < 2 || out.back() != '\n') std::abort();
        std::size_t lastLine = out.rfind('\n', out.size() - 2);
        lastLine = lastLine == std::string::npos ? 0 : lastLine + 1;
        if (out.compare(lastLine, 9, "zel_cnt: ") != 0) std::abort();
        return;
    }
    if (status != 0 || report == "old report" || report.empty()) std::abort();
    if (!pcboardFormat) return;
    if (report.rfind("@CLS@\r\n", 0) != 0) std::abort();
    if (report.find("  @X0BTotal MegaBytes:    @X09") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool check = false, pcboardFormat = false, asBases = false;
    std::vector<std::string> arguments = argumentsOf(data[0], check, pcboardFormat, asBases);
    fuzz::useMemoryFiles();
    fuzz::memoryFiles.clear();
    fuzz::memoryReadLimit = 1 << 20;
    splitIntoFiles(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    fuzz::memoryFiles["r.bbs"] = "old report";

    // The console is drawn into a temporary file of the fuzzer's own (never a
    // device of the machine's), from its start each time.
    static int nowhere = ::fileno(std::tmpfile());
    ::lseek(nowhere, 0, SEEK_SET);
    ConsoleScreen console;
    attachConsole(console, nowhere, 25, 80, true);
    try {
        expectOutcome(runCount(arguments, console), check, pcboardFormat);
    } catch (const RunError& error) {
        // Only missing files can fail here, and under base a file that is
        // no base the tool knows.
        bool missing = error.code == 2 || error.code == 3;
        if (!missing && !(asBases && error.code == kDosInvalidData)) std::abort();
        if (fuzz::memoryFiles["r.bbs"] != "old report") std::abort();
        for (const auto& file : fuzz::memoryFiles) {
            if (file.first.find("TMP000") != std::string::npos) std::abort();  // left behind
        }
    }
    return 0;
}
