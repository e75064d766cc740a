// Finding files named the DOS way on this host: a listing path written under
// DOS ("C:\PCB\DIR1", "FILES\Util.Lst"), and the names a FILES.BBS lists in
// its folder ("PKZ204G.EXE" for "pkz204g.exe").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Where a DOS-made path is, or why it is not there.
struct DosPathFound {
    std::string path;  // empty when there is none
    int code = 0;      // then 2 when the last name is missing and 3 when a folder on the way
                       // is; where a folder on the way may not be read, its reason's (5)
    int error = 0;     // and the system's reason (ENOTDIR where a file stands for a folder)
};

// Backslashes taken as folder separators, a drive letter dropped, each name
// matched without regard to case (an exact match first; of several, the
// first in sorted order). A path of no name ("\", "C:\", "C:") is the root
// folder or the current one.
DosPathFound findDosPath(const std::string& written);

// The names in one folder, ready to be matched the DOS way by findDosName.
struct DosFolder {
    std::string path;
    std::vector<std::string> names;  // sorted where two of them fold alike
    // The names folded to lower case, open-addressed: 0 for an empty slot, else the fold's hash in
    // the high 32 bits (so that most slots of other folds are passed over
    // without a look at their names) and 1 + the index of the first name (in
    // sorted order) that folds so in the low 32.
    std::vector<std::uint64_t> slots;
    bool foldsAlike = false;  // two names differ only in case
    // Where the folder was read with its sizes: each name's regular file
    // size (a link's followed), -1 for anything else.
    std::vector<std::int64_t> sizes;
    bool sized = false;
};

// Lists the folder through the file services; false when it cannot be read,
// with the system's reason in `error`.
bool readDosFolder(const std::string& path, DosFolder& folder, int& error);
// The same, each entry looked at once as the folder is read, for its size.
bool readSizedDosFolder(const std::string& path, DosFolder& folder, int& error);

// The path of the folder's entry named `wanted`: the exact name if there is
// one, else the first in sorted order of those equal to it without regard to
// case (ASCII letters). Empty when none is.
std::string findDosName(const DosFolder& folder, std::string_view wanted);

// The size of the regular file of that name in the folder, matched the DOS
// way, or -1 when there is none: no such name, a folder, or a file that
// cannot be looked at.
std::int64_t regularFileSize(const DosFolder& folder, std::string_view name);
// The same for several names at once: the sizes of names[0 .. count).
void regularFileSizes(const DosFolder& folder, const std::string_view* names, std::size_t count,
                      std::int64_t* sizes);

}  // namespace zel
