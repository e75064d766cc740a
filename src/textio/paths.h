// Paths as the boards write them and the system takes them: a drive letter,
// joining a name to a folder, a path's last name, names compared without
// regard to case, and a system path in the form a configuration writes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zel {

// Whether the path starts with a drive letter and its colon: boards made
// under DOS and Windows write "C:\BBS\FILES".
bool startsWithDrive(std::string_view path);

// From the root ("/", "\"), or on a drive.
bool isAbsolutePath(std::string_view path);

// `name` under `folder`, as the boards join them: an absolute name stays as
// it is; "." or nothing as the folder adds nothing.
std::string joinPath(const std::string& folder, const std::string& name);

// The path's last name: what follows its last separator (or its drive, on
// Windows).
std::string_view lastName(const std::string& path);

// ASCII letters in lower case; every other byte as it is.
std::string lowerCase(std::string_view text);

// Whether `name` ends with `ending`, without regard to the case of ASCII
// letters: "renegade_FBASES.DAT" ends with "fbases.dat".
bool nameEndsWith(std::string_view name, std::string_view ending);

// A path as messages show it: `.` and `..` taken out by the names alone,
// without a look at the disk ("ctrl/../data/dirs" is "data/dirs"), the rest
// as writtenPathOf gives it. What is opened stays the path as it was: a
// folder on the way may be a link, and its ".." another folder.
std::string shownPathOf(const std::string& systemPath);
// The same into `shown`, whose memory is kept where it can be.
void setShownPath(const std::string& systemPath, std::string& shown);

// A drive of DOS-made paths kept in a folder of this system, as DOSEMU and
// DOSBox keep one (--dos-drive=C=/home/bbs/dosemu/drive_c).
struct DosDrive {
    char letter;         // in upper case
    std::string folder;  // a system path
};
using DosDrives = std::vector<DosDrive>;

// "C=/home/bbs/dosemu/drive_c" (the letter in either case): false where the
// text is not a letter, "=" and a folder.
bool readDosDrive(std::string_view text, DosDrive& drive);

// A path on a drive of `drives` ("C:\RENEGADE\FA\1\", or "C:FA" from the
// drive's root, where a DOS board starts) under the drive's folder, its
// separators the system's, for it to be found the DOS way; any other path
// as it is (on Windows, a drive not mapped is the system's own). The drive
// given last for a letter counts.
std::string pathOnDosDrive(const std::string& path, const DosDrives& drives);
// The same in place: a path on no drive, as most are, is left untouched.
inline void takeOntoDosDrive(std::string& path, const DosDrives& drives) {
    if (startsWithDrive(path)) path = pathOnDosDrive(path, drives);
}

// A system path as a configuration writes its paths, for messages and the
// report: code page 437, where the system's are otherwise (Windows: UTF-8).
std::string writtenPathOf(std::string systemPath);

}  // namespace zel
