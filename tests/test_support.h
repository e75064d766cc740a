// Helpers shared by the tests: a private temporary folder, whole-file reads
// and writes, and running the built tool. test_support.cpp has them for
// POSIX systems, test_support_windows.cpp for Windows; paths are UTF-8 there.
#pragma once

#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>
#endif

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
int makeFolder(const std::string& path);                          // 0, or -1 and errno
void makeFolders(const std::string& path);                        // with those on the way

// Tests never write to the machine's own devices: where one is wanted, a
// node of the test's own is made in its folder, as the machine's are made.
// A device in `folder` that takes every byte and keeps none (as /dev/null;
// a plain file where no node can be made, NUL on Windows); its path.
std::string nullDevice(const std::string& folder);
// A device at `path` that takes no byte, as a full disk (as /dev/full).
// False where none can be made: not root, a folder on a nodev mount, Windows.
bool makeFullDevice(const std::string& path);

// A listing line in the usual layout: the name in columns 1 to 12, the size
// right-justified in columns 14 to 21, then the rest.
inline std::string listingLine(const std::string& name, const std::string& size,
                               const std::string& rest = "") {
    return name + std::string(13 - name.size(), ' ') + std::string(8 - size.size(), ' ') + size +
           rest;
}

inline std::string blanks(std::size_t count) { return std::string(count, ' '); }

// An entry line of a configuration: the listing path in columns 1 to 32, the
// description after.
inline std::string entryLine(const std::string& path, const std::string& description) {
    return path + blanks(32 - path.size()) + description;
}

// Lines joined with CR LF after each.
inline std::string dosLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

struct ToolRun {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
    long peakMemoryKib = 0;  // the run's peak resident set
};

#ifndef _WIN32
// In a child process: becomes the built zel_cnt with these arguments.
[[noreturn]] void execTool(const std::vector<std::string>& arguments);
#endif

// The built zel_cnt as the start of a shell command line.
std::string toolCommand();

// Runs the built zel_cnt with these arguments in `folder`, with no terminal
// (on Windows, with no console).
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder);

#ifndef _WIN32
// The same, but once the run has opened the FIFO `heldAt` to read from it
// (and so waits there for its first line), sends it `signal`.
ToolRun runToolAndSignal(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& heldAt, int signal, int openFileLimit = 0);

// In a child process: standard input from /dev/null, standard output and
// error into new files at these paths.
void standardFilesInto(const std::string& outPath, const std::string& errPath);

// Waits at most `deadlineMs` for the child to end, into `status`; one still
// running then is killed, and the wait gives false.
bool waitForChild(pid_t child, int& status, long deadlineMs);

// The same with at most this many open files (standard input, output and
// error included).
ToolRun runToolWithFileLimit(const std::vector<std::string>& arguments, const std::string& folder,
                             int openFileLimit);
#endif

}  // namespace zel::test
