// The desktop's camera rules (the play rectangle, one camera step, a tip's
// scroll target), the tip's sound, and the cursor choice with a recording
// cursor manager on a demo level.
#include "gui/scene/game_desktop_camera.h"

#include "gui/common/cursor_manager.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/game_screen_fixture.h"
#include "gui/common/modal_screens.h"
#include "gui/common/node_names.h"
#include "gui/screen_system.h"
#include "gui/session_controller.h"
#include "gui/scene/effect_renderers.h"
#include "logic/compound_obj.h"
#include "logic/keys_holder.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "logic/placed_obj.h"
#include "nelvo/brisko/skin.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/text_tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace game_desktop_camera_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using nelvo::brannoc::CursorManager;
using nelvo::math::Box;
using Scrolls = std::vector<float>;

// The edges are compared exactly, with no tolerance; that holds here because the rectangles
// expected are made of whole numbers.
bool same(const Box& a, const Box& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A panel counts only when its size equals the screen's along one side. The 800 by 100 panel is as
// wide as the screen, so the top moves from 0 to 100; the 100 by 600 panel is as high, so the left
// edge moves to 100. A panel of 300 by 100 spans neither side and takes nothing away.
TEST(DesktopCamera, ThePanelShortensThePlayRectangleOnlyAcrossAWholeSide)
{
    const Box screen{0, 0, 800, 600};
    EXPECT_TRUE(same(gui::play_rect_within(screen, 800, 100), Box{0, 100, 800, 600}));  // across the top
    EXPECT_TRUE(same(gui::play_rect_within(screen, 100, 600), Box{100, 0, 800, 600}));  // down the left
    EXPECT_TRUE(same(gui::play_rect_within(screen, 300, 100), screen));                 // a corner only
    EXPECT_TRUE(same(gui::play_rect_within(screen, 0, 0), screen));
}

TEST(DesktopCamera, TheEdgeZonesAndTheArrowKeysScrollByOneStep)
{
    // dt 1.0 at camera speed 100: step 100; zones of 200 pixels.
    const Box play{0, 0, 800, 600};
    struct Case {
        const char* name;
        int x, y;
        bool left, right;
        Scrolls scrolls;
    };
    // The left zone ends before x 200 and the right zone starts at x 600 itself, so the two limits
    // differ: 200 is still and 600 scrolls. The rectangle's right and bottom edges, 800 and 600,
    // already lie outside. Opposite directions are not summed: the step to the left comes first in
    // the list, then the one to the right.
    const Case cases[] = {
        {"middle", 400, 300, false, false, {}},
        {"left zone", 199, 300, false, false, {-100.0f}},
        {"at left + zone", 200, 300, false, false, {}},
        {"at right - zone", 600, 300, false, false, {100.0f}},
        {"at right, outside", 800, 300, false, false, {}},
        {"below the rectangle", 10, 600, false, false, {}},
        {"Left held", 400, 300, true, false, {-100.0f}},
        {"Left and Right held", 400, 300, true, true, {-100.0f, 100.0f}},
        {"Right held in the left zone", 0, 0, false, true, {-100.0f, 100.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets a state of its own, because camera_scrolls may change the state it is
        // given, as the auto-scroll test below shows.
        gui::CameraState state{c.left, c.right, false, 0.0f};
        EXPECT_EQ(gui::camera_scrolls(state, {c.x, c.y}, play, 100.0f, 200), c.scrolls);
    }
}

// The distance left shrinks by one step a call: 250 gives 100, 100 and then 50, never a full step
// past the target. The call that takes the rest also clears the flag and the distance, so the held
// key and the edge zone count again from the next call on.
TEST(DesktopCamera, AnAutoScrollTakesWholeStepsAndThenTheRestAloneThenHandsBack)
{
    const Box play{0, 0, 800, 600};
    for (const float target : {250.0f, -250.0f}) {
        SCOPED_TRACE(target);
        const float sign = target < 0 ? -1.0f : 1.0f;
        // The Left key is held and the cursor is in the left zone: both wait.
        gui::CameraState state{true, false, true, target};
        EXPECT_EQ(gui::camera_scrolls(state, {10, 300}, play, 100.0f, 200), Scrolls{sign * 100.0f});
        EXPECT_EQ(gui::camera_scrolls(state, {10, 300}, play, 100.0f, 200), Scrolls{sign * 100.0f});
        EXPECT_EQ(gui::camera_scrolls(state, {10, 300}, play, 100.0f, 200), Scrolls{sign * 50.0f});
        EXPECT_FALSE(state.auto_scroll);
        EXPECT_EQ(state.auto_scroll_left, 0.0f);
        // The held Left key and the left zone ask for the same direction, and together they give
        // one step of 100, not two.
        EXPECT_EQ(gui::camera_scrolls(state, {10, 300}, play, 100.0f, 200), Scrolls{-100.0f});
    }
}

// An object needs a scroll only when it lies wholly outside, and its need is the gap between the
// screen and its nearer edge. The side with the larger need wins, and the target then brings the
// farthest object in whole: with needs of 30 on the left and 10 on the right the result is the
// left edge, -70. For objects on the right it is the right edge less the width, 850 - 800 = 50.
TEST(DesktopCamera, ATipScrollsToTheFarthestObjectOffScreenTheLargerNeedWinning)
{
    using Target = std::optional<float>;
    const float w = 800.0f;
    const logic::Box on_screen{100, 100, 140, 140};
    const logic::Box left{-70, 100, -30, 140};   // right edge at -30: needs 30
    const logic::Box right{810, 100, 850, 140};  // left edge at W + 10: needs 10
    const logic::Box far_right{900, 0, 960, 40};
    EXPECT_EQ(gui::tip_scroll_target({on_screen}, w), Target());
    EXPECT_EQ(gui::tip_scroll_target({}, w), Target());
    EXPECT_EQ(gui::tip_scroll_target({on_screen, left, right}, w), Target(-70.0f));
    EXPECT_EQ(gui::tip_scroll_target({right, on_screen}, w), Target(850.0f - w));
    EXPECT_EQ(gui::tip_scroll_target({right, far_right}, w), Target(960.0f - w));
    // Both sides need 10 here, and an even need gives no target at all.
    EXPECT_EQ(gui::tip_scroll_target({logic::Box{-50, 0, -10, 40}, logic::Box{810, 0, 850, 40}}, w), Target());
}

// Records every kind the desktop sets.
class RecordingCursors : public CursorManager {
public:
    // The list belongs to the test and is held by reference, so the test can clear it between two
    // choices while the manager stays installed.
    explicit RecordingCursors(std::vector<int>& kinds) : m_kinds(kinds) {}
    // The kind is passed on after it is recorded, so the base class still does its own work with
    // it.
    void set_cursor(int kind) override
    {
        m_kinds.push_back(kind);
        CursorManager::set_cursor(kind);
    }

private:
    std::vector<int>& m_kinds;
};

class DesktopCursorThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        // The recorder goes in before the level starts, so the desktop meets no other cursor
        // manager while it plays.
        system()->set_cursor_manager_for_testing(std::make_unique<RecordingCursors>(kinds));
        play(core::LevelID(0, 0, 0));
        // The frames of the start chose the pointer; given back, the engine
        // shows its hand when the test begins.
        desktop()->give_back_cursor();
        system()->set_cursor(1);
        kinds.clear();
    }
    // Makes one cursor choice directly, without a frame, and returns just the kinds set by it. An
    // empty result means that the desktop left the cursor alone.
    std::vector<int> choose()
    {
        kinds.clear();
        desktop()->impl().choose_cursor();
        return kinds;
    }
    void want(int kind) { desktop()->game().set_cursor_kind(kind); }

    std::vector<int> kinds;
};

// The engine's cursor is saved once, when the game's first kind replaces it. It stays saved while
// the game changes from lock to magnify, so none brings back the hand and not the 0 set in
// between. With nothing saved any more, the next choice sets nothing.
TEST_F(DesktopCursorThreads, TheGamesKindIsSetAndNoneGivesTheSavedEngineCursorBackOnce)
{
    want(CursorManager::lock);
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::lock});
    system()->set_cursor(0);  // what the engine shows meanwhile is not saved again
    want(CursorManager::magnify);
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::magnify});
    want(CursorManager::none);
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::hand});
    EXPECT_EQ(choose(), std::vector<int>{});
}

// The kick is timed by the game clock, which the test moves by hand. At exactly 0.5 s the kick
// still shows; at 0.51 s it is over and the saved hand returns.
TEST_F(DesktopCursorThreads, GhostModeShowsTheKickForHalfASecondThenTheEngineCursor)
{
    desktop()->set_game_cursor_mode(false);
    EXPECT_EQ(choose(), std::vector<int>{});  // no ghost hovered, nothing saved
    desktop()->note_ghost_kick();
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::ghost_inside});
    desktop()->game().update(0.5f);
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::ghost_inside});
    desktop()->game().update(0.01f);
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::hand});
}

TEST_F(DesktopCursorThreads, APausedGameAnotherScreenOnTopAndTheDeactivationGiveTheCursorBackOnce)
{
    want(CursorManager::lock);
    choose();
    desktop()->pause_game();
    EXPECT_EQ(choose(), std::vector<int>{CursorManager::hand});
    EXPECT_EQ(choose(), std::vector<int>{});
    desktop()->resume_game();

    want(CursorManager::lock);
    choose();
    // This part reads the list without choose(), which would clear it, so the kinds from the
    // choice above are dropped here.
    kinds.clear();
    // The lose-life screen over the level: the game screen is deactivated.
    system()->push_modal_screen(controller().lose_life_screen());
    // The step puts the pushed screen on top and deactivates the game screen. That alone gives the
    // cursor back, so the explicit choice afterwards finds nothing to do.
    step();
    EXPECT_EQ(kinds, std::vector<int>{CursorManager::hand});
    EXPECT_EQ(choose(), std::vector<int>{});
}

TEST_F(DesktopCursorThreads, ATipPlaysItsSoundOnceAndNothingWithoutObjects)
{
    std::vector<logic::MaterialObj*> objs;
    for (const auto& obj : desktop()->game().objects())
        if (auto* material = dynamic_cast<logic::MaterialObj*>(obj.get()))
            objs.push_back(material);
    ASSERT_GE(objs.size(), 2u);
    // Sounds played while the level started are taken out first, so the checks below see those of
    // the tip alone.
    sounds->take_played();
    desktop()->show_tip({});
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{});
    desktop()->show_tip(objs);
    EXPECT_EQ(sounds->take_played(), std::vector<std::string>{testing_support::played("data//sound//game//tip")});
    // The demo level's objects all lie on the screen: no scrolling.
    EXPECT_FALSE(desktop()->impl().auto_scroll);
}

} // namespace

class TipTooltipFixture : public testing_support::GameScreenFixture {
protected:
    // A tooltip remembers that it has flipped, so a test that needs the unflipped state must ask
    // for a new one.
    std::unique_ptr<nelvo::brisko::TextTooltip> tooltip() const
    {
        return std::make_unique<nelvo::brisko::TextTooltip>("menu/tutor/tooltip", u"A candle belongs here.");
    }
    static nelvo::math::Point2<int> at(const nelvo::brisko::Tooltip& tip) { return tip.position(); }
};

// Placing a tooltip starts no thread: not among ThreadSanitizer's tests.
class TipTooltip : public TipTooltipFixture {};

// The tooltip's lower left corner goes to the cursor, so its top is 300 - h for a cursor at y 300.
// At x 790 it would leave the 800 pixel screen and is moved left to 800 - w; at y 650 it is moved
// up to 600 - h.
TEST_F(TipTooltip, ItStandsAboveRightOfTheCursorIsPushedInsideAndFlipsBelowAtTheTop)
{
    using Point = nelvo::math::Point2<int>;
    auto tip = tooltip();
    const int w = tip->dimensions().width;
    const int h = tip->dimensions().height;
    ASSERT_GT(w, 0);
    // With a height above 20, a tooltip over a cursor at y 10 would start above the screen, which
    // the flip below depends on.
    ASSERT_GT(h, 20);

    gui::place_tip_tooltip(*tip, {400, 300});
    EXPECT_EQ(at(*tip), (Point{400, 300 - h}));
    gui::place_tip_tooltip(*tip, {790, 300});
    EXPECT_EQ(at(*tip), (Point{800 - w, 300 - h}));
    gui::place_tip_tooltip(*tip, {400, 650});
    EXPECT_EQ(at(*tip), (Point{400, 600 - h}));
    EXPECT_FALSE(tip->pointer_first());
    EXPECT_FALSE(tip->pointer_second());

    // At the top edge it flips below the cursor, and stays so.
    gui::place_tip_tooltip(*tip, {400, 10});
    EXPECT_TRUE(tip->pointer_second());
    EXPECT_EQ(at(*tip), (Point{400, 10}));
    // There is room above the cursor again, yet the top stays at 300 and not 300 - h: the flip is
    // kept in the tooltip and not worked out anew for each place.
    gui::place_tip_tooltip(*tip, {400, 300});
    EXPECT_EQ(at(*tip), (Point{400, 300}));

    auto fresh = tooltip();
    gui::place_tip_tooltip(*fresh, {400, 300});
    EXPECT_EQ(at(*fresh), (Point{400, 300 - h}));
}

// The demo candlestick, whose part is the candle and which the match lights.
class CandlestickThreads : public TipTooltipFixture {
protected:
    // The level must play before the candlestick is made, since the object is created in its game.
    // The closing frame lets the desktop step and draw with the new object before a test moves the
    // pointer.
    void SetUp() override
    {
        TipTooltipFixture::SetUp();
        play(core::LevelID(0, 0, 0));
        target.Allocate(800, 600);
        // Above the level's picture, which is an object too.
        logic::AnimationKey place(0, 0, {400.0f, 300.0f}, 1000, true);
        place.object_quad.set_rect({40.0f, 40.0f}, {0.0f, 0.0f});  // its picture's size, unscaled
        candlestick = std::dynamic_pointer_cast<logic::CompoundObj>(
            logic::create_obj(desktop()->game(), logic::PlacedObj("candlestick", "", {0, 0}, place, "", {}, false)));
        ASSERT_NE(candlestick, nullptr);
        frame();
    }
    // The level's step, drawn.
    void frame()
    {
        step();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    // The position is packed into one number, x in the low 16 bits and y above them, so both must
    // lie between 0 and 65535. The frame afterwards lets the desktop react to the move.
    void move_to(int x, int y)
    {
        system()->dispatch_input(0x200, 0, std::uint32_t(x) | (std::uint32_t(y) << 16));
        frame();
    }
    // An empty text stands for no tooltip, so a comparison with a tip's text also fails when none
    // is shown.
    std::u16string shown() const
    {
        const auto& tooltip = desktop()->impl().tip_tooltip;
        return tooltip ? tooltip->text() : u"";
    }
    static std::u16string text(const char* key) { return nelvo::brisko::skin()->text(key); }

    Vivra::MemoryImage target;
    std::shared_ptr<logic::CompoundObj> candlestick;
};

TEST_F(CandlestickThreads, TheTipSaysWhatTheCandlestickNeedsAndStaysOverTheBackground)
{
    const auto names = logic::light_compound_names(logic::ObjsDataManager(desktop()->game().objs_data()));
    ASSERT_EQ(names.compound_name, "candlestick");
    ASSERT_EQ(names.igniter_name, "match");

    // The stick's picture is opaque from (16, 8) to (23, 35).
    move_to(420, 320);
    // The candlestick's corner is at (400, 300), so the pointer is at (20, 20) of its picture,
    // inside the opaque stick.
    EXPECT_EQ(shown(), text("menu/tips/need_candle"));
    const auto* first = desktop()->impl().tip_tooltip.get();
    move_to(421, 321);
    EXPECT_EQ(desktop()->impl().tip_tooltip.get(), first);  // the same tip is kept
    // The level's picture is an object too: hidden, the background is bare.
    logic::MaterialObj* other = nullptr;
    // Hides the objects whose names begin with "scene" and picks the first other visible one,
    // which serves below as an object that needs nothing.
    for (const auto& obj : desktop()->game().objects()) {
        auto* material = dynamic_cast<logic::MaterialObj*>(obj.get());
        if (!material || material == candlestick.get())
            continue;
        if (material->name().rfind("scene", 0) == 0)
            material->placement().visible = false;
        else if (!other && material->placement().visible)
            other = material;
    }
    ASSERT_NE(other, nullptr);
    move_to(10, 590);
    EXPECT_EQ(shown(), text("menu/tips/need_candle"));
    // An object that needs nothing takes it away.
    const logic::Box box = other->shape()->image_box();
    move_to(int((box.left + box.right) / 2), int((box.top + box.bottom) / 2));
    EXPECT_EQ(desktop()->impl().tip_tooltip, nullptr);

    // With the candle it is completed, but not lit: it needs the match.
    desktop()->game().keys_holder().set_keys({{"candle", 1}});
    ASSERT_TRUE(candlestick->on_click());
    move_to(420, 320);
    EXPECT_EQ(shown(), text("menu/tips/need_match"));
    // Shows that the skin has a text of its own for this key; otherwise the comparison above could
    // pass with the bare key on both sides.
    EXPECT_NE(text("menu/tips/need_match"), u"menu/tips/need_match");

    // Holding the match, no tip is due: it goes.
    desktop()->game().keys_holder().set_keys({{"match", 1}});
    move_to(421, 320);
    EXPECT_EQ(desktop()->impl().tip_tooltip, nullptr);
}

TEST_F(CandlestickThreads, EveryObjectOfATipStartsItsLightsThreeEffectsOneAGameSecond)
{
    // Weak pointers count the effects without keeping them alive. They are compared by owner and
    // not by address, so an effect that has gone is still told apart from a new one that took its
    // memory.
    std::vector<std::weak_ptr<gui::BasicRenderer>> seen;
    auto count_new = [&] {
        for (const auto& renderer : desktop()->renderers()) {
            if (!dynamic_cast<gui::EffectTipRenderer*>(renderer.get()))
                continue;
            bool known = false;
            for (const auto& old : seen)
                known = known || (!old.owner_before(renderer) && !renderer.owner_before(old));
            if (!known)
                seen.push_back(renderer);
        }
    };
    desktop()->show_tip({candlestick.get()});
    for (int i = 0; i < 70; ++i) {  // 2.3 s
        frame();
        count_new();
        // Eleven frames are about 0.36 s, so only the effect started at once may exist. After 70
        // frames, about 2.3 s, those of the first and second seconds have joined it.
        if (i == 10) {
            EXPECT_EQ(seen.size(), 1u);
        }
    }
    EXPECT_EQ(seen.size(), 3u);
}

} // namespace game_desktop_camera_test
