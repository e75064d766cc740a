// Runs a fuzzer's checks without libFuzzer, where there is none for the
// processor (a cross build run through an emulator): each seed as it is,
// then a fixed number of inputs made from the seeds by random changes that
// favour the bytes the rules turn on. The changes start from the same state
// on every run, so a failing input comes back when the run is repeated; it
// is also written to "failing-input" in the current folder.
//
//     fuzz_line_reader_random SEED_FOLDER COUNT
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::string current;  // the input being checked, for the abort handler

void keepFailingInput(int) {
    int fd = ::open("failing-input", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
        if (::write(fd, current.data(), current.size()) < 0) {
            // Nothing more can be done in a dying process.
        }
        ::close(fd);
    }
    const char note[] = "fuzz check failed; the input is in failing-input\n";
    if (::write(STDERR_FILENO, note, sizeof note - 1) < 0) {
    }
    ::signal(SIGABRT, SIG_DFL);
    ::raise(SIGABRT);
}

std::vector<std::string> readSeeds(const std::string& folder) {
    std::vector<std::string> names, seeds;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        seeds.push_back(bytes.str());
    }
    return seeds;
}

// Line ends, Ctrl-Z, blanks, digits, hexadecimal, signs, the run fuzzer's
// file separator, and now and then any byte at all.
char interestingByte(std::mt19937& random) {
    static const char kBytes[] = "\r\n\x1a    0123456789$+-AFaf%%x\\:.";
    if (random() % 8 == 0) return static_cast<char>(random() % 256);
    return kBytes[random() % (sizeof kBytes - 1)];
}

std::string changed(std::string input, const std::vector<std::string>& seeds,
                    std::mt19937& random) {
    for (unsigned edits = 1 + random() % 8; edits > 0; --edits) {
        std::size_t at = input.empty() ? 0 : random() % (input.size() + 1);
        std::size_t length = 1 + random() % 16;
        switch (random() % 6) {
            case 0:  // a byte in, or a few
                input.insert(at, length % 4 + 1, interestingByte(random));
                break;
            case 1:  // a byte changed
                if (at < input.size()) input[at] = interestingByte(random);
                break;
            case 2:  // a stretch taken out
                input.erase(at, length);
                break;
            case 3:  // a stretch doubled, so lines grow past 255 and past a block
                if (at < input.size()) {
                    input.insert(at, input.substr(at, length * (1 + random() % 32)));
                }
                break;
            case 4:  // a long run of one byte
                input.insert(at, random() % 600, interestingByte(random));
                break;
            default: {  // a piece of another seed
                const std::string& other = seeds[random() % seeds.size()];
                std::size_t from = other.empty() ? 0 : random() % other.size();
                input.insert(at, other.substr(from, length * 8));
                break;
            }
        }
    }
    if (input.size() > 16 * 1024) input.resize(16 * 1024);
    return input;
}

void check(const std::string& input) {
    current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(current.data()), current.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s SEED_FOLDER COUNT\n", argv[0]);
        return 2;
    }
    std::vector<std::string> seeds = readSeeds(argv[1]);
    long count = std::atol(argv[2]);
    if (seeds.empty() || count <= 0) {
        std::fprintf(stderr, "%s: no seeds in %s, or no count\n", argv[0], argv[1]);
        return 2;
    }
    ::signal(SIGABRT, keepFailingInput);
    for (const std::string& seed : seeds) check(seed);
    std::mt19937 random(20261223);
    std::string input = seeds[0];
    for (long i = 0; i < count; ++i) {
        // Mostly build on the last input, so that changes add up; now and
        // then start again from a seed.
        if (random() % 8 == 0) input = seeds[random() % seeds.size()];
        input = changed(input, seeds, random);
        check(input);
    }
    std::printf("%zu seeds and %ld changed inputs checked\n", seeds.size(), count);
    return 0;
}
