// Makes a file-area corpus for the benchmark: LISTINGS listing files of LINES
// file lines each, in the usual layout (12-character name, size right-justified
// in columns 14 to 21, date, description; about a quarter of the files with
// continuation lines; CR LF), and a configuration naming them by short
// relative paths. The same arguments always give the same bytes. With
// --pcboard-dates the date is in columns 24 to 31, two blanks after the size,
// as PCBoard writes it (and as a listing read by entries must have it).
//
// With --files-bbs it makes instead one file area of FILES files in one
// folder, area/, and its FILES.BBS listing: the names in upper case where the
// files' are in lower case, a few continuation and comment lines, and one
// listed file in a thousand missing. The files are sparse: they take no room.
//
//   zel_make_corpus [--pcboard-dates] FOLDER LISTINGS LINES
//   zel_make_corpus --files-bbs FOLDER FILES
//
// Prints the file count and byte total a correct tally must give, and for a
// FILES.BBS area how many listed files are missing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::uint64_t state = 0x9E3779B97F4A7C15ull;

std::uint32_t nextRandom() {  // xorshift64*: small, fast and the same everywhere
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<std::uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

const char* const kWords[] = {"utility",     "archive", "shareware", "game",        "viewer",
                              "editor",      "for DOS", "OS/2",      "compression", "terminal",
                              "BBS",         "door",    "graphics",  "sound",       "driver",
                              "source code", "docs",    "update"};

std::string description(int words) {
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i) text += ' ';
        text += kWords[nextRandom() % (sizeof kWords / sizeof *kWords)];
    }
    return text;
}

int makeFilesBbsArea(const std::string& folder, long count) {
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/area").c_str(), 0755);
    std::FILE* config = std::fopen((folder + "/corpus.cfg").c_str(), "wb");
    if (!config) return 1;
    std::fputs("Benchmark FILES.BBS area\r\n\r\n\r\n\r\n\r\n", config);
    std::fprintf(config, "%-32s%s\r\n", "area/FILES.BBS", "One large area");
    std::fclose(config);
    std::string listing = "-------- Benchmark area --------\r\n";
    std::int64_t bytes = 0, missing = 0;
    for (long file = 0; file < count; ++file) {
        char name[32];
        std::snprintf(name, sizeof name, "f%07ld.zip", file);
        std::uint32_t size = nextRandom() % 5000000;
        if (file % 1000 == 999) {
            ++missing;  // listed, but offline
        } else {
            int fd = ::open((folder + "/area/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (fd < 0 || ::ftruncate(fd, size) != 0 || ::close(fd) != 0) return 1;
            bytes += size;
        }
        for (char* c = name; *c; ++c) *c = static_cast<char>(std::toupper(*c));
        listing +=
            std::string(name) + "  " + description(2 + static_cast<int>(nextRandom() % 4)) + "\r\n";
        if (nextRandom() % 4 == 0) listing += "               " + description(3) + "\r\n";
    }
    std::FILE* out = std::fopen((folder + "/area/FILES.BBS").c_str(), "wb");
    if (!out || std::fwrite(listing.data(), 1, listing.size(), out) != listing.size()) return 1;
    std::fclose(out);
    std::printf("%ld %" PRId64 " %" PRId64 "\n", count, bytes, missing);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--files-bbs") == 0) {
        return makeFilesBbsArea(argv[2], std::atol(argv[3]));
    }
    bool pcboardDates = argc == 5 && std::strcmp(argv[1], "--pcboard-dates") == 0;
    if (argc != 4 && !pcboardDates) {
        std::fprintf(stderr,
                     "usage: zel_make_corpus [--pcboard-dates] FOLDER LISTINGS LINES\n"
                     "       zel_make_corpus --files-bbs FOLDER FILES\n");
        return 1;
    }
    if (pcboardDates) ++argv;
    const char* entryFormat =
        pcboardDates ? "%-12s %8u  %02u-%02u-%02u  " : "%-12s %8u %02u-%02u-%02u  ";
    std::string folder = argv[1];
    long listings = std::atol(argv[2]), lines = std::atol(argv[3]);
    ::mkdir(folder.c_str(), 0755);
    ::mkdir((folder + "/a").c_str(), 0755);
    std::FILE* config = std::fopen((folder + "/corpus.cfg").c_str(), "wb");
    if (!config) return 1;
    std::fputs("Benchmark corpus\r\n\r\n\r\n\r\n\r\n", config);
    std::int64_t files = 0, bytes = 0;
    std::string block;
    for (long listing = 0; listing < listings; ++listing) {
        char name[32];
        std::snprintf(name, sizeof name, "a/%05ld.lst", listing);
        std::fprintf(config, "%-32s%s\r\n", name, description(3).c_str());
        block.clear();
        for (long line = 0; line < lines; ++line) {
            char fileName[32], entry[128];
            std::snprintf(fileName, sizeof fileName, "F%07ld.ZIP", line);
            std::uint32_t size = nextRandom() % 5000000;
            std::snprintf(entry, sizeof entry, entryFormat, fileName, size, 1 + nextRandom() % 12,
                          1 + nextRandom() % 28, 80 + nextRandom() % 20);
            block += entry + description(2 + static_cast<int>(nextRandom() % 4)) + "\r\n";
            ++files;
            bytes += size;
            if (nextRandom() % 4 == 0) {
                for (std::uint32_t more = 1 + nextRandom() % 3; more > 0; --more) {
                    block += "                               | " + description(3) + "\r\n";
                }
            }
        }
        std::FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
        if (!out || std::fwrite(block.data(), 1, block.size(), out) != block.size()) return 1;
        std::fclose(out);
    }
    std::fclose(config);
    std::printf("%" PRId64 " %" PRId64 "\n", files, bytes);
    return 0;
}
