// What the Windows parts of the tool share: text conversions and errors.
//
// Windows names files and passes arguments in UTF-16; the tool handles them
// as UTF-8. A name may hold a lone surrogate, which no UTF-8 text can: it is
// kept as the three bytes UTF-8 would give it if it were a character (the
// form called WTF-8), so that every name converts back exactly as it came.
#pragma once

#include <string>
#include <string_view>

namespace zel {

std::string utf8FromWide(std::wstring_view wide);
std::wstring wideFromUtf8(std::string_view bytes);

// The errno value whose run-error code is the one DOS gave this error number
// (run_error_windows.cpp, beside the run error's own mapping).
int errnoFromWindows(unsigned long error);
// Sets errno from a Windows error number and gives -1, as the file services fail.
int failWithWindowsError(unsigned long error);

// A path as Windows' file calls take it. A slash is a separator there as a
// backslash is, but Wine takes a path that starts with one for a Unix path:
// backslashes mean the same to both.
std::wstring windowsPathName(const char* path);

struct FolderEntry;
struct FolderStream;
// The folder search behind the file services' folder streams
// (folder_stream_windows.cpp).
FolderStream* openWindowsFolder(const char* path);
int readWindowsFolder(FolderStream* folder, FolderEntry& entry);
int windowsEntryStatus(FolderStream* folder, const char* name, struct stat* info);
int closeWindowsFolder(FolderStream* folder);

}  // namespace zel
