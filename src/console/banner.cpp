// The banner over the top eleven rows: two boxes, the board's title in the
// first and a frame for the program's name and version in the second, in the
// attributes of the PC colour text screen.
#include "console/screen.h"

namespace zel {

namespace {

// Code page 437 box-drawing characters and guillemets.
constexpr std::uint8_t kTopLeft = 218, kTopRight = 191, kBottomLeft = 192, kBottomRight = 217;
constexpr std::uint8_t kHorizontal = 196, kVertical = 179;
constexpr std::uint8_t kOpenQuote = 174, kCloseQuote = 175;

// Attributes: background in the high nibble, foreground in the low one.
constexpr std::uint8_t kGreyOnCyan = 0x38, kLightCyanOnCyan = 0x3B, kYellowOnCyan = 0x3E;
constexpr std::uint8_t kWhiteOnCyan = 0x3F, kBlackOnCyan = 0x30, kWhiteOnBlack = 0x0F;
constexpr std::uint8_t kLightRedOnBlack = 0x0C;

struct Painter {
    BannerImage& image;
    int row;
    void put(int column, std::uint8_t character) {
        image[static_cast<std::size_t>(((row - 1) * kScreenColumns + column - 1) * 2)] = character;
    }
    void line(int from, int to, std::uint8_t character) {
        for (int column = from; column <= to; ++column) put(column, character);
    }
    void colour(int from, int to, std::uint8_t attribute) {
        for (int column = from; column <= to; ++column) {
            image[static_cast<std::size_t>(((row - 1) * kScreenColumns + column - 1) * 2 + 1)] =
                attribute;
        }
    }
};

void outerTop(Painter p) {
    p.put(1, kTopLeft);
    p.line(2, 77, kHorizontal);
    p.put(78, kTopRight);
    p.colour(1, 77, kGreyOnCyan);
    p.colour(78, 78, kLightCyanOnCyan);
}

void outerBottom(Painter p) {
    p.put(1, kBottomLeft);
    p.line(2, 77, kHorizontal);
    p.put(78, kBottomRight);
    p.colour(1, 1, kGreyOnCyan);
    p.colour(2, 78, kLightCyanOnCyan);
}

// The inner frame's top or bottom: three boxes, the middle one wide.
void innerEdge(Painter p, std::uint8_t left, std::uint8_t right, bool bottom) {
    p.put(1, kVertical);
    p.put(78, kVertical);
    for (auto [from, to] : {std::pair{3, 5}, std::pair{7, 72}, std::pair{74, 76}}) {
        p.put(from, left);
        p.line(from + 1, to - 1, kHorizontal);
        p.put(to, right);
    }
    p.colour(1, 2, kGreyOnCyan);
    p.colour(78, 78, kLightCyanOnCyan);
    if (!bottom) {
        p.colour(3, 4, kBlackOnCyan);
        p.colour(5, 6, kWhiteOnCyan);
        p.colour(7, 71, kBlackOnCyan);
        p.colour(72, 73, kWhiteOnCyan);
        p.colour(74, 75, kBlackOnCyan);
        p.colour(76, 77, kWhiteOnCyan);
    } else {  // lit from the top left: the lower edges are white
        p.colour(3, 3, kBlackOnCyan);
        p.colour(4, 6, kWhiteOnCyan);
        p.colour(7, 7, kBlackOnCyan);
        p.colour(8, 73, kWhiteOnCyan);
        p.colour(74, 74, kBlackOnCyan);
        p.colour(75, 77, kWhiteOnCyan);
    }
}

void innerSides(Painter p) {
    for (int column : {1, 3, 5, 7, 72, 74, 76, 78}) p.put(column, kVertical);
    p.colour(1, 2, kGreyOnCyan);
    p.colour(3, 4, kBlackOnCyan);
    p.colour(5, 6, kWhiteOnCyan);
    p.colour(7, 7, kBlackOnCyan);
    p.colour(8, 71, kWhiteOnBlack);
    p.colour(72, 73, kWhiteOnCyan);
    p.colour(74, 75, kBlackOnCyan);
    p.colour(76, 77, kWhiteOnCyan);
    p.colour(78, 78, kLightCyanOnCyan);
}

BannerImage makeBanner() {
    BannerImage image;
    for (int row = 1; row <= kBannerRows; ++row) {
        Painter p{image, row};
        p.line(1, kScreenColumns, ' ');
        p.colour(79, 80, kWhiteOnBlack);
    }
    outerTop({image, 1});

    Painter title{image, 2};
    const char kTitle[] = " ZEL Online Services ";
    title.put(1, kVertical);
    title.put(29, kOpenQuote);
    for (int i = 0; kTitle[i] != '\0'; ++i) title.put(30 + i, static_cast<std::uint8_t>(kTitle[i]));
    title.put(51, kCloseQuote);
    title.put(78, kVertical);
    title.colour(1, 28, kGreyOnCyan);
    title.colour(29, 77, kYellowOnCyan);
    title.colour(78, 78, kLightCyanOnCyan);

    outerBottom({image, 3});
    outerTop({image, 4});
    innerEdge({image, 5}, kTopLeft, kTopRight, false);
    innerSides({image, 6});
    Painter nameRow{image, 7};
    innerSides(nameRow);
    nameRow.put(21, 'v');  // the version follows it from column 22
    nameRow.colour(11, 24, kLightRedOnBlack);
    nameRow.colour(33, 71, kLightRedOnBlack);
    innerSides({image, 8});
    innerEdge({image, 9}, kBottomLeft, kBottomRight, true);

    Painter empty{image, 10};
    empty.put(1, kVertical);
    empty.put(78, kVertical);
    empty.colour(1, 77, kGreyOnCyan);
    empty.colour(78, 78, kLightCyanOnCyan);
    outerBottom({image, 11});
    return image;
}

}  // namespace

const BannerImage& bannerImage() {
    static const BannerImage image = makeBanner();
    return image;
}

}  // namespace zel
