// The hints of the read-ahead (textio/read_ahead.h) on a POSIX system, made
// with its own calls: a file opened, advised and closed; a folder's names
// read and each looked at. Every failure is passed over: a hint only warms
// the cache for the run's own reads, which meet the failure themselves.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// The blocks this thread has read in from a disk so far (getrusage's
// ru_inblock); -1 where the system does not say.
std::int64_t blocksReadIn();

// What a hint found at a path.
enum class HintFound { nothing, file, folder };

// Looks at the path (its status, links followed). A regular file is opened,
// the system told its first `most` bytes will be read, and closed; `size`
// is its size. Nothing else is opened: no FIFO, device or socket. A file
// read through stops where `stop` is raised.
HintFound hintPath(const std::string& path, std::int64_t most, std::int64_t& size,
                   const std::atomic<bool>& stop);

// Whether the files at the paths, or a folder's first names, come from the
// disk: looked at from the run's own thread before any thread is started,
// their status, their first pages, so that a run whose files are all in the
// cache never starts one (a process that has had threads keeps paying for
// its memory's locks).
bool probeFromDisk(const std::vector<std::string>& paths);

// A folder open for hints, its names read a batch at a time.
struct HintFolder;
HintFolder* openHintFolder(const std::string& path);
// Up to `most` more names ("." and ".." left out) into `names`; none at the end.
void nextHintNames(HintFolder* folder, std::vector<std::string>& names, std::size_t most);
// Looks at each name's file (fstatat), until `stop` is raised.
void lookAtHintNames(const HintFolder* folder, const std::vector<std::string>& names,
                     const std::atomic<bool>& stop);
void closeHintFolder(HintFolder* folder);

// Whether the process may hold the hints' descriptors besides its own: a
// run under a tight limit of open files hints nothing, so that a hint never
// takes a descriptor the run would have had.
bool descriptorsToSpare();

// Blocks every signal in the calling thread, giving the mask it had; the
// threads it starts then take none, and an interrupt reaches the run's own.
struct SignalMask;
SignalMask* blockAllSignals();
// Puts the mask back, and frees it.
void restoreSignals(SignalMask* mask);

}  // namespace zel
