// The main menu's scenery over the demo content, headless: 100 steps with
// acceleration on, drawn into a memory image over black, written as PNG and
// read back. The water and the fog show their pictures at their skin places,
// the first lamp its glow, and the title's region holds star pixels.
#include "gui/config_keys.h"
#include "gui/shell/main_menu_effects.h"
#include "gui/shell/title.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/temp_dir.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace nelvo::brannoc::gui {
namespace main_menu_effects_render_test {
namespace {

const std::string demo = BRANNOC_DEMO_CONTENT;

// A picture of the demo folder by its data name, in any spelling.
std::unique_ptr<ImageLib::Image> decode(std::string name)
{
    for (char& c : name)
        c = c == '\\' ? '/' : char(std::tolower(static_cast<unsigned char>(c)));
    return std::unique_ptr<ImageLib::Image>(ImageLib::DecodeImageFile(demo + "/" + name, false));
}

std::shared_ptr<Vivra::Image> memory_image(std::unique_ptr<ImageLib::Image> picture)
{
    if (!picture)
        return nullptr;
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->Allocate(picture->width, picture->height);
    std::copy(picture->bits.get(), picture->bits.get() + picture->PixelCount(), image->Pixels());
    image->NotifyBitsChanged();
    return image;
}

class DemoSkins {
public:
    DemoSkins()
        : m_skin_file(nelvo::brisko::skin_file()), m_common_file(nelvo::brisko::common_skin_file()),
          m_texts_file(nelvo::brisko::skin_texts_file())
    {
        nelvo::brisko::set_skin_file((demo + "/data/skin_en.xml").c_str());
        nelvo::brisko::set_common_skin_file((demo + "/data/common_skin.xml").c_str());
        nelvo::brisko::set_skin_texts_file("");
        nelvo::brisko::create_skin();
        nelvo::brisko::create_common_skin();
        nelvo::brisko::set_image_loader_for_testing([](const std::string& file) { return memory_image(decode(file)); });
        Fair::top_shape().clear();
    }
    ~DemoSkins()
    {
        Fair::top_shape().clear();
        nelvo::brisko::set_image_loader_for_testing(nullptr);
        nelvo::brisko::destroy_skin();
        nelvo::brisko::destroy_common_skin();
        nelvo::brisko::set_skin_file(m_skin_file.c_str());
        nelvo::brisko::set_common_skin_file(m_common_file.c_str());
        nelvo::brisko::set_skin_texts_file(m_texts_file.c_str());
        nelvo::srand(1);
    }

private:
    std::string m_skin_file;
    std::string m_common_file;
    std::string m_texts_file;
};

bool close(std::uint32_t a, std::uint32_t b, int tolerance)
{
    for (int shift = 0; shift < 24; shift += 8)
        if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

std::uint32_t at(const ImageLib::Image& image, int x, int y)
{
    return image.bits[std::size_t(y) * std::size_t(image.width) + std::size_t(x)];
}

TEST(MainMenuEffectsRender, DemoSceneryShowsItsPicturesAtTheirSkinPlacesAndStarsOverTheTitle)
{
    DemoSkins skins;
    testing_support::ConfigGuard config;
    config.set("screen/@lx", 800, logic::screen_lx);
    config.set("screen/@ly", 600, logic::screen_ly);
    Vivra::InitTriangleFillTable();
    nelvo::srand(7);
    MainMenuEffects effects;
    // The pointer sweeps once across the title, then rests.
    for (int step = 0; step < 100; ++step)
        effects.update(0.033f, {step < 50 ? 200 + step * 8 : 600, 100}, true);

    Vivra::MemoryImage frame;
    frame.Allocate(800, 600);
    for (int i = 0; i < 800 * 600; ++i)
        frame.Pixels()[i] = 0xFF000000;
    {
        Vivra::Graphics g(&frame);
        effects.draw(&g);
    }
    testing_support::TempDir dir;
    ImageLib::Image written(800, 600);
    std::copy(frame.Pixels(), frame.Pixels() + 800 * 600, written.bits.get());
    ASSERT_TRUE(ImageLib::WritePngImage(dir / "main_menu_effects.png", &written));
    const std::unique_ptr<ImageLib::Image> shot(ImageLib::DecodeImageFile(dir / "main_menu_effects.png", false));
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->width, 800);

    // Water at (0, 470), 4 cels of 40 rows; which cel shows depends on the
    // time, so the probe matches one of them.
    const auto water = decode("data/gui/effects/mainmenu/water");
    const auto fog = decode("data/gui/effects/mainmenu/fog");
    const auto lamp = decode("data/gui/effects/mainmenu/lamp_lighting");
    ASSERT_TRUE(water && fog && lamp);
    auto matches_a_cel = [&](const ImageLib::Image& strip, int rows, int x, int y, int place_y) {
        for (int cel = 0; cel < rows; ++cel)
            if (close(at(*shot, x, y), at(strip, x, cel * (strip.height / rows) + y - place_y), 3))
                return true;
        return false;
    };
    EXPECT_TRUE(matches_a_cel(*water, 4, 400, 490, 470)) << dir / "main_menu_effects.png";
    // Fog at (0, 430), 3 cels, added over black: its own colour.
    EXPECT_TRUE(matches_a_cel(*fog, 3, 400, 450, 430));
    // Lamp 0: a 64 × 64 glow at scale 1 centred on (150, 180), added over black.
    EXPECT_TRUE(close(at(*shot, 150, 180), at(*lamp, 32, 32), 3));
    EXPECT_NE(at(*shot, 150, 180) & 0xFFFFFF, 0u);
    // The bridge car in the lower left corner and the tree in the lower right.
    const auto car = decode("data/gui/effects/mainmenu/bridge_car");
    const auto tree = decode("data/gui/effects/mainmenu/tree");
    ASSERT_TRUE(car && tree);
    EXPECT_TRUE(close(at(*shot, 80, 550), at(*car, 80, 50), 3));
    EXPECT_TRUE(close(at(*shot, 730, 490), at(*tree, 70, 110), 3));

    // Stars: something lit over the letters (x 200..600, above y 160), where
    // nothing else of the scenery draws.
    int lit = 0;
    for (int y = 0; y < 160; ++y)
        for (int x = 200; x < 600; ++x)
            lit += (at(*shot, x, y) & 0xFFFFFF) != 0;
    EXPECT_GT(lit, 0);
}

} // namespace
} // namespace main_menu_effects_render_test
} // namespace nelvo::brannoc::gui
