// Reading ahead: while the run reads one directory's files, threads of its
// own look at the files of the next few directories, so that a disk whose
// cache holds none of them has several requests at once instead of one.
//
// These are hints only. A file ahead is opened and the system told that it
// will be read (POSIX_FADV_WILLNEED; a large one is read through by the
// thread, its bytes dropped), then closed; a folder's entries are
// looked at (fstatat), so that their inodes are in memory when the run's
// own look comes. The run's reads go through the file services as before,
// one after another in the same order, and meet any failure themselves, at
// their own place: a hint that fails is passed over. The hints use the
// system's own calls, never the file services, so that the operations a
// test's services count are the run's alone.
//
// The run's own thread first looks at the first directory: where nothing of
// it comes from the disk (the thread's count of blocks read in), no thread
// starts, and the run looks at its own reads every so often instead. Once
// started, one thread fetches the paths ahead and a pool hints them; while
// they come from the cache, fewer and fewer are hinted, and the threads end.
// Their signals are blocked, so that an interrupt reaches the run's thread.
//
// ZEL_READ_AHEAD in the environment sets how many directories ahead of the
// run are hinted, 0 for none (the run then reads exactly as without); where
// the system has no such hints (Windows), nothing is hinted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Directories hinted ahead of the run: the default, and the most allowed.
constexpr std::size_t kReadAheadDefault = 64;
constexpr std::size_t kReadAheadMost = 64;
// The bytes of files hinted ahead of the run's directory: past this the
// hints wait, so that a run of large listings does not push the cache out.
constexpr std::int64_t kReadAheadBytes = 64 << 20;

// ZEL_READ_AHEAD's number of directories, kReadAheadDefault where it is not
// set or not a number, at most kReadAheadMost; 0 where hints are off.
std::size_t readAheadWindow();

// The paths that the directory at `index` (from 0, in the run's order) will
// open: its listing, base or folder. Called from a thread of the hints, one
// index after another, rising, never for a directory the run has begun (so
// that it reads what the run does not change). False past the last.
using DirectoryPaths = bool (*)(void* context, std::size_t index, std::vector<std::string>& paths);

struct ReadAhead;

// Starts hinting `window` directories from the first, whose paths are
// fetched here, before the run begins it. Null, and nothing started, where
// the window is 0, there is no directory, the system has no hints, or its
// threads or descriptors are short.
ReadAhead* startReadAhead(DirectoryPaths pathsOf, void* context, std::size_t window);
// The run begins the directory at `index`: the hints move on with it.
void beginReadAheadAt(ReadAhead* ahead, std::size_t index);
// Stops the hints and waits for their threads; null does nothing.
void stopReadAhead(ReadAhead* ahead);

// For the tests: every hint taken as one that read from the disk, so that
// the pool's threads hint every directory whatever the cache holds.
void takeEveryHintAsCold(bool cold);

// A text file's lines read with the system's own calls, for hints alone: a
// line ends as the line reader's do (a carriage return, a line feed or the
// two), a Ctrl-Z ends the file, and a line's first 255 bytes are kept.
struct HintLines;
// Null where the path is no regular file that can be opened.
HintLines* openHintLines(const std::string& path);
// The next line; false at the end, or where a read fails.
bool nextHintLine(HintLines* lines, std::string& line);
void closeHintLines(HintLines* lines);

}  // namespace zel
