// The demo puzzle as the content writes it: the picture, its mask and the
// frame at 400 × 300, a mask of flat opaque colours with a black part in
// place, its sounds, and its keys in the mini-game list.
#include "engine/imagelib/ImageLib.h"
#include "nelvo/brisko/xml_path_map.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

namespace puzzle_content_test {


namespace {

const std::string kRun = BRANNOC_DEMO_CONTENT;

std::unique_ptr<ImageLib::Image> read_png(const std::string& name)
{
    return std::unique_ptr<ImageLib::Image>(ImageLib::ReadPngImage(kRun + "/data/minigames/puzzle/" + name));
}

TEST(DemoPuzzle, PicturesShareTheFramesSizeAndTheMaskIsFlatOpaqueColours)
{
    for (const char* name : {"picture.png", "mask.png", "back.png"}) {
        const auto image = read_png(name);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->width, 400) << name;
        EXPECT_EQ(image->height, 300) << name;
    }
    const auto mask = read_png("mask.png");
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i < mask->PixelCount(); ++i)
        colours.insert(mask->bits[i]);
    // Twelve pieces and the black border, every pixel opaque: no smoothing.
    EXPECT_EQ(colours.size(), 13u);
    EXPECT_EQ(colours.count(0xFF000000u), 1u);
    for (std::uint32_t colour : colours)
        EXPECT_EQ(colour >> 24, 0xFFu) << std::hex << colour;
    // The border is in place, a cell's middle is loose.
    EXPECT_EQ(mask->bits[0], 0xFF000000u);
    EXPECT_NE(mask->bits[60 * 400 + 60], 0xFF000000u);
}

TEST(DemoPuzzle, SoundsAndListKeys)
{
    for (const char* name : {"element_catch", "element_release_correct", "element_release_wrong"})
        EXPECT_TRUE(std::filesystem::exists(kRun + "/data/sound/game/puzzle/" + name + ".wav")) << name;

    nelvo::brisko::XmlPathMap list;
    ASSERT_TRUE(list.load(kRun + "/data/logic/levels/mini_games.xml"));
    EXPECT_EQ(list.get("puzzle_1/@image_fname"), "data/minigames/puzzle/picture");
    EXPECT_EQ(list.get("puzzle_1/@mask_fname"), "data/minigames/puzzle/mask");
    EXPECT_EQ(list.get("puzzle_1/@back_fname"), "data/minigames/puzzle/back");
    // The pieces are scattered left of the Close button (140 wide, 20 from
    // the right edge): 800 - 140 - 20.
    EXPECT_EQ(list.get("puzzle_1/@screen_size"), "640;600");
    EXPECT_EQ(list.get("puzzle_1/@image_pos"), "200;150");
    EXPECT_EQ(list.get("puzzle_1/piece/attach/@distance"), "20");
    EXPECT_EQ(list.get("puzzle_1/piece/attach/@initial_speed"), "2");
    EXPECT_FALSE(list.get("puzzle_1/piece/shadow/@shift").empty());
    EXPECT_FALSE(list.get("puzzle_1/piece/shadow/@alpha").empty());
}

} // namespace

} // namespace puzzle_content_test
