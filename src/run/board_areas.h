// The board's own list of file areas (--areas) in a run and in the check:
// each area becomes a directory entry after the configuration's own, read
// from its file base (or, with --listing=folder, its folder), and what stood
// in the way is a note in a run and a finding in the check.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "areas/areas.h"
#include "tally/tally.h"

namespace zel {

// Reads the list at `path`, its bases looked for as `lookup` says. False,
// with the two-line complaint of a wrong call on standard error, where the
// file is no list of areas; one that cannot be read is its run error at the
// configuration-read location.
// The list's paths on a drive of `drives` are taken under its folder.
bool readBoardAreas(const std::string& path, AreaList& list, BaseLookup lookup,
                    const DosDrives& drives);

// How a board's areas are read: by their folders with --listing=folder, else
// by their file bases.
ListingStyle boardAreaStyle(ListingStyle requested);

// The run's scan of an area, as a directory's listing, into `entry` and the
// tally. A base not looked for yet is read at its first place as written;
// only where it is not there is it looked for at the board's other places
// and the DOS way. An area never uploaded to counts no files, and is no
// note; one whose base or folder is not known to be missing is a run error.
DirectoryTally scanBoardArea(ListingScanner& scanner, AreaList& list, std::size_t index,
                             ListingStyle style, DirectoryEntry& entry);

// For a base that keeps no sizes (Synchronet 3.18), in an area whose folder
// is known: the sizes of its files in the folder, as Synchronet itself shows
// them, become the tally's bytes (takeFolderSizes). The note for standard
// error where some of them are not there (counted as 0 bytes); where the
// tally is of no such base, or the folder is not known, the tally stays as
// it is and the note is the base's own.
std::string takeSizesFromFolder(const BoardArea& area, const DirectoryEntry& entry,
                                DirectoryTally& tally);

// The run's note on standard error for what the list as a whole met (a
// syntax error, a part that cannot be read), a line each; empty for none.
std::string boardListNote(const AreaList& list);

// The run's note on standard error for an area that met something on the
// way: "zel_cnt: 'ctrl/file.ini': area 3 'Games': record 3 cut short: ...;
// 0 files" and a line feed for each. Empty where it met nothing, and for an
// area never uploaded to. Of a base not looked for yet, only what the
// area's record met.
std::string boardAreaNote(const AreaList& list, std::size_t index, ListingStyle style);

}  // namespace zel
