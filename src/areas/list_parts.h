// What the area-list readers share: the board's paths, the fields of binary
// records, and the look for an area's file base. For the readers' own files only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "areas/areas.h"
#include "textio/dos_path.h"
#include "textio/file_read.h"
#include "textio/paths.h"
#include "textio/record_fields.h"

namespace zel {

// The board's own folder: the one above the folder its list is in, from
// which the board resolves the relative folders the list names.
std::string bbsFolderOf(const std::string& listFolder);

// A path the list holds, in the form the file services take: code page 437
// bytes converted as a configuration's are (on POSIX they stay as they are);
// UTF-8 as it is.
std::string systemPathOf(const std::string& bytes, TextEncoding encoding);

// The field at `offset` of a record, for textio/record_fields.h's readers:
// records are whole (recordAt pads the last), so every field is in them.
inline const unsigned char* fieldAt(const std::string& record, std::size_t offset) {
    return reinterpret_cast<const unsigned char*>(record.data()) + offset;
}

// The folders an area list's bases are in, each read once for its names: a
// board keeps thousands of bases in one folder, and a look at each base
// would be a status call of its own.
struct BaseFolder {
    DosFolder names;
    bool readable = false;
    int error = 0;  // the system's reason where it is not
};
struct BaseFolders {
    std::unordered_map<std::string, BaseFolder> byPath;
};

// Adds a place the area's base may be at, after those added before, to be
// looked in by lookForBase.
void addBasePlace(BoardArea& area, std::string place);

// For a reader that looks for an area's base itself and did not find it at
// `base`: the missingBase finding of `detail`, and baseUnknown where the
// folder of `base` is not there either (or cannot be looked in), so that the
// area is not taken for one never uploaded to.
void addMissingBase(BoardArea& area, const std::string& base, std::string detail);

// The finding of a record cut short at the end of the list: record
// `number` (from 1) has `got` of `size` bytes.
AreaFinding cutShortFinding(std::size_t number, std::size_t got, std::size_t size);

// The record at `index` of the list, padded with NULs where the list ends
// inside it (the area then gets a cutShort finding from the caller).
std::string recordAt(const std::string& bytes, std::size_t index, std::size_t size);

// The line of a byte offset in the text, from 1.
std::size_t lineOfOffset(std::string_view text, std::size_t offset);

// The text of a list kept in UTF-8 (JSON, TOML), ready for a UTF-8 parser:
// where the file is not valid UTF-8 it was written in code page 437, and its
// bytes are converted. `codePage437` says which it was.
std::string parserText(const std::string& bytes, bool& codePage437);
// A string the parser gave back as the board wrote it: in code page 437
// again where the file was, for a path; for a name, areaDescription takes
// the UTF-8 either way.
std::string listBytesOf(const std::string& parsed, bool codePage437);

// What every reader does where the board itself could not load its list, or
// a part of the list it needs (a conference's own file): a syntax error, a
// record cut short where the board refuses the file, no list at the top. The
// run cannot know the board's areas then, so it stops: a run error at the
// configuration-read location (textio/run_error.h, code 162), the earlier
// report left as it was, and standard error naming `path` (the list as
// named, or the part's own file) and `what`, where and why: "line 12:
// unexpected end of input", "record 3 cut short: 200 of 221 bytes", "line
// 12: FileArea '3' has no End". Where the board itself passes over what it
// cannot read (Synchronet's INI lines), the reader passes it over too and
// keeps a finding of the list, which the check names with its line; it never
// gives no areas in place of the board's.
[[noreturn]] void failListNotLoaded(const std::string& path, const std::string& what);

// A piece of the list's own text for a message (a section's name, an
// area's): at most kEchoedMost characters, then "..." where it had more.
// Paths are not cut: a message gives them whole.
constexpr std::size_t kEchoedMost = 80;
std::string echoedText(std::string_view text);
// A parser's own message, whose echo of the input is between its first and
// its last "'": that part cut as echoedText cuts it.
std::string echoCutMessage(const std::string& message);

// The guard run on a TOML list's text (UTF-8) before it reaches toml++ 3.3,
// whose parser has undefined behaviour on some inputs that are errors
// anyway: a character past ASCII where TOML takes only blanks or a key (it
// asks its Unicode tables about it past their end), and a table header whose
// first character after "[" or "[[" can start no key ("[[[", "[=": it
// assumes one can). "line 3: ..." for the first such place; empty where
// there is none and the text may be parsed.
std::string tomlTextRefused(std::string_view text);

// A Maximus area, 3.x's or NG's (areas/maximus.cpp): its files listed in the
// FILES.BBS `fileList` names, else in the one in the download folder, each
// found as written or the DOS way, and sized in the download folder. A
// listing not there is the area's missingBase finding.
BoardArea maximusArea(ShortText description, const std::string& download,
                      const std::string& fileList);


// The directories into the list, the libraries in their order and each
// library's directories in theirs (Synchronet's, whose files may hold them
// in another order); `libraryOf` gives each directory's library.
void takeByLibrary(std::vector<BoardArea>& directories, const std::vector<std::size_t>& libraryOf,
                   std::size_t libraries, AreaList& list);

// Each record of a list of fixed records, in order, by read(record); a
// record cut short at the end is a list the board could not load.
template <typename Read>
void forEachListRecord(const AreaListFile& file, std::size_t size, Read read) {
    const std::size_t length = file.bytes.size();
    for (std::size_t index = 0; index * size < length; ++index) {
        std::size_t got = length - index * size;
        if (got < size) failListNotLoaded(file.path, cutShortFinding(index + 1, got, size).detail);
        read(recordAt(file.bytes, index, size));
    }
}

// "1 area", "13 areas": for a list's summary.
inline std::string areasCounted(std::size_t areas) {
    return std::to_string(areas) + (areas == 1 ? " area" : " areas");
}

}  // namespace zel
