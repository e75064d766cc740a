// An area with no listing: the files directly in its folder. Boards that keep
// their file lists in a database of their own still keep each area's files in
// one folder, and that folder is the truth.
#pragma once

#include <string>

#include "textio/folder_items.h"

namespace zel {

// Opens the area's folder: `path` as the system has it, and where that is
// missing and `lookForDosPath`, found the DOS way; `path` becomes the one
// opened. Not there is run error 2 or 3 and a file where the folder should be
// 3, at the listing-open location; a folder that cannot be read, the error
// its reason gives, at the listing-read location.
FolderStream* openFolderArea(std::string& path, const std::string& written, bool lookForDosPath);

}  // namespace zel
