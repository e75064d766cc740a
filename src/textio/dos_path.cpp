// Finding files named the DOS way on a Linux host. Configurations made under
// DOS write "C:\PCB\DIR1" or "FILES\Util.Lst" for what is "/pcb/dir1" or
// "files/util.lst" here: backslashes separate folders, a drive letter means
// nothing, and names are matched without regard to case. A FILES.BBS listing
// names its files the same way ("PKZ204G.EXE" for "pkz204g.exe").
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include "textio/dos_path.h"
#include "textio/folder_items.h"
#include "textio/paths.h"
#include "textio/file_services.h"
#include "textio/run_error.h"

namespace zel {

namespace {

std::uint64_t load8(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

std::uint32_t load4(const char* at) {
    std::uint32_t word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// The bytes of a name from `at` as one word, taken by whole loads (a copy
// of the few bytes left would stall the load that follows it): eight from
// `at`, or where fewer are left, the name's last eight; a name shorter than
// eight in two loads of four that may overlap, or byte by byte. Two names
// of one length give the same words exactly when their bytes are the same.
std::uint64_t wordOf(std::string_view name, std::size_t at) {
    const char* bytes = name.data();
    std::size_t size = name.size();
    if (size - at >= 8) return load8(bytes + at);
    if (size >= 8) return load8(bytes + size - 8);
    if (size >= 4) return load4(bytes) | static_cast<std::uint64_t>(load4(bytes + size - 4)) << 32;
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint64_t>(static_cast<unsigned char>(bytes[i]));
    };
    return byte(0) | byte(size / 2) << 8 | byte(size - 1) << 16;
}

// Eight bytes folded to lower case together: each of "A" to "Z" gains 0x20,
// every other byte (those of 0x80 and up among them) stays as it is.
std::uint64_t foldedWord(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull, kHighBits = kOnes * 0x80;
    std::uint64_t low = word & (kOnes * 0x7F);
    std::uint64_t fromA = low + kOnes * (0x80 - 'A');      // high bit set from "A" up
    std::uint64_t pastZ = low + kOnes * (0x80 - 'Z' - 1);  // high bit set past "Z"
    std::uint64_t upper = fromA & ~pastZ & ~word & kHighBits;
    return word | (upper >> 2);
}

// Whether two names are equal without regard to case (ASCII letters).
bool sameFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t at = 0; at < a.size(); at += 8) {
        if (foldedWord(wordOf(a, at)) != foldedWord(wordOf(b, at))) return false;
    }
    return true;
}

// The hash of a name folded to lower case, folded as it is hashed, eight
// bytes at a time: names that differ only in case hash alike, and no folded
// copy is made.
std::size_t foldHash(std::string_view name) {
    std::uint64_t hash = name.size() * 0x9E3779B97F4A7C15u;
    for (std::size_t at = 0; at < name.size(); at += 8) {
        hash = (hash ^ foldedWord(wordOf(name, at))) * 0xbf58476d1ce4e5b9u;
        hash ^= hash >> 31;
    }
    hash ^= hash >> 29;  // the low bits choose the slot: every byte must reach them
    hash *= 0x94d049bb133111ebu;
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

// The slot of the fold in the folder's table: the one that holds it, or the
// empty one where it would go.
std::size_t slotOf(const DosFolder& folder, std::string_view name, std::size_t hash,
                   std::uint64_t& tag) {
    // Never 0. Where size_t is 32 bits (armhf) the hash has no high half, and
    // the tag is the same for every name: the names themselves then decide.
    tag = ((static_cast<std::uint64_t>(hash) >> 32) | 1) << 32;
    std::size_t mask = folder.slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
        std::uint64_t held = folder.slots[at];
        if (held == 0) return at;
        if ((held & ~0xFFFFFFFFull) == tag &&
            sameFold(folder.names[(held & 0xFFFFFFFFu) - 1], name)) {
            return at;
        }
    }
}

std::size_t slotOf(const DosFolder& folder, std::string_view name, std::uint64_t& tag) {
    return slotOf(folder, name, foldHash(name), tag);
}

// A large folder's table and names are far larger than the processor's
// caches: names are hashed some at a time and their slots fetched ahead, so
// that the waits for memory overlap instead of following one another.
constexpr std::size_t kFetchedAhead = 64;

void fetchAhead(const void* at) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(at);
#else
    (void)at;
#endif
}

// The index of the first name of a slot's fold, or -1 for an empty slot.
std::ptrdiff_t nameIn(std::uint64_t slot) {
    return static_cast<std::ptrdiff_t>(slot & 0xFFFFFFFFu) - 1;
}

// The table of the names' folds, a name that folds as an earlier one left
// out; true when none did.
bool tabulateFolds(DosFolder& folder) {
    std::size_t size = 16;
    while (size < 2 * folder.names.size()) size *= 2;  // at most half full
    folder.slots.assign(size, 0);
    bool allDiffer = true;
    std::size_t hashes[kFetchedAhead];
    for (std::size_t start = 0; start < folder.names.size(); start += kFetchedAhead) {
        std::size_t count = std::min(kFetchedAhead, folder.names.size() - start);
        for (std::size_t j = 0; j < count; ++j) {
            hashes[j] = foldHash(folder.names[start + j]);
            fetchAhead(&folder.slots[hashes[j] & (size - 1)]);
        }
        for (std::size_t j = 0; j < count; ++j) {
            std::uint64_t tag;
            std::uint64_t& slot =
                folder.slots[slotOf(folder, folder.names[start + j], hashes[j], tag)];
            if (slot != 0) {
                allDiffer = false;
            } else {
                slot = tag | (start + j + 1);
            }
        }
    }
    return allDiffer;
}

// "." and ".." are the folder and the one above it, and a name with a
// slash is a path: no file of the folder is named so.
bool namesNoFile(std::string_view name) {
    return name == "." || name == ".." || name.find('/') != std::string_view::npos;
}

std::string joined(const std::string& folder, std::string_view name) {
    if (folder == ".") return std::string(name);
    return (folder == "/" ? "/" : folder + "/").append(name);
}

}  // namespace

namespace {

void clear(DosFolder& folder, const std::string& path) {
    folder.path = path;
    folder.names.clear();
    folder.slots.assign(16, 0);
    folder.foldsAlike = false;
    folder.sizes.clear();
    folder.sized = false;
}

// Where several names match, always the same one: the first in sorted
// order. Only then is sorting needed, the sizes kept beside their names.
void tabulate(DosFolder& folder) {
    if (tabulateFolds(folder)) return;
    std::vector<std::size_t> order(folder.names.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return folder.names[a] < folder.names[b]; });
    std::vector<std::string> names(order.size());
    std::vector<std::int64_t> sizes(folder.sizes.empty() ? 0 : order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        names[i] = std::move(folder.names[order[i]]);
        if (!sizes.empty()) sizes[i] = folder.sizes[order[i]];
    }
    folder.names = std::move(names);
    folder.sizes = std::move(sizes);
    tabulateFolds(folder);
    folder.foldsAlike = true;
}

// The index of the entry named `wanted`, matched the DOS way; -1 for none.
std::ptrdiff_t dosNameIndex(const DosFolder& folder, std::string_view wanted) {
    // An exact match folds as the wanted name does: where no two names fold
    // alike, the one that folds so is it, whether it matches exactly or not.
    if (folder.slots.empty()) return -1;  // a folder never read
    std::uint64_t tag;
    std::ptrdiff_t first = nameIn(folder.slots[slotOf(folder, wanted, tag)]);
    if (first >= 0 && folder.foldsAlike) {
        auto exact = std::lower_bound(folder.names.begin(), folder.names.end(), wanted);
        if (exact != folder.names.end() && *exact == wanted) return exact - folder.names.begin();
    }
    return first;
}

}  // namespace

bool readDosFolder(const std::string& path, DosFolder& folder, int& error) {
    clear(folder, path);
    if (fileServices.listFolder(path.c_str(), folder.names) != 0) {
        error = errno;
        return false;
    }
    tabulate(folder);
    return true;
}

bool readSizedDosFolder(const std::string& path, DosFolder& folder, int& error) {
    clear(folder, path);
    FolderStream* stream = fileServices.openFolder(path.c_str());
    if (!stream) {
        error = errno;
        return false;
    }
    // A folder's own size bounds the number of its entries (each takes 8
    // bytes or more of it where the size says anything): room for that many
    // is only address space until it is used, and spares a large folder the
    // fresh pages of each regrowth.
    struct stat self;
    if (fileServices.entryStatus(stream, ".", &self) == 0 && self.st_size > 0) {
        std::size_t bound =
            std::min<std::size_t>(static_cast<std::size_t>(self.st_size) / 8, 1 << 24);
        folder.names.reserve(bound);
        folder.sizes.reserve(bound);
    }
    int read = readFolderItems(stream, true, [&](const char* name, FolderItem, std::int64_t size) {
        folder.names.emplace_back(name);
        folder.sizes.push_back(size);
    });
    if (read < 0) error = errno;  // before the close, which may set it again
    fileServices.closeFolder(stream);
    if (read < 0) {
        clear(folder, path);  // a folder that cannot be read holds no files
        return false;
    }
    folder.sized = true;
    tabulate(folder);
    return true;
}

std::string findDosName(const DosFolder& folder, std::string_view wanted) {
    std::ptrdiff_t found = dosNameIndex(folder, wanted);
    if (found < 0) return "";
    return joined(folder.path, folder.names[static_cast<std::size_t>(found)]);
}

std::int64_t regularFileSize(const DosFolder& folder, std::string_view name) {
    if (namesNoFile(name)) return -1;
    if (folder.sized) {
        std::ptrdiff_t found = dosNameIndex(folder, name);
        return found < 0 ? -1 : folder.sizes[static_cast<std::size_t>(found)];
    }
    std::string path = findDosName(folder, name);
    struct stat info;
    if (path.empty() || fileServices.status(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return -1;
    }
    return info.st_size;
}

void regularFileSizes(const DosFolder& folder, const std::string_view* names, std::size_t count,
                      std::int64_t* sizes) {
    if (!folder.sized || folder.foldsAlike) {
        for (std::size_t i = 0; i < count; ++i) sizes[i] = regularFileSize(folder, names[i]);
        return;
    }
    std::size_t mask = folder.slots.size() - 1;
    for (std::size_t start = 0; start < count; start += kFetchedAhead) {
        std::size_t some = std::min(kFetchedAhead, count - start);
        std::size_t hashes[kFetchedAhead];
        for (std::size_t j = 0; j < some; ++j) {
            hashes[j] = foldHash(names[start + j]);
            fetchAhead(&folder.slots[hashes[j] & mask]);
        }
        for (std::size_t j = 0; j < some; ++j) {  // the names and sizes the slots lead to
            std::ptrdiff_t first = nameIn(folder.slots[hashes[j] & mask]);
            if (first >= 0) {
                // Both ends of the name's record: it may lie across two cache lines.
                const std::string& name = folder.names[static_cast<std::size_t>(first)];
                fetchAhead(&name);
                fetchAhead(reinterpret_cast<const char*>(&name + 1) - 1);
                fetchAhead(&folder.sizes[static_cast<std::size_t>(first)]);
            }
        }
        for (std::size_t j = 0; j < some; ++j) {
            std::string_view name = names[start + j];
            std::uint64_t tag;
            std::ptrdiff_t found = nameIn(folder.slots[slotOf(folder, name, hashes[j], tag)]);
            sizes[start + j] =
                found < 0 || namesNoFile(name) ? -1 : folder.sizes[static_cast<std::size_t>(found)];
        }
    }
}

DosPathFound findDosPath(const std::string& written) {
    std::string path = written;
    std::replace(path.begin(), path.end(), '\\', '/');
    bool hasDrive = startsWithDrive(path);
    if (hasDrive) path.erase(0, 2);

    std::vector<std::string> components;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) components.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    auto missing = [&](MissingPart part, int reason) {
        return DosPathFound{"", dosPathMissingCode(part, written, hasDrive), reason};
    };
    // What then starts with a separator counts from the root; a path of no
    // name is the folder it starts from.
    std::string found = !path.empty() && path[0] == '/' ? "/" : ".";
    DosFolder folder;
    for (std::size_t i = 0; i < components.size(); ++i) {
        bool last = i + 1 == components.size();
        const std::string& wanted = components[i];
        struct stat info;
        std::string exact = joined(found, wanted);
        if (fileServices.linkStatus(exact.c_str(), &info) == 0) {
            found = exact;  // an exact match wins, and needs no listing of the folder
            continue;
        }
        int error;
        if (!readDosFolder(found, folder, error)) {
            // A folder there that may not be read hides whether the name is
            // in it: that is its own reason, not a path not found.
            if (error != ENOENT && error != ENOTDIR) return {"", runErrorCode(error), error};
            return missing(MissingPart::folderOnTheWay, error);
        }
        found = findDosName(folder, wanted);
        if (found.empty()) return missing(last ? MissingPart::lastName : MissingPart::folderOnTheWay, ENOENT);
    }
    return {found, 0, 0};
}

}  // namespace zel
