// The pcboard and ANSI reports drawn by an ANSI art viewer, pixel for pixel
// the same. The pictures are read with libpng: this file is built only where
// libpng is found.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::writeFile;

// ---------------------------------------------------------------------------
// The pcboard and ANSI reports as an ANSI art viewer draws them (ansilove,
// when it is installed): the same picture, pixel for pixel.

struct Picture {
    unsigned width = 0, height = 0;
    std::vector<unsigned char> pixels;  // RGBA, row by row
};

Picture readPng(const std::string& path) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return picture;
    }
    image.format = PNG_FORMAT_RGBA;
    picture.pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

// `options` as ansilove takes them: "-t pcb", "-t ans".
Picture drawn(const std::string& file, const std::string& options) {
    std::string command = "ansilove -q " + options + " -o '" + file + ".png' '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return readPng(file + ".png");
}

// All sixteen foregrounds on each of these backgrounds: a letter and a half
// block, so that both colours show. ansilove's PCBoard reader takes only
// upper-case hexadecimal.
std::string allColours(int firstBackground) {
    std::vector<std::string> lines = {"@X0FAll the colours", "", "", "", ""};
    for (int background = firstBackground; background < firstBackground + 8; ++background) {
        std::string description;
        for (int foreground = 0; foreground < 16; ++foreground) {
            char code[8];
            std::snprintf(code, sizeof code, "@X%X%X", background, foreground);
            description += code + std::string("A\xDD");
        }
        lines.push_back(entryLine("", description));
    }
    return dosLines(lines);
}

TEST(Dialects, AnsiLooksLikePcboardInAnAnsiArtViewer) {
    if (std::system("command -v ansilove >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "ansilove is not installed";
    }
    TempFolder folder;
    writeFile(folder / "dim.cfg", allColours(0));
    writeFile(folder / "blinking.cfg", allColours(8));
    // ansilove's PCBoard reader shows a background of 8 to F as a bright
    // one; its ANSI reader does so for the blink attribute with -i.
    struct {
        const char* what;
        std::string folder, config, ansiOptions;
    } cases[] = {
        {"the example area", ZEL_SOURCE_DIR, "examples/zel_cnt.cfg", "-t ans"},
        {"backgrounds 0 to 7", folder.path, "dim.cfg", "-t ans"},
        {"backgrounds 8 to F", folder.path, "blinking.cfg", "-t ans -i"},
    };
    for (const auto& c : cases) {
        std::string out = folder / c.config.substr(c.config.rfind('/') + 1);
        for (const char* dialect : {"pcboard", "ansi"}) {
            ToolRun run = runTool({"--format", dialect, c.config, out + "." + dialect}, c.folder);
            ASSERT_EQ(run.status, 0) << run.err;
        }
        Picture pcboard = drawn(out + ".pcboard", "-t pcb");
        Picture ansi = drawn(out + ".ansi", c.ansiOptions);
        EXPECT_GE(pcboard.height, 16u * 15) << c.what << ": fifteen rows or more";
        ASSERT_EQ(pcboard.width, ansi.width) << c.what;
        ASSERT_EQ(pcboard.height, ansi.height) << c.what;
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pcboard.pixels.size(); i += 4) {
            differing += std::memcmp(&pcboard.pixels[i], &ansi.pixels[i], 4) != 0;
        }
        EXPECT_EQ(differing, 0u) << c.what << ": pixels that differ";
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i < ansi.pixels.size(); i += 4) {
            std::uint32_t rgba;
            std::memcpy(&rgba, &ansi.pixels[i], 4);
            colours.insert(rgba);
        }
        EXPECT_GE(colours.size(), c.config == "dim.cfg" ? 16u : 6u) << c.what;
    }
}

}  // namespace
}  // namespace zel
