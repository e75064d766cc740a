// The reports as pictures: the pcboard and ANSI reports drawn by an ANSI art
// viewer, pixel for pixel the same, and the web page drawn by Chromium. The
// pictures are read with libpng: this file is built only where libpng is
// found.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "report_support.h"
#include "test_support.h"

namespace zel {
namespace {

using test::dosLines;
using test::entryLine;
using test::runTool;
using test::TempFolder;
using test::ToolRun;
using test::readFile;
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

// Where one colour is in a picture: its own pixels, and the box around them
// and the runs of rows that hold them (a row of text, a rule); for the
// colour of text, the box and the rows take in its blends with the black
// page too (the edges of a glyph).
struct ColourPlace {
    std::size_t exactPixels = 0;
    unsigned left = ~0u, top = ~0u, right = 0, bottom = 0;
    int bands = 0;
};

ColourPlace placeOf(const Picture& picture, std::uint32_t rgb, bool ofText) {
    const int colour[3] = {int(rgb >> 16), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)};
    const int brightest = std::max({colour[0], colour[1], colour[2]});
    ColourPlace place;
    bool lastRowHeldIt = false;
    for (unsigned y = 0; y < picture.height; ++y) {
        bool rowHoldsIt = false;
        for (unsigned x = 0; x < picture.width; ++x) {
            const unsigned char* pixel = &picture.pixels[(std::size_t(y) * picture.width + x) * 4];
            bool exact = pixel[0] == colour[0] && pixel[1] == colour[1] && pixel[2] == colour[2];
            // The share of the colour, the rest black, that the pixel would be.
            double share = double(std::max({pixel[0], pixel[1], pixel[2]})) / brightest;
            bool blended = ofText && share >= 0.4;
            for (int channel = 0; channel < 3; ++channel) {
                blended = blended && std::abs(pixel[channel] - share * colour[channel]) <= 24;
            }
            if (!exact && !blended) continue;
            rowHoldsIt = true;
            place.exactPixels += exact;
            place.left = std::min(place.left, x), place.right = std::max(place.right, x);
            place.top = std::min(place.top, y), place.bottom = std::max(place.bottom, y);
        }
        place.bands += rowHoldsIt && !lastRowHeldIt;
        lastRowHeldIt = rowHoldsIt;
    }
    return place;
}

// The example area's page as Chromium draws it: the palette's colours where
// the bulletin puts them. The rule's blue background is 66 columns wide and
// gives the width of a column; the file counts' light green is in the last
// column of their field (the 15th) and the byte totals' light red in theirs
// (the 16th to the 30th), on the three directories' rows above the rule.
TEST(HtmlPage, ChromiumShowsThePaletteWhereTheBulletinPutsIt) {
    if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "chromium is not installed";
    }
    TempFolder folder;
    exampleHtml(folder.path);
    // A profile of its own, and nothing fetched or started beside the page.
    std::string command = "timeout 120 chromium --headless --disable-gpu";
    if (::geteuid() == 0) command += " --no-sandbox";
    command += " --disable-background-networking --disable-component-update --disable-sync";
    command += " --no-first-run --user-data-dir='" + folder / "profile" + "'";
    command += " --window-size=800,480 --screenshot='" + folder / "page.png" + "'";
    command += " 'file://" + folder / "zel_cnt.html" + "' >'" + folder / "chromium.txt" + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(folder / "chromium.txt");
    Picture picture = readPng(folder / "page.png");
    ASSERT_EQ(picture.width, 800u);
    ASSERT_EQ(picture.height, 480u);
    EXPECT_EQ(placeOf(picture, 0x000000, false).exactPixels * 2 > picture.pixels.size() / 4, true)
        << "a black page";

    ColourPlace rule = placeOf(picture, 0x0000AA, false), counts = placeOf(picture, 0x55FF55, true),
                bytes = placeOf(picture, 0xFF5555, true);
    ASSERT_GT(rule.exactPixels, 0u) << "blue";
    ASSERT_GT(counts.exactPixels, 0u) << "light green";
    ASSERT_GT(bytes.exactPixels, 0u) << "light red";
    double column = (rule.right - rule.left + 1) / 66.0;
    EXPECT_GE(column, 6.0);
    EXPECT_LE(column, 12.0);
    EXPECT_GT(rule.exactPixels, (rule.right - rule.left + 1) * (rule.bottom - rule.top + 1) * 3 / 4)
        << "a band of background";
    // The rule's line, cyan, runs through the band.
    ColourPlace line = placeOf(picture, 0x00AAAA, false);
    EXPECT_GT(line.exactPixels, 0u);
    EXPECT_GT(line.top, rule.top);
    EXPECT_LT(line.bottom, rule.bottom);
    EXPECT_LE(rule.left, line.left + 1);
    EXPECT_GE(rule.right + 1, line.right);
    auto at = [&](int columns) { return rule.left + columns * column; };
    EXPECT_GE(counts.left, at(14) - 1);
    EXPECT_LE(counts.right, at(15) + 1);
    EXPECT_GE(bytes.left, at(15) - 1);
    EXPECT_LE(bytes.right, at(30) + 1);
    EXPECT_EQ(counts.bands, 3);
    EXPECT_EQ(bytes.bands, 3);
    EXPECT_LT(counts.bottom, rule.top);
    EXPECT_LE(std::abs(int(counts.top) - int(bytes.top)), 1) << "on the same rows";
    EXPECT_LE(std::abs(int(counts.bottom) - int(bytes.bottom)), 1) << "on the same rows";
}

}  // namespace
}  // namespace zel
