// Picture helpers: shrinking averages blocks, enlarging keeps or blends neighbours, sizes below
// one change nothing, and sprites load only from real PNG files.
#include "game/look/TextureUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace Solvane {
namespace {

// The tests build small pictures in memory and compare exact channel values, so a change of
// rounding or sampling position shows at once. Checker supplies a two-colour board for the block
// mean, the size checks and the save and load round trip. The weighing and enlarging tests use
// single rows that can be worked out by hand.
engine::Image Checker(int w, int h) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Set(x, y, (x + y) % 2 ? engine::Rgba8{200, 100, 0, 255} : engine::Rgba8{0, 0, 40, 255});
    return img;
}

TEST(TextureUtils, AQuarterSizeIsTheMeanOfEachBlock) {
    // Each target pixel covers a 4 x 4 block with eight cells of each colour: red 8 x 200 / 16 =
    // 100, green 50, blue 8 x 40 / 16 = 20.
    const engine::Image small = TextureUtils::scaled(Checker(8, 12), 2, 3, FilterMode::Bilinear);
    ASSERT_EQ(small.width, 2);
    ASSERT_EQ(small.height, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 2; ++x) EXPECT_EQ(small.At(x, y), (engine::Rgba8{100, 50, 20, 255})) << x << "," << y;
}

TEST(TextureUtils, AnUnevenShrinkWeighsPartlyCoveredPixels) {
    engine::Image row(3, 1);
    row.Set(0, 0, {0, 0, 0, 255});
    row.Set(1, 0, {90, 0, 0, 255});
    row.Set(2, 0, {180, 0, 0, 255});
    // Point is passed on purpose: a shrink averages whatever the filter, where picking the nearest
    // pixel could only give 0, 90 or 180.
    const engine::Image two = TextureUtils::scaled(row, 2, 1, FilterMode::Point);
    EXPECT_EQ(two.At(0, 0).r, 30);   // 1 x 0 + 0.5 x 90 over 1.5
    EXPECT_EQ(two.At(1, 0).r, 150);  // 0.5 x 90 + 1 x 180 over 1.5
}

TEST(TextureUtils, EnlargingByPointRepeatsAndByBilinearBlends) {
    engine::Image two(2, 1);
    two.Set(0, 0, {0, 0, 0, 255});
    two.Set(1, 0, {200, 0, 0, 255});
    const engine::Image point = TextureUtils::scaled(two, 4, 1, FilterMode::Point);
    EXPECT_EQ(point.At(0, 0).r, 0);
    EXPECT_EQ(point.At(1, 0).r, 0);
    EXPECT_EQ(point.At(2, 0).r, 200);
    EXPECT_EQ(point.At(3, 0).r, 200);
    // Resize takes no filter and blends. Target centres fall at -0.25, 0.25, 0.75 and 1.25 in
    // source pixels; the outer two clamp to the ends, the inner two give 50 and 150.
    const engine::Image smooth = TextureUtils::Resize(two, 4, 1);
    EXPECT_EQ(smooth.At(0, 0).r, 0);
    EXPECT_EQ(smooth.At(1, 0).r, 50);
    EXPECT_EQ(smooth.At(2, 0).r, 150);
    EXPECT_EQ(smooth.At(3, 0).r, 200);
}

TEST(TextureUtils, SizesBelowOneOrAnEmptyPictureChangeNothing) {
    engine::Image img = Checker(4, 4);
    TextureUtils::scale(img, 0, 10, FilterMode::Bilinear);
    EXPECT_EQ(img.width, 4);
    TextureUtils::scale(img, 5, -1, FilterMode::Bilinear);
    EXPECT_EQ(img.height, 4);
    TextureUtils::scale(img, 2, 2, FilterMode::Bilinear);  // in place
    EXPECT_EQ(img.width, 2);
    EXPECT_TRUE(TextureUtils::scaled(engine::Image(), 3, 3, FilterMode::Point).Empty());
}

TEST(TextureUtils, SavedPicturesLoadBackAsSpritesAndNothingElseDoes) {
    const auto dir = std::filesystem::temp_directory_path() / ("texutils_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const engine::Image img = Checker(5, 3);
    ASSERT_TRUE(TextureUtils::Save(img, (dir / "tile.png").string()).ok);
    const auto sprite = TextureUtils::LoadSprite((dir / "tile.png").string());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->name, "tile");
    EXPECT_EQ(sprite->pixels.rgba, img.rgba);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load below.
    std::ofstream(dir / "fake.png") << "not a picture";
    EXPECT_FALSE(TextureUtils::LoadSprite((dir / "fake.png").string()));
    EXPECT_FALSE(TextureUtils::LoadSprite((dir / "missing.png").string()));
    EXPECT_FALSE(TextureUtils::LoadSprite(dir.string()));  // a folder
    EXPECT_FALSE(TextureUtils::LoadSprite(""));
    // Save reports failure when the parent folder is absent; it does not create it.
    EXPECT_FALSE(TextureUtils::Save(img, (dir / "no" / "such" / "folder.png").string()).ok);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace Solvane
