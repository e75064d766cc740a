/*
 * Gives the tests their POSIX file helpers and runs the built tool in a child process, capturing
 * what it prints and how it ends. runTool and runToolWithFileLimit are thin fronts for
 * runToolAndSignal, which forks, sets up the child's session, folder and descriptors, and lets
 * execTool replace the child. The parent polls against a deadline, then reads the captured files
 * before their temporary folder is removed. The child's order matters: standard files first, then
 * closing the other descriptors, then the open file limit.
 */
#include "test_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace zel::test {

TempFolder::TempFolder() {
    const char* base = std::getenv("TMPDIR");
    // mkdtemp overwrites the six X in place, so the pattern must be a writable string and holds
    // the real name afterwards. An empty TMPDIR counts as unset.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zel_cnt_test.XXXXXX";
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempFolder::~TempFolder() {
    // A folder left without write or search permission would stop rm from emptying it, so the
    // owner's rights are given back first.
    std::string command = "chmod -R u+rwx '" + path + "' 2>/dev/null; rm -rf '" + path + "'";
    if (std::system(command.c_str()) != 0) {
        // A leftover temporary folder is harmless.
    }
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file puts this stream into a failed state, as nothing was inserted, but str() still
    // gives the empty text.
    bytes << file.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    struct stat info;
    // lstat looks at the link itself, so a symbolic link that leads nowhere counts as existing.
    return ::lstat(path.c_str(), &info) == 0;
}

int makeFolder(const std::string& path) { return ::mkdir(path.c_str(), 0755); }

void makeFolders(const std::string& path) { std::filesystem::create_directories(path); }

namespace {

// A character device node like the machine's memory devices (major 1), that
// can be opened for writing where it is.
bool makeMemoryDevice(const std::string& path, unsigned minor) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) return false;
    // Making a node can succeed where opening it is refused, as on a nodev mount, so it is opened
    // once and removed again if that fails.
    int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

std::string nullDevice(const std::string& folder) {
    std::string path = folder + "/null";
    if (!fileExists(path) && !makeMemoryDevice(path, 3)) writeFile(path, "");
    return path;
}

bool makeFullDevice(const std::string& path) { return makeMemoryDevice(path, 7); }

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* folder = ::opendir(path.c_str())) {
        while (dirent* entry = ::readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(folder);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void execTool(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    std::string binary = ZEL_CNT_BINARY;
#if defined(ZEL_CNT_EMULATOR)
    // A tool built for another processor runs through the build's emulator.
    std::string emulator = ZEL_CNT_EMULATOR;
    argv.push_back(emulator.data());
#endif
    argv.push_back(binary.data());
    // argv holds bare pointers into these strings, so the copies must live, unchanged, until
    // execvp has read them.
    std::vector<std::string> copies = arguments;
    for (std::string& word : copies) argv.push_back(word.data());
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(121);
}

std::string toolCommand() {
#if defined(ZEL_CNT_EMULATOR)
    return std::string(ZEL_CNT_EMULATOR) + " " + ZEL_CNT_BINARY;
#else
    return ZEL_CNT_BINARY;
#endif
}

// Long enough for the slowest run under an emulator.
constexpr long kToolDeadlineMs = 300 * 1000;

ToolRun runToolAndSignal(const std::vector<std::string>& arguments, const std::string& folder,
                         const std::string& heldAt, int signal, int openFileLimit) {
    TempFolder capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    pid_t child = ::fork();
    if (child == 0) {
        // No controlling terminal, as under cron: a new session without one.
        ::setsid();
        if (::chdir(folder.c_str()) != 0) ::_exit(120);
        standardFilesInto(outPath, errPath);
        ::close_range(3, ~0u, 0);  // nothing the test runner holds open reaches the tool
        if (openFileLimit > 0) {
            // The limit bounds descriptor numbers: with 5, the tool has 3 and 4 left beside its
            // standard files.
            rlimit limit{static_cast<rlim_t>(openFileLimit), static_cast<rlim_t>(openFileLimit)};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        }
        execTool(arguments);
    }
    // A tool that hangs, or ends before it opens the FIFO, fails the test
    // instead of holding it up: each wait has a deadline.
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    // Both loops below add to this one count, so waiting for the FIFO and waiting for the end
    // share a single deadline.
    long waitedMs = 0;
    // One look whether the tool has ended, then a millisecond's wait if not.
    auto waitAMoment = [&] {
        ended = ::wait4(child, &status, WNOHANG, &usage);
        if (ended == 0) {
            ::usleep(1000);
            ++waitedMs;
        }
    };
    int feeder = -1;
    if (!heldAt.empty()) {
        // The FIFO opens for writing only once the run has opened it to read.
        while ((feeder = ::open(heldAt.c_str(), O_WRONLY | O_NONBLOCK)) < 0 && ended == 0 &&
               waitedMs < kToolDeadlineMs)
            waitAMoment();
        // The feeder stays open, writing nothing, until the tool has ended: closing it here would
        // give the tool an end of file instead of a wait.
        if (feeder >= 0) ::kill(child, signal);
    }
    while (ended == 0 && waitedMs < kToolDeadlineMs) waitAMoment();
    bool hung = ended == 0;
    if (hung) {
        ::kill(child, SIGKILL);
        ::wait4(child, &status, 0, &usage);
    }
    if (feeder >= 0) ::close(feeder);
    ToolRun run;
    run.peakMemoryKib = usage.ru_maxrss;
    // A tool killed by SIGINT, number 2, gives 130. A hung one comes out as 137 here and is set to
    // -1 below.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    if (hung) {
        run.status = -1;
        run.err += "[test: the tool was still running after " +
                   std::to_string(kToolDeadlineMs / 1000) + " s and was killed]";
    }
    return run;
}

void standardFilesInto(const std::string& outPath, const std::string& errPath) {
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int none = ::open("/dev/null", O_RDONLY);
    ::dup2(none, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
}

bool waitForChild(pid_t child, int& status, long deadlineMs) {
    pid_t ended = 0;
    // Each round is one look and about a millisecond's sleep, so a deadline of 0 kills the child
    // without looking at all.
    for (long waited = 0; waited < deadlineMs && ended == 0; ++waited) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0) ::usleep(1000);
    }
    if (ended != 0) return true;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder) {
    return runToolAndSignal(arguments, folder, "", 0);
}

ToolRun runToolWithFileLimit(const std::vector<std::string>& arguments, const std::string& folder,
                             int openFileLimit) {
    return runToolAndSignal(arguments, folder, "", 0, openFileLimit);
}

}  // namespace zel::test
