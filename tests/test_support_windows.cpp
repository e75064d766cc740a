// The test helpers on Windows: temporary folders under the user's temporary
// folder, files by their UTF-8 names, and the built tool started as a
// process of its own with no console, as the task scheduler starts it.
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

#include "test_support.h"
#include "textio/windows_system.h"

namespace zel::test {

namespace {

// Backslashes only: Wine takes a path that starts with a slash for a Unix path.
std::filesystem::path pathOf(const std::string& utf8) {
    // Forward slashes are turned round after the conversion, so callers can join test paths with
    // "/" as on POSIX.
    std::wstring name = wideFromUtf8(utf8);
    for (wchar_t& c : name) {
        if (c == L'/') c = L'\\';
    }
    return name;
}

// A command word quoted so that the C library's parsing gives it back unchanged.
std::wstring commandWord(const std::wstring& word) {
    // An empty word has to be quoted too, or it would vanish from the command line and shift the
    // words after it.
    if (!word.empty() && word.find_first_of(L" \t\"") == std::wstring::npos) return word;
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count as escapes only before a quote. One backslash and a quote in the word
        // become 2 + 1 = 3 backslashes and the quote; before another character they go out as they
        // came.
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out += c;
    }
    // Backslashes at the end now stand before the closing quote, so they are doubled, or the last
    // one would escape it.
    out.append(backslashes * 2, L'\\');
    return out + L"\"";
}

// The TRUE in the security attributes lets a child process inherit the handle. The caller closes
// it.
HANDLE inheritable(const std::string& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES security{sizeof security, nullptr, TRUE};
    return CreateFileW(pathOf(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &security,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

TempFolder::TempFolder() {
    std::random_device seed;
    std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::filesystem::path folder = base / ("zel_cnt_test." + std::to_string(seed()));
        // A name already taken gives false and the next random number is tried; other failures
        // throw at once.
        if (std::filesystem::create_directory(folder)) {
            path = utf8FromWide(folder.generic_wstring());
            return;
        }
    }
    throw std::runtime_error("cannot make a temporary folder");
}

TempFolder::~TempFolder() {
    std::error_code ignored;  // a leftover temporary folder is harmless
    std::filesystem::remove_all(pathOf(path), ignored);
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(pathOf(path), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // One check covers a failed open as well, since a stream that did not open stays in its failed
    // state.
    if (!file) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
    std::ifstream file(pathOf(path), std::ios::binary);
    if (!file) throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file makes this insertion set the fail bit of the string stream, but str() still
    // gives the empty text.
    bytes << file.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    return GetFileAttributesW(pathOf(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> folderEntries(const std::string& path) {
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be opened gives an empty list, not an exception. The names are sorted
    // because the system promises no order.
    for (const auto& entry : std::filesystem::directory_iterator(pathOf(path), error)) {
        names.push_back(utf8FromWide(entry.path().filename().wstring()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

int makeFolder(const std::string& path) {
    if (CreateDirectoryW(pathOf(path).c_str(), nullptr)) return 0;
    // Failure is reported in the manner of POSIX mkdir, by -1 and errno, so that tests can use
    // either system's helper alike.
    errno = errnoFromWindows(GetLastError());
    return -1;
}

void makeFolders(const std::string& path) { std::filesystem::create_directories(pathOf(path)); }

std::string nullDevice(const std::string&) { return "NUL"; }

bool makeFullDevice(const std::string&) { return false; }

// Output goes to files, not pipes: the wait below reads nothing meanwhile, and a full pipe would
// block both processes for good.
ToolRun runTool(const std::vector<std::string>& arguments, const std::string& folder) {
    TempFolder capture;
    std::string outPath = capture / "out", errPath = capture / "err";
    HANDLE out = inheritable(outPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE err = inheritable(errPath, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE none = inheritable("NUL", GENERIC_READ, OPEN_EXISTING);
    std::wstring binary = wideFromUtf8(ZEL_CNT_BINARY);
    // CreateProcessW may write into its command line, so this is a string of its own that can be
    // changed. The program's name comes first, as argv[0].
    std::wstring command = commandWord(binary);
    for (const std::string& word : arguments) command += L" " + commandWord(wideFromUtf8(word));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = none;
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process{};
    std::wstring here = wideFromUtf8(folder);
    ToolRun run;
    // No console, as under the task scheduler.
    if (CreateProcessW(binary.c_str(), command.data(), nullptr, nullptr, TRUE, DETACHED_PROCESS,
                       nullptr, here.c_str(), &startup, &process)) {
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD status = 0;
        GetExitCodeProcess(process.hProcess, &status);
        run.status = static_cast<int>(status);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // The handles are closed whether or not the process started. If it did not, both files are
    // there but empty.
    for (HANDLE handle : {out, err, none}) CloseHandle(handle);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace zel::test
