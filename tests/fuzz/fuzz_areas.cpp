// Fuzzes the boards' lists of file areas (--areas) over files kept in
// memory. The input's first byte chooses the run: its low four bits the
// list's name, and so the kinds it may be (file.ini, file.cnf, dirs.json,
// dirs.dat, fbases.dat, FBASES.DAT, fileconfs.toml, config.hjson,
// filearea.ctl, file/areas.toml, or a name of no kind, known by its
// content), the next bit --check, the one after --listing=folder. The rest
// is the list, then the files beside it that its kind reads, split by the
// bytes "%%": Synchronet's main.ini, Talisman's conference fb_a.toml,
// Mystic's mystic.dat, Synchronet's main.cnf. Whatever they hold, a run
// completes with a whole report, or is a wrong call (no list of areas), or
// stops with a run error of a list not loaded or a part of it not there
// (where the list is read) or of an area's base that cannot be read (where
// a listing is), leaving the earlier report as it was; a check writes no
// report and ends its findings with their count.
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
#include "run/run.h"
#include "textio/exit_status.h"
#include "textio/run_error.h"

using namespace zel;

namespace {

const char* const kListNames[] = {
    "file.ini",       "file.cnf",     "dirs.json",    "dirs.dat",        "fbases.dat", "FBASES.DAT",
    "fileconfs.toml", "config.hjson", "filearea.ctl", "file/areas.toml", "areas.lst"};
const char* const kBesideNames[] = {"main.ini", "fb_a.toml", "mystic.dat", "main.cnf"};

std::vector<std::string> argumentsOf(std::uint8_t choice, bool& check, std::string& list) {
    list = kListNames[(choice & 15) % std::size(kListNames)];
    check = (choice & 0x10) != 0;
    std::vector<std::string> arguments = {"--areas=" + list};
    if (choice & 0x20) arguments.push_back("--listing=folder");
    if (check) arguments.push_back("--check");
    arguments.insert(arguments.end(), {"c.cfg", "r.bbs"});
    return arguments;
}

void splitIntoFiles(const std::string& input, const std::string& list) {
    std::size_t start = 0;
    for (std::size_t part = 0; start <= input.size() && part <= std::size(kBesideNames); ++part) {
        std::size_t split = input.find("%%", start);
        if (split == std::string::npos) split = input.size();
        fuzz::memoryFiles[part == 0 ? list : kBesideNames[part - 1]] =
            input.substr(start, split - start);
        start = split + 2;
    }
}

// What a run that ended without a run error must have left.
void expectOutcome(int status, bool check) {
    const std::string& report = fuzz::memoryFiles["r.bbs"];
    if (status == kExitUsage) {  // no list of areas: nothing written
        if (report != "old report") std::abort();
        return;
    }
    if (check) {
        if (status != kExitComplete && status != kExitFindings) std::abort();
        if (report != "old report") std::abort();
        const std::string& out = fuzz::memoryFiles[fuzz::kStandardOutput];
        if (out.size() < 2 || out.back() != '\n') std::abort();
        std::size_t lastLine = out.rfind('\n', out.size() - 2);
        lastLine = lastLine == std::string::npos ? 0 : lastLine + 1;
        if (out.compare(lastLine, 9, "zel_cnt: ") != 0) std::abort();
        return;
    }
    if (status != kExitComplete || report == "old report" || report.empty()) std::abort();
    if (report.rfind("@CLS@\r\nh1@X07\r\n", 0) != 0) std::abort();
    if (report.find("  @X0BTotal MegaBytes:    @X09") == std::string::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    bool check = false;
    std::string list;
    std::vector<std::string> arguments = argumentsOf(data[0], check, list);
    fuzz::useMemoryFiles();
    fuzz::memoryFiles.clear();
    fuzz::memoryReadLimit = 1 << 20;
    splitIntoFiles(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), list);
    fuzz::memoryFiles["c.cfg"] = "h1\r\nh2\r\nh3\r\nh4\r\nh5\r\n";
    fuzz::memoryFiles["r.bbs"] = "old report";

    // The console is drawn into a temporary file of the fuzzer's own.
    static int nowhere = ::fileno(std::tmpfile());
    ::lseek(nowhere, 0, SEEK_SET);
    ConsoleScreen console;
    attachConsole(console, nowhere, 25, 80, true);
    try {
        expectOutcome(runCount(arguments, console), check);
    } catch (const RunError& error) {
        // Where the list is read: a list not loaded (162), or a part of it,
        // a conference's file, not there (2, 3). Where an area's base is
        // read: one not there, one that is no base the tool knows (13), one
        // SQLite calls malformed (162), a folder (5).
        int code = error.code;
        bool missing = code == kDosFileNotFound || code == kDosPathNotFound;
        if (error.point == FailurePoint::readConfig) {
            if (!missing && code != kDosGeneralFailure) std::abort();
        } else if (error.point == FailurePoint::openListing ||
                   error.point == FailurePoint::readListing) {
            if (!missing && code != kDosInvalidData && code != kDosGeneralFailure &&
                code != kDosAccessDenied)
                std::abort();
        } else {
            std::abort();
        }
        if (fuzz::memoryFiles["r.bbs"] != "old report") std::abort();
        for (const auto& file : fuzz::memoryFiles) {
            if (file.first.find("TMP000") != std::string::npos) std::abort();  // left behind
        }
    }
    return 0;
}
