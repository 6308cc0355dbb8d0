// The lesson screen over the tutor's fixture skin (tests/data/tutor), in the
// game's screen system without an application or a controller: its overlay
// and the regions cut into it, and when it pops itself.
#include "gui/tutor/empty_screen.h"

#include "gui/screen_system.h"
#include "gui/tutor/tutor.h"
#include "gui/tutor/tutor_tooltip.h"
#include "Core/profiles.h"
#include "support/levels_folder.h"
#include "support/test_app.h"
#include "support/toolkit_skin.h"

#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace empty_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::brannoc::Tutor;
using nelvo::brannoc::TutorRegion;

// Gives the pixel as one 0xAARRGGBB word, rows lying one after another. The index isn't checked,
// so x and y must lie inside the image.
std::uint32_t at(const Vivra::MemoryImage& image, int x, int y)
{
    return const_cast<Vivra::MemoryImage&>(image).Pixels()[y * image.Width() + x];
}

// SetPixels gets a bare pointer, so pixels must hold at least w × h words, row by row.
std::shared_ptr<Vivra::MemoryImage> picture(int w, int h, std::vector<std::uint32_t> pixels)
{
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->SetPixels(pixels.data(), w, h, true);
    return image;
}

// With the default null region the tooltip cuts nothing out of the overlay. Otherwise x and y
// place the region's top left corner on the screen, and may be negative.
std::shared_ptr<gui::TutorTooltip> tooltip(std::shared_ptr<Vivra::Image> region = nullptr, int x = 0, int y = 0)
{
    auto tip = std::make_shared<gui::TutorTooltip>("menu/tutor/tooltip");
    tip->set_region(TutorRegion{{x, y}, std::move(region)});
    return tip;
}

// The members are built in the order they are declared, and several take the address of an earlier
// one: root needs app, system needs root and profiles, below needs system. Keep that order when
// adding one.
class EmptyScreenTest : public testing::Test {
protected:
    EmptyScreenTest()
    {
        system.set_session_controller(nullptr);
        system.push_screen(&below);
        // Steps the system once so that each test starts with below already settled under whatever
        // it pushes.
        system.calculate();
    }

    // The tests push the screen as a raw pointer, so the returned pointer has to be kept for as
    // long as the system may use the screen.
    std::shared_ptr<gui::EmptyScreen> lesson_screen(std::vector<std::shared_ptr<gui::TutorTooltip>> tips)
    {
        auto screen = std::make_shared<gui::EmptyScreen>(&system, &tutor);
        for (auto& tip : tips)
            screen->add_tooltip(tip);
        return screen;
    }

    testing_support::Trace trace;
    testing_support::TestApp app{trace};
    Vivra::WidgetManager root{&app};
    // The controller the screen system makes reads the campaign.
    testing_support::LevelsFolder levels{testing_support::LevelsFolder::fixture()};
    testing_support::ToolkitSkin skin{"tutor"};
    nelvo::brannoc::core::ProfilesList profiles;
    gui::ScreenSystem system{&root, nullptr, &profiles, nullptr};
    gui::BasicScreen below{&system, "menu/empty_screen"};
    Tutor tutor{nullptr, nullptr, nullptr, {}};
};

TEST_F(EmptyScreenTest, TheOverlayIsHalfBlackButUnderTheRegions)
{
    // Without a region the whole screen is darkened at alpha 128.
    auto plain = lesson_screen({tooltip()});
    const Vivra::MemoryImage& dark = plain->overlay();
    ASSERT_EQ(dark.Width(), 800);
    ASSERT_EQ(dark.Height(), 600);
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            ASSERT_EQ(at(dark, x, y), 0x80000000u) << x << ", " << y;
    // Adding a tooltip also hangs it under the screen's root control.
    EXPECT_EQ(plain->tooltips().front()->parent(), plain->control());

    // An opaque pixel clears it, alpha 128 halves it (128 × 127 / 255 + 0.5
    // = 64.25), a transparent one leaves it; a second region over the same
    // pixels goes on from there (64 × 127 / 255 + 0.5 = 32.37).
    auto strip = picture(3, 1, {0xFF102030u, 0x80FFFFFFu, 0x00FFFFFFu});
    // The strip covers x 10 to 12 in row 20 only; the pixels at (13, 20) and (10, 19) just outside
    // must keep alpha 128.
    auto cut = lesson_screen({tooltip(strip, 10, 20)});
    EXPECT_EQ(at(cut->overlay(), 10, 20), 0x00000000u);
    EXPECT_EQ(at(cut->overlay(), 11, 20), 0x40000000u);
    EXPECT_EQ(at(cut->overlay(), 12, 20), 0x80000000u);
    EXPECT_EQ(at(cut->overlay(), 13, 20), 0x80000000u);
    EXPECT_EQ(at(cut->overlay(), 10, 19), 0x80000000u);
    // Added after the overlay has been read, so the cut must reach the existing overlay and build
    // on it: 64 becomes 32 (0x20), while the cleared pixel stays at 0.
    cut->add_tooltip(tooltip(strip, 10, 20));
    EXPECT_EQ(at(cut->overlay(), 10, 20), 0x00000000u);
    EXPECT_EQ(at(cut->overlay(), 11, 20), 0x20000000u);
    EXPECT_EQ(at(cut->overlay(), 12, 20), 0x80000000u);
}

// Each 4 × 4 region hangs over a corner by two pixels both ways, leaving 2 × 2 on the screen.
TEST_F(EmptyScreenTest, ARegionPartlyOffTheScreenLightensOnlyTheInside)
{
    auto opaque = picture(4, 4, std::vector<std::uint32_t>(16, 0xFFFFFFFFu));
    auto screen = lesson_screen({tooltip(opaque, -2, -2), tooltip(opaque, 798, 598)});
    int light = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const bool inside = (x < 2 && y < 2) || (x >= 798 && y >= 598);
            light += inside;
            ASSERT_EQ(at(screen->overlay(), x, y), inside ? 0u : 0x80000000u) << x << ", " << y;
        }
    // Counts the pixels the condition above expects to be clear, 4 + 4, which guards the condition
    // itself rather than the overlay.
    EXPECT_EQ(light, 8);
}

TEST_F(EmptyScreenTest, TwoTooltipsKeepItUpAndTheTutorIsToldInTheFrameOfThePop)
{
    auto first = tooltip();
    auto second = tooltip();
    auto screen = lesson_screen({first, second});
    system.push_modal_screen(screen.get());
    system.calculate();
    ASSERT_EQ(system.top_screen(), screen.get());

    first->close();
    system.calculate();
    EXPECT_EQ(system.top_screen(), screen.get());
    // Minus infinity stands until a lesson has ended, so closing one of two tooltips has told the
    // tutor nothing.
    EXPECT_EQ(tutor.last_lesson_end(), -std::numeric_limits<float>::infinity());

    second->close();
    system.calculate();
    // Told now; the pop itself is applied at the next step.
    EXPECT_EQ(tutor.last_lesson_end(), 0.0f);
    EXPECT_TRUE(system.pop_pending());
    system.calculate();
    EXPECT_EQ(system.top_screen(), &below);
    EXPECT_FALSE(system.has_screen(screen.get()));
}

// The screen is never pushed, so the inner block's end destroys it while the test still holds both
// tooltips. A parent left set would then point at a dead control.
TEST_F(EmptyScreenTest, TooltipsOutliveTheirScreenWithoutItsRootAsParent)
{
    auto open = tooltip();
    auto closed = tooltip();
    {
        auto screen = lesson_screen({open, closed});
        closed->close();
        EXPECT_EQ(open->parent(), screen->control());
    }
    EXPECT_EQ(open->parent(), nullptr);
    EXPECT_EQ(closed->parent(), nullptr);
}

TEST_F(EmptyScreenTest, ALowerScreenWhoseTooltipsClosedPopsOnlyAfterTheUpperOne)
{
    auto lower_tip = tooltip();
    auto upper_tip = tooltip();
    auto lower = lesson_screen({lower_tip});
    auto upper = lesson_screen({upper_tip});
    system.push_modal_screen(lower.get());
    system.calculate();
    system.push_modal_screen(upper.get());
    system.calculate();
    ASSERT_EQ(system.top_screen(), upper.get());

    lower_tip->close();
    // Several steps, to show that the lower screen really waits while covered and isn't just one
    // step late.
    for (int i = 0; i < 3; ++i)
        system.calculate();
    EXPECT_TRUE(system.has_screen(lower.get()));
    EXPECT_EQ(system.top_screen(), upper.get());
    EXPECT_FALSE(system.pop_pending());

    upper_tip->close();
    system.calculate();  // the upper one pops itself
    system.calculate();  // applied; the lower one, now on top, pops itself
    // Its pop is only requested at this point, so it still counts as the top screen until the next
    // step.
    EXPECT_EQ(system.top_screen(), lower.get());
    EXPECT_TRUE(system.pop_pending());
    system.calculate();
    EXPECT_EQ(system.top_screen(), &below);
    EXPECT_FALSE(system.pop_pending());
}

} // namespace

} // namespace empty_screen_test
