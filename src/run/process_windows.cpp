// On Windows the command words come from the wide command line, kept exactly
// (as UTF-8, lone surrogates too), not from the narrow one the C library
// makes in the ANSI code page, which loses every name outside it. Standard
// input, output and error are set to binary: the C library would otherwise
// turn LF into CR LF, so that the run-error line would end in CR CR LF.
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <string>
#include <vector>

#include "run/run.h"
#include "textio/windows_system.h"

namespace zel {

void prepareProcess(int& argc, char**& argv) {
    for (int fd : {0, 1, 2}) _setmode(fd, _O_BINARY);
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return;  // out of memory: the narrow words are better than none
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    for (int i = 0; i < count; ++i) words.push_back(utf8FromWide(wide[i]));
    LocalFree(wide);
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    argc = count;
    argv = pointers.data();
}

}  // namespace zel
