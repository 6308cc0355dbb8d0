// The dark demo level, headless: the frame is darkened away from the candle
// that burns from the start and left clear under its light, and the second
// candle, switched on, lets the moonlight of its place's lighting picture in.
#include "gui/scene/game_desktop.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/lighting.h"
#include "logic/material_obj.h"
#include "nelvo/brisko/config.h"
#include "support/config_guard.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace dark_level_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;

class DarkLevelThreads : public testing_support::GameScreenFixture {
protected:
    // The desktop's drawing, saved as a PNG and read back.
    std::unique_ptr<ImageLib::Image> frame(const std::string& name)
    {
        Vivra::MemoryImage target;
        target.Allocate(800, 600);
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
        ImageLib::Image saved(800, 600);
        std::memcpy(saved.bits.get(), target.Pixels(), saved.PixelCount() * sizeof(std::uint32_t));
        const std::string file = folder.path() + "/" + name + ".png";
        EXPECT_TRUE(ImageLib::WritePngImage(file, &saved));
        return std::unique_ptr<ImageLib::Image>(ImageLib::ReadPngImage(file));
    }
    static std::uint32_t at(const ImageLib::Image& image, int x, int y)
    {
        return image.bits[static_cast<std::size_t>(y) * 800 + static_cast<std::size_t>(x)];
    }
    // Every colour channel of a below b's.
    static bool darker(std::uint32_t a, std::uint32_t b)
    {
        for (int shift : {0, 8, 16})
            if (((a >> shift) & 0xFF) >= ((b >> shift) & 0xFF))
                return false;
        return true;
    }
    std::vector<std::shared_ptr<logic::MaterialObj>> candles()
    {
        std::vector<std::shared_ptr<logic::MaterialObj>> found;
        for (const auto& obj : desktop()->game().objects())
            if (auto material = std::dynamic_pointer_cast<logic::MaterialObj>(obj))
                if (material->name() == "standing_candle")
                    found.push_back(material);
        return found;
    }

    testing_support::TempDir folder;
};

TEST_F(DarkLevelThreads, TheRoomIsDarkSaveUnderTheBurningCandleAndTheMoonComesInWithTheSecond)
{
    // The software path: a memory image leaves the multiplied darkening of
    // the accelerated one undrawn.
    testing_support::ConfigGuard user(nelvo::brisko::user_config());
    user.set("screen/@acceleration_3d", false);
    play(core::LevelID(1, 1, 0), "data/logic/levels/dark_1");
    gui::Lighting& lighting = desktop()->lighting();
    ASSERT_TRUE(lighting.is_dark());
    const std::vector<std::shared_ptr<logic::MaterialObj>> two = candles();
    ASSERT_EQ(two.size(), 2u);
    ASSERT_EQ(lighting.lights().size(), 2u);
    const std::shared_ptr<logic::MaterialObj> burning = two[0]->lit() ? two[0] : two[1];
    const std::shared_ptr<logic::MaterialObj> moon = two[0]->lit() ? two[1] : two[0];
    ASSERT_TRUE(burning->lit());
    ASSERT_FALSE(moon->lit());

    const std::unique_ptr<ImageLib::Image> dark = frame("dark");
    // The candle's light is 240 × 240, placed about its flame.
    const gui::LightRecord& record =
        lighting.lights()[0].obj.lock() == burning ? lighting.lights()[0] : lighting.lights()[1];
    const int cx = record.x + 120, cy = record.y + 120;
    lighting.set_darkening_image("");
    const std::unique_ptr<ImageLib::Image> light = frame("light");
    ASSERT_TRUE(dark && light);
    EXPECT_EQ(at(*dark, cx, cy), at(*light, cx, cy));
    EXPECT_EQ(at(*dark, cx + 40, cy - 30), at(*light, cx + 40, cy - 30));
    EXPECT_TRUE(darker(at(*dark, 400, 300), at(*light, 400, 300)));
    // The window's middle, dark while the second candle is out.
    EXPECT_TRUE(darker(at(*dark, 620, 150), at(*light, 620, 150)));

    desktop()->lighting().set_darkening_image("data/gui/images/dark_1");
    desktop()->lighting().on_init_game_objs();
    EXPECT_TRUE(moon->on_click());
    ASSERT_TRUE(moon->lit());
    const std::unique_ptr<ImageLib::Image> moonlit = frame("moonlit");
    ASSERT_TRUE(moonlit);
    EXPECT_EQ(at(*moonlit, 620, 150), at(*light, 620, 150));
    EXPECT_EQ(at(*moonlit, cx, cy), at(*light, cx, cy));
    EXPECT_TRUE(darker(at(*moonlit, 400, 300), at(*light, 400, 300)));
}

} // namespace

} // namespace dark_level_test
