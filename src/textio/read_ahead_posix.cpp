// The read-ahead's threads on a POSIX system: one that fetches the paths of
// the directories ahead of the run and, while the files come from the cache,
// hints a few of them itself; and, once a hint has read from the disk, a
// pool that hints every file of the window and a folder's names in batches.
//
// Where the files come from the cache no thread starts, or they end: the run
// looks every so often whether its own reads went to the disk instead.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "textio/read_ahead.h"
#include "textio/read_hints.h"

namespace zel {

namespace {

// Threads that hint once the disk is being read: measured on a virtual
// disk, 8 kept it as busy as 16, which contend for the cache's locks.
constexpr std::size_t kMostWorkers = 8;
constexpr std::size_t kFolderBatch = 256;  // a folder's names looked at together
// Of one file, at most this much is hinted; the system's read-ahead does the rest.
constexpr std::int64_t kMostOfAFile = 16 << 20;
// While the files come from the cache, every gap-th directory is hinted,
// the gap doubling; past this the threads end. A hint that reads from the
// disk starts the pool.
constexpr std::size_t kMostGap = 16;
constexpr std::size_t kLookEvery = 128;  // while they rest, the run looks at its reads
constexpr std::size_t kWarmInARow = 128;  // hints from the cache before the pool rests
constexpr std::chrono::milliseconds kLookAgain(20);  // a wait's look, woken or not

std::atomic<bool> everyHintCold{false};

// One file or folder to hint, or a batch of a folder's names to look at.
struct HintJob {
    std::size_t index = 0;
    std::string path;
    std::shared_ptr<HintFolder> folder;
    std::vector<std::string> names;
};

// The bytes hinted for one directory of the window.
struct WindowBytes {
    std::size_t index = SIZE_MAX;
    std::int64_t bytes = 0;
};

}  // namespace

struct ReadAhead {
    DirectoryPaths pathsOf = nullptr;
    void* context = nullptr;
    std::size_t window = 0;
    std::mutex sourceLock;  // held while paths are fetched, and while the run begins a directory
    std::atomic<std::size_t> begun{0};                   // directories the run has begun
    std::atomic<std::size_t> wakeAt{SIZE_MAX};           // the run wakes the fetcher here
    std::atomic<bool> stopping{false};
    std::atomic<bool> resting{false};  // the threads have ended: the cache serves
    std::int64_t runBlocks = 0;        // the run's own blocks read in, when it last looked
    bool firstPending = true;          // the first directory's paths are still to hint
    std::mutex lock;  // the rest
    std::condition_variable work, room;
    std::size_t next = 0;  // the next directory whose paths are fetched
    bool cold = false;     // the disk is being read: the pool hints every file
    std::size_t gap = 1;
    std::size_t warmInARow = 0;
    std::deque<HintJob> jobs;
    std::size_t batchesQueued = 0;
    std::vector<WindowBytes> bytes;  // by index modulo the window
    std::vector<std::string> first;  // the first directory's paths, fetched by the run
    std::vector<std::string> last;   // the paths of the directory hinted last
    std::thread fetcher;
    std::vector<std::thread> workers;
};

namespace {

std::int64_t bytesAhead(const ReadAhead& ahead, std::size_t from, std::size_t to) {
    std::int64_t sum = 0;
    for (const WindowBytes& slot : ahead.bytes) {
        if (slot.index >= from && slot.index < to) sum += slot.bytes;
    }
    return sum;
}

void addBytes(ReadAhead& ahead, std::size_t index, std::int64_t size) {
    std::lock_guard<std::mutex> held(ahead.lock);
    WindowBytes& slot = ahead.bytes[index % ahead.window];
    if (slot.index != index) slot = {index, 0};
    slot.bytes += std::min(size, kMostOfAFile);
}

void startWorkers(ReadAhead& ahead);

// What a hint found of the disk: one that read from it starts the pool (or
// keeps it going); many in a row that did not let it rest.
void noteDisk(ReadAhead& ahead, bool readFromDisk) {
    bool start = false;
    readFromDisk = readFromDisk || everyHintCold.load();
    {
        std::lock_guard<std::mutex> held(ahead.lock);
        if (readFromDisk) {
            ahead.warmInARow = 0;
            start = !ahead.cold && ahead.workers.empty();
            ahead.cold = true;
            ahead.gap = 1;
        } else if (++ahead.warmInARow >= kWarmInARow && ahead.cold) {
            ahead.cold = false;
            ahead.gap = 2;
        } else if (!ahead.cold) {
            ahead.gap *= 2;
        }
    }
    if (start) startWorkers(ahead);
}

bool directoryDone(const ReadAhead& ahead, std::size_t index) {
    return index + 1 < ahead.begun.load();
}

// A batch of a folder's names to the pool where it has room, else looked at here.
void handOnBatch(ReadAhead& ahead, std::size_t index, const std::shared_ptr<HintFolder>& folder,
                 std::vector<std::string>& names) {
    {
        std::lock_guard<std::mutex> held(ahead.lock);
        if (ahead.cold && ahead.batchesQueued < 2 * ahead.workers.size()) {
            ahead.jobs.push_back({index, "", folder, std::move(names)});
            ++ahead.batchesQueued;
            ahead.work.notify_one();
            names.clear();
            return;
        }
    }
    lookAtHintNames(folder.get(), names, ahead.stopping);
    names.clear();
}

// A folder's names read and looked at, the first batch here: where it read
// nothing from the disk, the folder is in the cache and the walk ends.
void walkFolder(ReadAhead& ahead, std::size_t index, const std::string& path) {
    std::shared_ptr<HintFolder> folder(openHintFolder(path), closeHintFolder);
    if (!folder) return;
    std::vector<std::string> names;
    std::int64_t before = blocksReadIn();
    nextHintNames(folder.get(), names, kFolderBatch);
    lookAtHintNames(folder.get(), names, ahead.stopping);
    bool fromDisk = blocksReadIn() != before || before < 0;
    noteDisk(ahead, fromDisk);
    if (!fromDisk) return;
    for (;;) {
        names.clear();
        if (ahead.stopping.load() || directoryDone(ahead, index)) return;
        nextHintNames(folder.get(), names, kFolderBatch);
        if (names.empty()) return;
        handOnBatch(ahead, index, folder, names);
    }
}

void hintOne(ReadAhead& ahead, std::size_t index, const std::string& path) {
    std::int64_t before = blocksReadIn();
    std::int64_t size = 0;
    HintFound found = hintPath(path, kMostOfAFile, size, ahead.stopping);
    if (found == HintFound::folder) return walkFolder(ahead, index, path);
    if (found == HintFound::file) addBytes(ahead, index, size);
    noteDisk(ahead, blocksReadIn() != before || before < 0);
}

void runJob(ReadAhead& ahead, const HintJob& job) {
    if (job.folder) return lookAtHintNames(job.folder.get(), job.names, ahead.stopping);
    if (!directoryDone(ahead, job.index)) hintOne(ahead, job.index, job.path);
}

void work(ReadAhead& ahead) {
    try {
        for (;;) {
            HintJob job;
            {
                std::unique_lock<std::mutex> held(ahead.lock);
                ahead.work.wait(held, [&] {
                    return ahead.stopping.load() || ahead.resting.load() || !ahead.jobs.empty();
                });
                if (ahead.stopping.load() || ahead.jobs.empty()) return;
                job = std::move(ahead.jobs.front());
                ahead.jobs.pop_front();
                if (job.folder) --ahead.batchesQueued;
            }
            runJob(ahead, job);
        }
    } catch (...) {
        // A hint that cannot be made (no memory) is passed over, and so are the rest.
    }
}

void startWorkers(ReadAhead& ahead) {
    std::lock_guard<std::mutex> held(ahead.lock);
    std::size_t wanted = std::min(ahead.window, kMostWorkers);
    try {
        while (ahead.workers.size() < wanted && !ahead.stopping.load()) {
            ahead.workers.emplace_back(work, std::ref(ahead));
        }
    } catch (...) {
        // Fewer threads: the ones started hint, and the fetcher hints too.
    }
}

// The directory the fetcher may fetch next, or SIZE_MAX for none yet: at
// most a window ahead of the run, and while the bytes ahead are fewer than
// the window's. Sets where the run is to wake it.
std::size_t nextAllowed(ReadAhead& ahead) {
    std::size_t begun = ahead.begun.load();
    if (ahead.next < begun) ahead.next = begun;  // the run has passed: those hints are too late
    std::size_t target = ahead.next;
    bool within = target < begun + ahead.window;
    if (within && (target == begun || bytesAhead(ahead, begun, target) < kReadAheadBytes)) {
        return target;
    }
    // Woken when half the window is free again, or the next directory begun.
    std::size_t half = std::max<std::size_t>(1, ahead.window / 2);
    ahead.wakeAt.store(within ? begun + 1 : target + half - ahead.window);
    return SIZE_MAX;
}

// Waits until the run has moved far enough on for another directory.
bool waitForRoom(ReadAhead& ahead, std::size_t& index) {
    std::unique_lock<std::mutex> held(ahead.lock);
    for (;;) {
        if (ahead.stopping.load()) return false;
        index = nextAllowed(ahead);
        if (index != SIZE_MAX) {
            ahead.wakeAt.store(SIZE_MAX);
            return true;
        }
        // The run looks at wakeAt after moving begun; look at begun again
        // after setting it, so that no wake is lost between the two.
        if (ahead.begun.load() >= ahead.wakeAt.load()) continue;
        ahead.room.wait_for(held, kLookAgain);
    }
}

// The directory's paths: hinted here while the cache serves, else to the
// pool. False where the cache has served so long that the threads rest.
bool hintDirectory(ReadAhead& ahead, std::size_t index, std::vector<std::string>& paths) {
    // A path the directory before named too (one database, many areas) is hinted once.
    std::vector<std::string> named = paths;
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [&](const std::string& path) {
                                   return std::find(ahead.last.begin(), ahead.last.end(), path) !=
                                          ahead.last.end();
                               }),
                paths.end());
    ahead.last = std::move(named);
    bool toPool;
    {
        std::lock_guard<std::mutex> held(ahead.lock);
        ahead.next = index + 1;
        toPool = ahead.cold && !ahead.workers.empty();
        for (std::string& path : paths) {
            if (toPool) ahead.jobs.push_back({index, std::move(path), nullptr, {}});
        }
        if (toPool) ahead.work.notify_all();
    }
    if (toPool) return true;
    for (const std::string& path : paths) hintOne(ahead, index, path);
    std::lock_guard<std::mutex> held(ahead.lock);
    if (ahead.cold) return true;
    if (ahead.gap > kMostGap) {
        ahead.resting.store(true);
        ahead.work.notify_all();
        return false;
    }
    ahead.next = index + ahead.gap;  // while warm, only every gap-th
    return true;
}

void fetch(ReadAhead& ahead) {
    try {
        std::vector<std::string> paths = std::move(ahead.first);
        if (ahead.firstPending) {
            ahead.firstPending = false;
            if (!hintDirectory(ahead, 0, paths)) return;
        }
        std::size_t index;
        while (waitForRoom(ahead, index)) {
            paths.clear();
            {
                std::lock_guard<std::mutex> held(ahead.sourceLock);
                if (index < ahead.begun.load()) continue;  // begun meanwhile: the run reads it
                if (!ahead.pathsOf(ahead.context, index, paths)) return;
            }
            if (!hintDirectory(ahead, index, paths)) return;
        }
    } catch (...) {
        // The hints end; the run reads on as it would without them.
    }
}

// The fetcher started, its signals (and its pool's) blocked; false where it cannot be.
bool startFetcher(ReadAhead& ahead) {
    SignalMask* mask = blockAllSignals();
    if (!mask) return false;
    try {
        ahead.fetcher = std::thread(fetch, std::ref(ahead));
    } catch (...) {
        restoreSignals(mask);
        return false;
    }
    restoreSignals(mask);
    return true;
}

void joinThreads(ReadAhead& ahead) {
    if (ahead.fetcher.joinable()) ahead.fetcher.join();
    for (std::thread& worker : ahead.workers) worker.join();
    ahead.workers.clear();
}

// The run read from the disk while the threads rested: they start again,
// from the directory after the run's.
void wakeFromRest(ReadAhead& ahead) {
    joinThreads(ahead);
    {
        std::lock_guard<std::mutex> held(ahead.lock);
        ahead.resting.store(false);
        ahead.cold = false;
        ahead.gap = 1;
        ahead.warmInARow = 0;
        ahead.next = std::max(ahead.next, ahead.begun.load());
        ahead.firstPending = false;
    }
    startFetcher(ahead);
}

}  // namespace

ReadAhead* startReadAhead(DirectoryPaths pathsOf, void* context, std::size_t window) {
    if (window == 0 || !descriptorsToSpare()) return nullptr;
    try {
        std::unique_ptr<ReadAhead> ahead(new ReadAhead);
        ahead->pathsOf = pathsOf;
        ahead->context = context;
        ahead->window = window;
        ahead->bytes.resize(window);
        // The first directory's paths are fetched before the run begins it.
        if (!pathsOf(context, 0, ahead->first)) return nullptr;
        // In the cache: no thread yet, the run looks at its own reads instead.
        bool fromDisk = everyHintCold.load() || probeFromDisk(ahead->first);
        ahead->runBlocks = blocksReadIn();
        if (!fromDisk) {
            ahead->resting.store(true);
            return ahead.release();
        }
        return startFetcher(*ahead) ? ahead.release() : nullptr;
    } catch (...) {
        return nullptr;  // no memory: the run reads without hints
    }
}

void takeEveryHintAsCold(bool cold) { everyHintCold.store(cold); }

void beginReadAheadAt(ReadAhead* ahead, std::size_t index) {
    if (!ahead) return;
    if (ahead->resting.load()) {  // no thread fetches paths: nothing to wait for
        ahead->begun.store(index + 1);
        if (index % kLookEvery != 0) return;
        std::int64_t blocks = blocksReadIn();
        if (blocks != ahead->runBlocks) wakeFromRest(*ahead);
        ahead->runBlocks = blocks;
        return;
    }
    {
        // Not while paths are fetched: from here on, this directory is the run's.
        std::lock_guard<std::mutex> held(ahead->sourceLock);
        ahead->begun.store(index + 1);
    }
    if (index + 1 >= ahead->wakeAt.load()) {
        std::lock_guard<std::mutex> held(ahead->lock);
        ahead->room.notify_one();
    }
}

void stopReadAhead(ReadAhead* ahead) {
    if (!ahead) return;
    {
        std::lock_guard<std::mutex> held(ahead->lock);
        ahead->stopping.store(true);
        ahead->work.notify_all();
        ahead->room.notify_all();
    }
    joinThreads(*ahead);
    delete ahead;
}

}  // namespace zel
