// The campaign map's level buttons over the toolkit's fixture skin, with
// their pictures served by a test image loader: the fade and the sounds it
// gates, the drawing with and without pictures, the glowing picture's
// fallback name, the clipping rectangle and ids that would leave the
// pictures' folder.
#include "gui/shell/level_button.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/events.h"
#include "nelvo/brisko/skin.h"
#include "support/drawn_pixels.h"
#include "support/log_capture.h"
#include "support/recording_sound_manager.h"
#include "support/temp_dir.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace level_button_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using Strings = std::vector<std::string>;
using Rect = gui::LevelButton::Rect;

// Opaque and all different, so a single sampled pixel tells which picture or outline colour was
// drawn.
constexpr std::uint32_t kNormal = 0xFF2040C0;
constexpr std::uint32_t kGlowing = 0xFFC08020;
constexpr std::uint32_t kGreen = 0xFF00FF00;
constexpr std::uint32_t kRed = 0xFFFF0000;

// Joins a scripted image loader, a recorder of played sounds and a simulated pointer. The tests
// create their buttons as locals, so a button is gone before the m_root it was given.
class LevelButtonTest : public ::testing::Test {
protected:
    LevelButtonTest()
    {
        // The loader captures this. It is installed after the members are built, so nothing the
        // skin loads while m_skin is constructed reaches requested.
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) -> std::shared_ptr<Vivra::Image> {
            // Recorded before the lookup, so names that find no picture are listed too.
            requested.push_back(file);
            const auto found = pictures.find(file);
            if (found == pictures.end())
                return nullptr;
            auto image = std::make_shared<Vivra::MemoryImage>();
            image->Allocate(30, 20);
            // One solid colour over 30 × 20 pixels: any pixel inside can be sampled, and the size
            // differs from the outline's 50 × 50.
            std::fill(image->Pixels(), image->Pixels() + 30 * 20, found->second);
            image->NotifyBitsChanged();
            return image;
        });
    }
    // The body runs before the members are destroyed, so the loader is unhooked while the map and
    // the list it uses still exist.
    ~LevelButtonTest() override { nelvo::brisko::set_image_loader_for_testing(nullptr); }

    // Pointer moves and presses as the screen system's dispatch offers them.
    void offer(nelvo::brisko::events::Event& e, gui::LevelButton& button)
    {
        // handle_event() runs only when accepts_event() reports handled, and a handler the button
        // has set itself is kept.
        if (button.accepts_event(&e).handled() && button.handle_event(&e).handled() && !e.handler())
            e.set_handler(&button);
    }
    void move(int x, int y, gui::LevelButton& button)
    {
        // The old position has to be read before it is overwritten, because the event carries the
        // distance moved.
        const auto old = m_input.position();
        m_input.set_position({x, y});
        nelvo::brisko::PositionEvent e(&m_input, {x - old.x, y - old.y});
        offer(e, button);
    }
    // Press and release get no coordinates of their own, only m_input, so call move() first to
    // choose where the click lands.
    void click(gui::LevelButton& button)
    {
        nelvo::brisko::SelectPressEvent press(&m_input);
        offer(press, button);
        nelvo::brisko::SelectReleaseEvent release(&m_input);
        offer(release, button);
    }
    // The button drawn by the map into a 100 × 100 canvas.
    struct Canvas {
        Vivra::MemoryImage image;
        Canvas() { image.Allocate(100, 100); }
        // Row by row with a fixed width of 100, matching the Allocate call; there is no range
        // check. The tests read 0 as "nothing drawn here".
        std::uint32_t at(int x, int y) { return image.Pixels()[x + y * 100]; }
    };
    void draw(gui::LevelButton& button, Canvas& canvas)
    {
        // A new Graphics for each call, so no clip carries over from one draw to the next.
        Vivra::Graphics g(&canvas.image);
        button.draw_button(&g);
    }

    // Colour by the exact requested name, without an extension. Fill it before constructing a
    // button, which asks for its pictures in its constructor.
    std::map<std::string, std::uint32_t> pictures;
    Strings requested;
    testing_support::ToolkitSkin m_skin{"controls"};
    testing_support::RecordingSoundManager m_sounds;
    nelvo::brisko::Control m_root;
    nelvo::brisko::Input m_input;
};

// Compared exactly, so the capitals matter both for the map's keys and for the prefix test.
const std::string kFolder = "data/Gui/Buttons/Levels/";
// The sound lookup's form of "data/gui/sound/level_button_<state>.ogg".
const std::string kSound = "data\\gui\\sound\\level_button_";

// Steps the glow to just below 255, plays a whole enter, click and leave, then repeats the enter
// and click at full glow and compares the recorded sounds.
TEST_F(LevelButtonTest, PressAndEnterSoundsWaitForTheFullGlowWhileHoverAndClicksDoNot)
{
    gui::LevelButton button(&m_root, "", "lvl");
    int clicks = 0;
    button.set_action([&] { ++clicks; });
    button.set_active(true);
    Canvas canvas;
    draw(button, canvas); // the outline sets the 50 × 50 size at (0, 0)

    // 30 × 0.033 s × 255 = 252.45: still fading.
    for (int i = 0; i < 30; ++i)
        button.update(0.033f);
    EXPECT_NEAR(button.glow_alpha(), 252.45f, 0.01f);
    EXPECT_LT(button.glow_alpha(), 255.0f);
    move(10, 10, button);
    EXPECT_TRUE(button.is_active());
    click(button);
    EXPECT_EQ(clicks, 1);
    // (80, 80) lies outside the 50 × 50 outline, so this counts as leaving.
    move(80, 80, button);
    EXPECT_FALSE(button.is_active());
    // Only the release and the leave sounds: they do not wait for the glow.
    EXPECT_EQ(m_sounds.take_played(), (Strings{kSound + "deselected", kSound + "deactivated"}));

    // The 31st step would give 31 × 0.033 × 255 = 260.865 and is cut to 255, which opens the gate.
    button.update(0.033f);
    EXPECT_EQ(button.glow_alpha(), 255.0f);
    move(10, 10, button);
    click(button);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(m_sounds.take_played(), (Strings{kSound + "activated", kSound + "selected",
                                               kSound + "deselected"}));

    // Inactive, it is silent and still clickable.
    button.set_active(false);
    // No update() follows set_active(false), so the silence comes from the flag and not from a
    // finished fade. The pointer leaves and enters again to cover those two sounds as well as the
    // click's.
    move(80, 80, button);
    move(10, 10, button);
    click(button);
    EXPECT_EQ(clicks, 3);
    EXPECT_TRUE(m_sounds.take_played().empty());
}

// Ten seconds at 255 per second would change the glow by 2550, so both ends of the range are
// exercised: an inactive button stays at 0 and an active one stops at 255.
TEST_F(LevelButtonTest, ALongStepClampsTheGlowAtOnce)
{
    gui::LevelButton button(&m_root, "", "lvl");
    button.update(10.0f);
    EXPECT_EQ(button.glow_alpha(), 0.0f);
    button.set_active(true);
    button.update(10.0f);
    EXPECT_EQ(button.glow_alpha(), 255.0f);
    button.set_active(false);
    button.update(10.0f);
    EXPECT_EQ(button.glow_alpha(), 0.0f);
}

TEST_F(LevelButtonTest, WithoutPicturesAnActiveButtonIsAnOutlineGreenOrRedUnderThePointer)
{
    gui::LevelButton button(&m_root, "", "missing");
    Strings asked;
    for (const std::string& file : requested)
        if (file.rfind(kFolder, 0) == 0)
            asked.push_back(file);
    // The order matters: the name with the trailing blank is tried after the plain one has failed.
    EXPECT_EQ(asked, (Strings{kFolder + "missing-normal", kFolder + "missing-normal-active",
                              kFolder + "missing-normal-active "}));
    {
        Canvas inactive;
        draw(button, inactive);
        EXPECT_EQ(inactive.at(0, 0), 0u);
    }
    button.set_active(true);
    // One second is exactly enough for the full glow: 1.0 × 255 = 255.
    button.update(1.0f);
    Canvas idle;
    draw(button, idle);
    EXPECT_EQ(button.dimensions().width, 50);
    EXPECT_EQ(button.dimensions().height, 50);
    EXPECT_TRUE(testing_support::drawn_as(idle.at(0, 0), kGreen));
    // Together with the corner, samples the middle of the top and left edges; the untouched centre
    // at (25, 25) shows that the shape is not filled.
    EXPECT_TRUE(testing_support::drawn_as(idle.at(25, 0), kGreen));
    EXPECT_TRUE(testing_support::drawn_as(idle.at(0, 25), kGreen));
    EXPECT_EQ(idle.at(25, 25), 0u);

    // The earlier draw gave the button its 50 × 50 size, so this point is inside it.
    move(10, 10, button);
    Canvas hovered;
    draw(button, hovered);
    EXPECT_TRUE(testing_support::drawn_as(hovered.at(0, 0), kRed));
}

TEST_F(LevelButtonTest, PicturesFadeInAndTheGlowingOneFallsBackToTheNameWithATrailingBlank)
{
    pictures[kFolder + "lvl-normal"] = kNormal;
    // Only the blank-ended name is registered, so the glowing picture can be found by the fallback
    // alone.
    pictures[kFolder + "lvl-normal-active "] = kGlowing;
    gui::LevelButton button(&m_root, "", "lvl");
    EXPECT_EQ(button.image_name(), "lvl");
    button.set_active(true);

    // Glow 0: nothing of the pictures, the outline instead.
    Canvas start;
    // This draw uses the outline and its size; the next one, at full glow, takes the picture's 30
    // × 20 instead.
    draw(button, start);
    EXPECT_TRUE(testing_support::drawn_as(start.at(0, 0), kGreen));

    button.update(1.0f);
    Canvas normal;
    draw(button, normal);
    EXPECT_EQ(button.dimensions().width, 30);
    EXPECT_EQ(button.dimensions().height, 20);
    EXPECT_TRUE(testing_support::drawn_as(normal.at(0, 0), kNormal));
    // (29, 19) is the picture's last pixel and (30, 19) the first one past its right edge.
    EXPECT_TRUE(testing_support::drawn_as(normal.at(29, 19), kNormal));
    EXPECT_EQ(normal.at(30, 19), 0u);

    move(5, 5, button);
    Canvas glowing;
    draw(button, glowing);
    EXPECT_TRUE(testing_support::drawn_as(glowing.at(15, 10), kGlowing));
}

// Uses its own Graphics because draw() would make one without the clip. Of the 30 × 20 picture,
// (10, 5) to (29, 19) remains; the two empty samples lie one column left of it and one row above
// it.
TEST_F(LevelButtonTest, APictureIsClippedToTheGraphicsClip)
{
    pictures[kFolder + "lvl-normal"] = kNormal;
    gui::LevelButton button(&m_root, "", "lvl");
    button.set_active(true);
    button.update(1.0f);
    Canvas canvas;
    Vivra::Graphics g(&canvas.image);
    g.IntersectClip(10, 5, 100, 100);
    button.draw_button(&g);
    EXPECT_EQ(canvas.at(9, 10), 0u);
    EXPECT_EQ(canvas.at(15, 4), 0u);
    EXPECT_TRUE(testing_support::drawn_as(canvas.at(10, 5), kNormal));
    EXPECT_TRUE(testing_support::drawn_as(canvas.at(29, 19), kNormal));
}

TEST(LevelButtonRect, IntersectionIsNeverNegative)
{
    const struct {
        const char* what;
        // The four numbers are left, top, right and bottom edges, not sizes. In "disjoint" the
        // left edge is max(0, 30) = 30 and the right would be min(10, 50) = 10; it is raised to
        // 30, giving width 0 instead of -20. "touching" keeps its height of 10 with no width.
        Rect r, clip, expected;
    } cases[] = {
        {"overlapping", {0, 0, 50, 40}, {20, 10, 100, 100}, {20, 10, 50, 40}},
        {"nested", {10, 10, 20, 20}, {0, 0, 100, 100}, {10, 10, 20, 20}},
        {"clip inside", {0, 0, 100, 100}, {30, 40, 60, 70}, {30, 40, 60, 70}},
        {"touching", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}},
        {"disjoint", {0, 0, 10, 10}, {30, 40, 50, 60}, {30, 40, 30, 40}},
        {"disjoint before", {30, 40, 50, 60}, {0, 0, 10, 10}, {30, 40, 30, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(gui::LevelButton::intersect_rect(c.r, c.clip), c.expected);
    }
}

TEST_F(LevelButtonTest, AnIdLeavingThePicturesFolderIsLoggedAndDrawsTheOutline)
{
    testing_support::TempDir dir;
    for (const std::string id : {"../x", "/x"}) {
        SCOPED_TRACE(id);
        // A picture is on offer under the very name the id would form, so the outline below shows
        // that the id was refused, not that the picture was missing.
        pictures[kFolder + id + "-normal"] = kNormal;
        // The list outlives one pass of the loop; emptied here, it holds only what this button
        // asks for.
        requested.clear();
        // Has to exist before the button, since the message is written during construction.
        testing_support::LogCapture capture(dir / "log.txt");
        gui::LevelButton button(&m_root, "", id);
        EXPECT_NE(capture.text().find(id), std::string::npos);
        EXPECT_TRUE(requested.empty());
        button.set_active(true);
        // Brings the glow to full, where an accepted picture would have replaced the outline.
        button.update(1.0f);
        Canvas canvas;
        draw(button, canvas);
        EXPECT_TRUE(testing_support::drawn_as(canvas.at(0, 0), kGreen));
    }
}

} // namespace

} // namespace level_button_test
