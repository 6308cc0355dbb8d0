#include "gui/scene/lighting.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "gui/config_keys.h"
#include "logic/scene.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/config_value.h"
#include "support/config_guard.h"
#include "support/log_capture.h"
#include "support/recording_image.h"
#include "support/temp_dir.h"
#include "support/test_image_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace lighting_test {

using nelvo::brannoc::gui::apply_torch_to_alpha;
using nelvo::brannoc::gui::Lighting;
using nelvo::brannoc::logic::MaterialObj;
using nelvo::brannoc::logic::Point;
using ScreenPoint = Lighting::ScreenPoint;

namespace {

constexpr std::uint32_t software_dark = 0xC0000000u;  // "darkening_software"
constexpr std::uint32_t level_dark = 0xFF404040u;     // the level's colour darkening
constexpr std::uint32_t white = 0xFFFFFFFFu;

std::shared_ptr<Vivra::MemoryImage> filled(int w, int h, std::uint32_t pixel)
{
    return testing_support::make_image(w, h, [pixel](int, int) { return pixel; });
}

std::uint32_t at(const Vivra::MemoryImage& image, int x, int y)
{
    return const_cast<Vivra::MemoryImage&>(image).Pixels()[y * image.Width() + x];
}

// The desktop's side: the scene's game, a mouse, and pictures drawn with
// their top-left at the object's position.
class TestScene : public Lighting::Scene {
public:
    explicit TestScene(nelvo::brannoc::logic::Game& game) : m_game(game) {}
    nelvo::brannoc::logic::Game* game() override { return &m_game; }
    ScreenPoint cursor_position() override { return cursor; }
    Point image_to_scene(const MaterialObj& obj, const Point& p) override { return obj.placement().position + p; }

    ScreenPoint cursor;

private:
    nelvo::brannoc::logic::Game& m_game;
};

// A dark 20 × 10 level over the fixture descriptions. The lamp's light is a
// white 4 × 4 picture; its flame "lamp_fire.png" has its lighting centre
// (2.5, 1) from its junction point. "LightSource" is white 3 × 3.
class LightingTest : public testing::Test {
protected:
    LightingTest()
    {
        auto fire = std::make_shared<nelvo::brannoc::logic::PresentationData>();
        fire->file_name = "lamp_fire.png";
        fire->lighting_center = Point(3.5f, 1.5f);
        fire->junction_point = Point(1, 0.5f);
        scene.game.objs_data()->presentations["lamp_fire.png"] = fire;
    }

    // Alpha 0 exactly inside the w × h block at (x, y) of the darkening,
    // the source's pixel elsewhere.
    void expect_hole(int x, int y, int w, int h, std::uint32_t source = software_dark)
    {
        const Vivra::MemoryImage& dark = *lighting.darkening();
        for (int j = 0; j < dark.Height(); ++j)
            for (int i = 0; i < dark.Width(); ++i) {
                const bool inside = i >= x && i < x + w && j >= y && j < y + h;
                EXPECT_EQ(at(dark, i, j), inside ? (source & 0x00FFFFFFu) : source) << i << ", " << j;
            }
    }

    void draw()
    {
        auto screen = filled(20, 10, white);
        Vivra::Graphics g(screen.get());
        lighting.draw(g);
    }

    // Acceleration off and the values the lighting reads loaded, before the
    // lighting is made.
    struct Settings {
        Settings(testing_support::ConfigGuard& app, testing_support::ConfigGuard& user)
        {
            user.set("screen/@acceleration_3d", false);
            app.reload(nelvo::brannoc::gui::g_software_lighting_color_threshold);
            app.reload(nelvo::brannoc::logic::screen_lx);
            app.reload(nelvo::brannoc::logic::screen_ly);
        }
    };

    testing_support::ConfigGuard app;
    testing_support::ConfigGuard user{nelvo::brisko::user_config()};
    Settings settings{app, user};
    logic_tests::Scene scene;
    TestScene desk{scene.game};
    static std::shared_ptr<testing_support::TestImageLoader> pictures()
    {
        auto loader = std::make_shared<testing_support::TestImageLoader>();
        loader->add("data//Gui//Images//darkening_software", [] { return filled(20, 10, software_dark); });
        loader->add("dark.png", [] { return filled(20, 10, level_dark); });
        loader->add("gui//lamp_light.png", [] { return filled(4, 4, white); });
        loader->add("gui//images//LightSource", [] { return filled(3, 3, white); });
        return loader;
    }

    std::shared_ptr<testing_support::TestImageLoader> loader = pictures();
    Lighting lighting{desk, loader};
};

} // namespace

TEST(ApplyTorchToAlpha, ClearsAlphaWhereTheLightReachesTheThresholdInsideTheCell)
{
    testing_support::ConfigGuard config;
    config.reload(nelvo::brannoc::gui::g_software_lighting_color_threshold);  // 30
    struct Case {
        const char* what;
        int x, y;
        std::uint32_t expected[4];
    };
    // Light pixels: (30 + 30 + 29) / 3 = 29 keeps, (31 + 30 + 29) / 3 = 30 clears.
    const std::uint32_t dark = 0x80112233u, hole = 0x00112233u;
    const Case cases[] = {
        {"inside", 1, 0, {dark, dark, hole, dark}},
        {"cut on the left", -1, 0, {hole, dark, dark, dark}},
        {"cut on the right", 3, 0, {dark, dark, dark, dark}},
        {"below", 0, 1, {dark, dark, dark, dark}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto target = filled(4, 1, dark);
        auto light = testing_support::make_image(2, 1, [](int x, int) {
            return x == 0 ? 0xFF1E1E1Du : 0xFF1F1E1Du;
        });
        const int changes = target->changeCount;
        apply_torch_to_alpha(*target, *light, {c.x, c.y});
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(at(*target, i, 0), c.expected[i]) << i;
        // The picture is told of a change only when the rectangles met.
        EXPECT_EQ(target->changeCount != changes, c.y == 0 && c.x < 4);
    }
}

TEST_F(LightingTest, LitSourcesAndPointsPunchHolesAndAreRebuiltWhenTheyChange)
{
    lighting.set_darkening_image("dark.png");
    ASSERT_TRUE(lighting.is_dark());
    // The lamp at (5, 3): its fire point (3, 4) shows at (8, 7), the flame
    // adds (2.5, 1): centre (10.5, 8), so the 4 × 4 light starts at (8, 6).
    auto lamp = scene.add("lamp", "lamp.png", Point(5, 3));
    scene.add("cup_a", "cup_a.png", Point(1, 1));
    lamp->set_lit(true);
    lighting.on_init_game_objs();
    ASSERT_EQ(lighting.lights().size(), 1u);
    expect_hole(8, 6, 4, 4);
    EXPECT_EQ(lighting.lights()[0].x, 8);
    EXPECT_EQ(lighting.lights()[0].y, 6);

    // Off: the light goes at once, the record stays; on again: back.
    lamp->set_lit(false);
    lighting.on_light_source_changed(lamp);
    EXPECT_EQ(lighting.lights().size(), 1u);
    expect_hole(0, 0, 0, 0);
    lamp->set_lit(true);
    lighting.on_light_source_changed(lamp);
    expect_hole(8, 6, 4, 4);

    // A moved light is rebuilt at the next draw.
    lamp->placement().position = Point(0, 3);
    draw();
    expect_hole(3, 6, 4, 4);
    EXPECT_EQ(lighting.drawn_image(), lighting.darkening().get());

    // A light point lights exactly its 3 × 3 around it, and goes with it.
    lamp->set_lit(false);
    lighting.on_light_source_changed(lamp);
    lighting.add_light_point({15, 5});
    expect_hole(14, 4, 3, 3);
    lighting.remove_light_point({1, 1});  // not there: nothing changes
    expect_hole(14, 4, 3, 3);
    lighting.remove_light_point({15, 5});
    expect_hole(0, 0, 0, 0);
    // Cut at its true position at the top-left corner.
    lighting.add_light_point({0, 0});
    expect_hole(0, 0, 2, 2);
}

TEST_F(LightingTest, TheAcceleratedPathAddsVisiblePartsAndMultipliesTheDarkening)
{
    user.set("screen/@acceleration_3d", true);
    Lighting accelerated(desk, loader);
    EXPECT_FALSE(accelerated.software());
    accelerated.set_darkening_image("dark.png");
    accelerated.on_init_game_objs();
    // "LightSource" at (0, 0): the visible part (1, 1, 2, 2) is added at
    // (0, 0); white added to the grey saturates.
    accelerated.add_light_point({0, 0});
    const Vivra::MemoryImage& dark = *accelerated.darkening();
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(at(dark, i, j), i < 2 && j < 2 ? white : level_dark) << i << ", " << j;

    // Drawn in multiply mode, the context's mode given back.
    testing_support::RecordingImage screen(20, 10);
    Vivra::Graphics g(&screen);
    g.SetDrawMode(1);
    accelerated.draw(g);
    ASSERT_EQ(screen.calls.size(), 1u);
    EXPECT_NE(screen.calls[0].find("Blit"), std::string::npos) << screen.calls[0];
    EXPECT_NE(screen.calls[0].find(" m2"), std::string::npos) << screen.calls[0];
    EXPECT_EQ(g.GetDrawMode(), 1);

    // Switching acceleration off rebuilds from the software picture at the
    // next frame, drawn in the context's own mode.
    user.set("screen/@acceleration_3d", false);
    testing_support::RecordingImage soft(20, 10);
    Vivra::Graphics h(&soft);
    accelerated.draw(h);
    EXPECT_TRUE(accelerated.software());
    EXPECT_EQ(at(*accelerated.darkening(), 5, 5), software_dark);
    EXPECT_EQ(at(*accelerated.darkening(), 0, 0), software_dark & 0x00FFFFFFu);
    ASSERT_EQ(soft.calls.size(), 1u);
    EXPECT_NE(soft.calls[0].find(" m0"), std::string::npos) << soft.calls[0];
}

TEST_F(LightingTest, TheTorchFollowsTheMouseWhileTheGameRuns)
{
    lighting.set_darkening_image("dark.png");
    lighting.on_init_game_objs();
    // The feather carries the key "torch" here.
    const auto feather = nelvo::brannoc::logic::ObjsDataManager(scene.game.objs_data()).presentation_data("feather.png");
    ASSERT_NE(feather, nullptr);
    feather->keys.add("torch");
    scene.game.keys_holder().set_keys({{"feather", 1}});

    desk.cursor = {5, 5};
    draw();
    Vivra::MemoryImage* shown = lighting.drawn_image();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown, lighting.darkening().get());
    EXPECT_EQ(at(*shown, 4, 4), software_dark & 0x00FFFFFFu);
    EXPECT_EQ(at(*shown, 7, 5), software_dark);
    desk.cursor = {10, 5};
    draw();
    EXPECT_EQ(at(*lighting.drawn_image(), 4, 4), software_dark);
    EXPECT_EQ(at(*lighting.drawn_image(), 11, 6), software_dark & 0x00FFFFFFu);
    expect_hole(0, 0, 0, 0);  // the lit darkening itself is untouched

    scene.game.pause();
    draw();
    EXPECT_EQ(lighting.drawn_image(), lighting.darkening().get());
    scene.game.resume();
    draw();
    EXPECT_NE(lighting.drawn_image(), lighting.darkening().get());
}

TEST_F(LightingTest, MissingPicturesLeaveTheLevelLightOrTheLightUnplaced)
{
    testing_support::TempDir folder;
    testing_support::LogCapture log(folder / "log.txt");

    // No darkening: nothing is drawn, but light points are still listed.
    lighting.set_darkening_image("");
    lighting.add_light_point({1, 1});
    EXPECT_EQ(lighting.light_points().size(), 1u);
    testing_support::RecordingImage screen(20, 10);
    Vivra::Graphics g(&screen);
    lighting.draw(g);
    EXPECT_TRUE(screen.calls.empty());
    lighting.set_darkening_image("../dark.png");
    EXPECT_FALSE(lighting.is_dark());
    lighting.remove_light_point({1, 1});

    // A light source whose picture is missing is logged (once) and lights
    // nothing.
    lighting.set_darkening_image("dark.png");
    auto torch = scene.add("torch", "torch.png", Point(5, 3));
    torch->set_lit(true);
    lighting.on_init_game_objs();
    draw();
    draw();
    expect_hole(0, 0, 0, 0);
    const std::string expected = "Could not load light_source for presentation name: torch.png image_fname = gui//";
    const std::string text = log.text();
    ASSERT_NE(text.find(expected), std::string::npos) << text;
    EXPECT_EQ(text.find(expected, text.find(expected) + 1), std::string::npos) << text;

    // Without "darkening_software" the software path draws no darkening.
    auto bare = std::make_shared<testing_support::TestImageLoader>();
    bare->add("dark.png", [] { return filled(20, 10, level_dark); });
    Lighting without(desk, bare);
    without.set_darkening_image("dark.png");
    without.on_init_game_objs();
    testing_support::RecordingImage plain(20, 10);
    Vivra::Graphics p(&plain);
    without.draw(p);
    EXPECT_TRUE(plain.calls.empty());
    EXPECT_NE(log.text().find("darkening_software"), std::string::npos);
}

} // namespace lighting_test
