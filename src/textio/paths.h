// Paths as the boards write them and the system takes them: a drive letter,
// joining a name to a folder, a path's last name, names compared without
// regard to case, and a system path in the form a configuration writes.
#pragma once

#include <string>
#include <string_view>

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

// A system path as a configuration writes its paths, for messages and the
// report: code page 437, where the system's are otherwise (Windows: UTF-8).
std::string writtenPathOf(const std::string& systemPath);

}  // namespace zel
