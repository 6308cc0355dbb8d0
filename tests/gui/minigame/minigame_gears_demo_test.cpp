// The demo gears board played through the screen with the mouse: the
// solution of "demo_solutions.tsv" wins, the close button gives up.
#include "gears/Gears.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/common/modal_screens.h"
#include "nelvo/brisko/skin.h"
#include "logic/settings.h"
#include "nelvo/product.h"
#include "support/config_guard.h"
#include "support/minigame_harness.h"
#include "support/demo_solutions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace minigame_gears_demo_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::gears::Gear;
using nelvo::gears::Gears;

// One row of the listed solution: point is an index into game().points() and type is compared with
// a gear's m_type. The file gives the point first, while drop() takes the type first.
struct Drop {
    int point;
    int type;
};

// Rows with fewer than two numbers are skipped and further columns ignored, so an id without
// usable rows gives an empty list; the callers assert on that. The order of the rows is kept and
// is the order in which the gears are placed.
std::vector<Drop> solution(const std::string& id)
{
    std::vector<Drop> drops;
    for (const std::vector<int>& row : testing_support::demo_solution_rows(BRANNOC_DEMO_CONTENT, id))
        if (row.size() >= 2)
            drops.push_back({row[0], row[1]});
    return drops;
}

class GearsDemo : public testing_support::MiniGameHarness {
protected:
    // Needs an open screen. The cast is to a reference, so a game of another class throws
    // std::bad_cast instead of giving null.
    Gears& game() { return dynamic_cast<Gears&>(*screen->game()); }

    // Drags a free gear of type onto point and waits until it sits there.
    void drop(int type, int point)
    {
        std::shared_ptr<Gear> gear;
        // Gears of one type are interchangeable here, so the first free one in list order will do.
        // Those already placed are passed over by their state, which lets a solution use the same
        // type several times.
        for (const auto& g : game().gears())
            if (g->m_type == type && g->m_state == Gear::Free) {
                gear = g;
                break;
            }
        ASSERT_TRUE(gear) << "no free gear of type " << type;
        // The mouse works in whole pixels, so the press may land up to half a pixel from the
        // centre on each axis.
        const int x = static_cast<int>(std::lround(gear->m_position.x));
        const int y = static_cast<int>(std::lround(gear->m_position.y));
        press(x, y);
        frames(1);
        ASSERT_TRUE(gear->m_held) << "no gear under " << x << "," << y;
        const auto target = game().points()[point].position;
        move(static_cast<int>(std::lround(target.x)), static_cast<int>(std::lround(target.y)));
        frames(1);
        release(static_cast<int>(std::lround(target.x)), static_cast<int>(std::lround(target.y)));
        frames(1);
        // The point is claimed in the frame after the release, but the gear may still be on its
        // way. Its state is therefore waited for separately, and the limit of 120 frames turns a
        // gear that never attaches into a failure, not an endless loop.
        ASSERT_EQ(game().point_of(*gear), point);
        for (int i = 0; i < 120 && gear->m_state != Gear::Attached; ++i)
            frames(1);
        ASSERT_EQ(gear->m_state, Gear::Attached);
    }
};

TEST_F(GearsDemo, TheSolutionWins)
{
    open("gears", "gears_1");
    const std::vector<Drop> drops = solution("gears_1");
    ASSERT_FALSE(drops.empty());
    for (const Drop& d : drops) {
        drop(d.type, d.point);
        // A failed ASSERT inside drop() leaves only drop(), so the loop has to stop by itself.
        if (HasFatalFailure())
            return;
    }
    for (int i = 0; i < 10 && !dynamic_cast<gui::LevelCompleteScreen*>(top()); ++i)
        frames(1);
    auto* completion = dynamic_cast<gui::LevelCompleteScreen*>(top());
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->text().text(), nelvo::brisko::skin()->text("menu/LockOpen/@text"));
    // The completion's 15 has to come last, after a 16 for each gear placed: a board of five drops
    // gives five 16s and then 15.
    EXPECT_EQ(actions.back(), 15);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), 16), static_cast<long>(drops.size()));
}

// Every loose gear shows whole and can be taken: none lies under the
// screen's close button.
TEST_F(GearsDemo, NoGearLiesUnderTheCloseButton)
{
    open("gears", "gears_1");
    auto* shown = dynamic_cast<nelvo::brisko::BasicScreen*>(top());
    ASSERT_NE(shown, nullptr);
    nelvo::brisko::Control* close = find_control(shown->control(), "menu/game/interface/close_dyn_obj");
    ASSERT_NE(close, nullptr);
    const auto at = close->screen_position();
    const auto size = close->dimensions();
    ASSERT_FALSE(game().gears().empty());
    for (const auto& gear : game().gears()) {
        // Clamping the centre to the button's rectangle gives the nearest point: for a button from
        // x 740 to 780, a gear at 700 is measured from 740. A centre inside the button clamps to
        // itself, so its distance is 0 and the check fails.
        const float x = gear->m_position.x, y = gear->m_position.y;
        // The point of the button nearest to the gear's centre.
        const float nx = std::clamp(x, float(at.x), float(at.x + size.width));
        const float ny = std::clamp(y, float(at.y), float(at.y + size.height));
        EXPECT_GT(std::hypot(x - nx, y - ny), game().settings().tip_radius(std::size_t(gear->m_type)))
            << "the gear of type " << gear->m_type << " at " << x << "," << y;
    }
}

// The pointer can leave the screen while it drags a gear (out of the window,
// over the bars beside a full-screen picture): the gear follows it only to
// the screen's edge, and dropped there it can be taken again.
TEST_F(GearsDemo, AGearDraggedOffTheScreenIsDroppedAtItsEdge)
{
    open("gears", "gears_1");
    std::shared_ptr<Gear> gear;
    // There is no break, so the last free gear of the list is the one dragged.
    for (const auto& g : game().gears())
        if (g->m_state == Gear::Free)
            gear = g;
    ASSERT_TRUE(gear);
    const int x = static_cast<int>(std::lround(gear->m_position.x));
    const int y = static_cast<int>(std::lround(gear->m_position.y));
    press(x, y);
    frames(1);
    ASSERT_TRUE(gear->m_held);
    // Rounding leaves a fraction between pointer and centre, such as 0.4 for a centre at 100.4
    // pressed at 100. The gear keeps this offset while held, so the expected positions below
    // include it.
    const float grab_x = gear->m_position.x - float(x), grab_y = gear->m_position.y - float(y);
    // Off the screen on both axes at once: 1200 is limited to 799 and -300 to 0.
    move(1200, -300);
    frames(1);
    release(1200, -300);
    frames(1);
    EXPECT_FALSE(gear->m_held);
    EXPECT_EQ(gear->m_state, Gear::Free);
    // Held at the screen's top-right pixel, (799, 0), with its grab offset.
    EXPECT_FLOAT_EQ(gear->m_position.x, 799.0f + grab_x);
    EXPECT_FLOAT_EQ(gear->m_position.y, 0.0f + grab_y);
    press(799, 0);
    frames(1);
    EXPECT_TRUE(gear->m_held);
    release(799, 0);
    frames(1);
}

TEST_F(GearsDemo, TheCloseButtonGivesUp)
{
    open("gears", "gears_1");
    const std::vector<Drop> drops = solution("gears_1");
    // With at least two gears to place, the single drop below cannot finish the board.
    ASSERT_GE(drops.size(), 2u);
    drop(drops[0].type, drops[0].point);
    std::vector<std::string> log;
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_close([&] { log.push_back("close"); });
    EXPECT_FALSE(game().is_complete());
    ASSERT_TRUE(click("menu/game/interface/close_dyn_obj"));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "close"}));
    EXPECT_EQ(top(), level.get());
}

TEST_F(GearsDemo, TheDeveloperKeysReachTheEditMode)
{
    testing_support::ConfigGuard config;
    open("gears", "gears_1");
    key('E');
    frames(1);
    EXPECT_EQ(game().mode(), 0);   // only while cheating
    config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    key('E');
    frames(1);
    EXPECT_EQ(game().mode(), 1);
    key('G');
    frames(1);
    EXPECT_TRUE(game().geometry_shown());
    // Drawn once with the geometry showing so that this drawing path runs too; the picture itself
    // is not checked.
    draw();
    key('P');
    frames(1);
    EXPECT_EQ(game().mode(), 0);
    const std::string file = nelvo::product_data_folder() + "/gears_points.xml";
    // A file left from an earlier run would satisfy the check without the key having written
    // anything. The result is ignored because there may be no such file.
    std::remove(file.c_str());
    key('S');
    frames(1);
    EXPECT_TRUE(testing_support::path_exists(file));
    std::remove(file.c_str());
}

} // namespace

} // namespace minigame_gears_demo_test
