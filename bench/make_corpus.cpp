// Makes a file-area corpus for the benchmark: LISTINGS listing files of LINES
// file lines each, in the usual layout (12-character name, size right-justified
// in columns 14 to 21, date, description; about a quarter of the files with
// continuation lines; CR LF), and a configuration naming them by short
// relative paths. The same arguments always give the same bytes.
//
//   zel_make_corpus FOLDER LISTINGS LINES
//
// Prints the file count and byte total a correct tally must give.
#include <sys/stat.h>

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: zel_make_corpus FOLDER LISTINGS LINES\n");
        return 1;
    }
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
            char fileName[16], entry[128];
            std::snprintf(fileName, sizeof fileName, "F%07ld.ZIP", line);
            std::uint32_t size = nextRandom() % 5000000;
            std::snprintf(entry, sizeof entry, "%-12s %8u %02u-%02u-%02u  ", fileName, size,
                          1 + nextRandom() % 12, 1 + nextRandom() % 28, 80 + nextRandom() % 20);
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
