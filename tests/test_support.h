// Helpers shared by the tests: a private temporary folder, whole-file reads
// and writes, and running the built tool.
#pragma once

#include <string>
#include <vector>

namespace zel::test {

// A fresh folder removed with everything in it at the end of the test.
struct TempFolder {
    std::string path;
    TempFolder();
    ~TempFolder();
    std::string operator/(const std::string& name) const { return path + "/" + name; }
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::vector<std::string> folderEntries(const std::string& path);  // sorted names

// A listing line in the usual layout: the name in columns 1 to 12, the size
// right-justified in columns 14 to 21, then the rest.
std::string listingLine(const std::string& name, const std::string& size,
                        const std::string& rest = "");

// Lines joined with CR LF after each.
std::string dosLines(const std::vector<std::string>& lines);

struct ToolRun {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
    long peakMemoryKib = 0;  // the run's peak resident set
};

// In a child process: becomes the built zel_cnt with these arguments.
[[noreturn]] void execTool(const std::vector<std::string>& arguments);

// The built zel_cnt as the start of a shell command line.
std::string toolCommand();

// Runs the built zel_cnt with these arguments in `folder`, with no terminal.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder);

// The same, but once the run has opened the FIFO `heldAt` to read from it
// (and so waits there for its first line), sends it `signal`.
ToolRun runToolAndSignal(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& heldAt, int signal, int openFileLimit = 0);

// The same with at most this many open files (standard input, output and
// error included).
ToolRun runToolWithFileLimit(const std::vector<std::string>& arguments, const std::string& folder,
                             int openFileLimit);

}  // namespace zel::test
