// The level maps' rasteriser: shapes cover exactly the pixel centres inside them,
// strokes have their width and blend once, thumbnails average, PNGs read back.
#include "MapImage.h"

#include <filesystem>

#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <unistd.h>

namespace {

const Rgba kBlack{0, 0, 0, 255};
const Rgba kWhite{255, 255, 255, 255};

// Pixels are matched for equality, so a shade blended between the two colours is in neither count.
int CountOf(const MapImage& img, Rgba c) {
    int n = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            n += img.At(x, y) == c;
    return n;
}

TEST(MapImageTest, FilledShapesCoverThePixelCentresInside) {
    MapImage rect(10, 10, kBlack);
    // The far edges are exclusive: columns 2 to 5 and rows 2 to 4 are filled, 4 x 3 = 12 pixels,
    // and the pixels at x = 6 and y = 5 stay black.
    rect.FillRect(2, 2, 6, 5, kWhite);
    EXPECT_EQ(CountOf(rect, kWhite), 12);
    EXPECT_EQ(rect.At(2, 2), kWhite);
    EXPECT_EQ(rect.At(6, 2), kBlack);
    EXPECT_EQ(rect.At(2, 5), kBlack);

    // A concave outline leaves its notch empty.
    MapImage ell(10, 10, kBlack);
    // The L is an 8 x 4 bar with a 4 x 4 foot, 32 + 16 = 48 pixels; filling its bounding box
    // instead would give 64.
    ell.FillPolygon({{0, 0}, {8, 0}, {8, 4}, {4, 4}, {4, 8}, {0, 8}}, kWhite);
    EXPECT_EQ(CountOf(ell, kWhite), 48);
    EXPECT_EQ(ell.At(6, 6), kBlack);
    EXPECT_EQ(ell.At(2, 6), kWhite);
    EXPECT_EQ(ell.At(6, 2), kWhite);

    // Corners between pixel centres: only the centres inside count.
    MapImage frac(8, 8, kBlack);
    // Centres lie at .5, so columns 1 to 4 (1.5 to 4.5) and rows 1 to 3 (1.5 to 3.5) are inside: 4
    // x 3 = 12.
    frac.FillPolygon({{1.2f, 1.2f}, {4.8f, 1.2f}, {4.8f, 3.8f}, {1.2f, 3.8f}}, kWhite);
    EXPECT_EQ(CountOf(frac, kWhite), 12);
    EXPECT_EQ(frac.At(1, 1), kWhite);
    EXPECT_EQ(frac.At(5, 1), kBlack);

    MapImage disc(21, 21, kBlack);
    // (10.5, 10.5) is the centre of pixel (10, 10), so pixel (14, 10) lies exactly on the radius
    // and shows that the rim counts as inside.
    disc.FillCircle({10.5f, 10.5f}, 4, kWhite);
    EXPECT_EQ(disc.At(10, 10), kWhite);
    EXPECT_EQ(disc.At(14, 10), kWhite);        // centre 4 px away
    EXPECT_EQ(disc.At(15, 10), kBlack);        // 5 px away
    EXPECT_NEAR(CountOf(disc, kWhite), 50, 6); // about pi r^2
}

TEST(MapImageTest, StrokesHaveTheirWidthAndATranslucentOneBlendsOnce) {
    MapImage img(20, 20, kBlack);
    img.Line({2, 10}, {18, 10}, 4, kWhite);
    int column = 0;
    for (int y = 0; y < 20; ++y)
        column += img.At(10, y) == kWhite;
    EXPECT_EQ(column, 4); // rows 8..11: centres within 2 px of y = 10
    EXPECT_EQ(img.At(10, 7), kBlack);
    EXPECT_EQ(img.At(10, 12), kBlack);
    // This pixel's centre (19.5, 10.5) is about 1.58 px from the end point (18, 10), within the
    // half width of 2.
    EXPECT_EQ(img.At(19, 10), kWhite); // the round cap reaches past the end
    EXPECT_EQ(img.At(1, 6), kBlack);

    // Doubling back over itself: every covered pixel gets the colour once.
    MapImage over(20, 20, kBlack);
    // The way back ends only half a pixel lower, so the legs overlap nearly everywhere. White at
    // alpha 128 over black gives 128; blending each leg on its own would give about 192 in the
    // overlap.
    over.Polyline({{2, 10}, {18, 10}, {2, 10.5f}}, 3, kWhite.WithAlpha(128));
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const Rgba c = over.At(x, y);
            EXPECT_TRUE(c.R == 0 || c.R == 128) << x << "," << y << ": " << int(c.R);
        }
    EXPECT_EQ(over.At(10, 10).R, 128);
}

TEST(MapImageTest, TextThumbnailsAndPngs) {
    MapImage text(120, 30, kBlack);
    const float advance = text.Text(4, 22, "Level 3", 18, kWhite);
    ASSERT_GT(advance, 20) << "the game's fonts should be built (fonts/NotoSans-Regular.ttf)";
    EXPECT_FLOAT_EQ(advance, MapImage::TextWidth("Level 3", 18));
    // The text starts at x = 4; one pixel of slack on either side of its advance allows for soft
    // glyph edges.
    int inside = 0, outside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 120; ++x)
            if (text.At(x, y).R > 0) (x >= 3 && x <= 5 + advance ? inside : outside)++;
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);

    MapImage halves(4, 2, kBlack);
    halves.FillRect(2, 0, 4, 2, kWhite);
    const MapImage small = halves.Resized(2, 1);
    EXPECT_EQ(small.At(0, 0), kBlack);
    EXPECT_EQ(small.At(1, 0), kWhite);
    // Four of the eight pixels are white, so the mean is 127.5, which must round up to 128.
    EXPECT_EQ(halves.Resized(1, 1).At(0, 0).R, 128);

    const auto file =
        std::filesystem::temp_directory_path() / ("mapimage-" + std::to_string(::getpid()) + ".png");
    ASSERT_TRUE(halves.WritePng(file));
    int w = 0, h = 0, n = 0;
    // Asking for 4 channels makes the loaded buffer RGBA whatever the file holds, so its 4 x 2 x 4
    // = 32 bytes compare directly with Bytes().
    unsigned char* back = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 2);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 4 * 2 * 4), halves.Bytes());
    stbi_image_free(back);
    std::filesystem::remove(file);
    std::string error;
    // An image made without a size must be refused, with a reason in the error text.
    EXPECT_FALSE(MapImage().WritePng(file, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace
