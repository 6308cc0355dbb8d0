// The desktop's drawing pass over recording renderers, the renderer list
// changed while it is walked, the animation renderer, and the desktop's
// input: the click's road, the keys and the level editor's keys.
#include "gui/scene/animation_renderer.h"
#include "gui/scene/effect_renderers.h"
#include "gui/scene/basic_renderer.h"
#include "gui/editor/editor_interface.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/ghost.h"
#include "gui/scene/ghost_renderer.h"
#include "gui/scene/interface_impl.h"
#include "gui/scene/lighting.h"
#include "gui/common/node_names.h"
#include "Core/objs_data_reader.h"
#include "logic/dynamic_obj.h"
#include "logic/game_action.h"
#include "logic/presentation_data.h"
#include "nelvo/brisko/events.h"
#include "nelvo/brisko/skin.h"
#include "support/config_guard.h"
#include "support/fake_font.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace desktop_drawing_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace core = nelvo::brannoc::core;
namespace logic = nelvo::brannoc::logic;
using Log = std::vector<std::string>;

class Recording : public gui::BasicRenderer {
public:
    Recording(gui::GameDesktop* desktop, std::string name, int layer, int order, Log& log)
        : BasicRenderer(desktop, order), m_name(std::move(name)), m_log(log)
    {
        set_layer(layer);
    }
    ~Recording() override
    {
        // The hook runs when the last reference goes. A test that wants this to happen inside the
        // desktop's walk must first let go of its own pointer.
        if (on_destroy)
            on_destroy();
    }
    bool is_finished() const override { return finished; }
    void draw(Vivra::Graphics* g) override
    {
        log("draw " + m_name);
        if (on_draw)
            on_draw(g);
    }
    void pre_draw(Vivra::Graphics*) override { log("pre " + m_name); }
    void update(float dt) override
    {
        // A zero step is marked in the entry, so a test can tell an update made during a pause,
        // "update effect 0", from one with running time, "update effect".
        log("update " + m_name + (dt == 0 ? " 0" : ""));
        if (on_update)
            on_update();
    }
    bool visible_when_paused() const override { return shown_when_paused; }
    std::weak_ptr<logic::Obj> obj() const override { return shown; }

    bool finished = false;
    std::weak_ptr<logic::Obj> shown;
    std::function<void(Vivra::Graphics*)> on_draw;
    bool shown_when_paused = true;
    std::function<void()> on_update;
    std::function<void()> on_destroy;
    // Runs before each entry is logged.
    std::function<void()> before_log;

private:
    void log(const std::string& entry)
    {
        // The hook comes before the push, so that an "interface" entry it adds lands ahead of this
        // one. The other way round, the first renderer drawn after the interface would seem to
        // come before it.
        if (before_log)
            before_log();
        m_log.push_back(entry);
    }

    std::string m_name;
    Log& m_log;
};

// Turns one drawing of the desktop into a list of words to compare. Recording renderers and the
// lighting's observer write straight to the log; the interface has no such hook, so its place is
// found by looking at its menu button ahead of each new entry and once more at the end.
class DesktopDrawingThreads : public testing_support::GameScreenFixture {
protected:
    void SetUp() override
    {
        GameScreenFixture::SetUp();
        target.Allocate(800, 600);
    }
    void start(bool cheating = false)
    {
        // The switch is set before the level is played, so the desktop is built with it already in
        // force.
        cheat.set("debug/@cheating", cheating, nelvo::brannoc::logic::cheating);
        play(core::LevelID(0, 0, 0));
        desktop()->lighting().draw_observer = [this] {
            // The interface is looked for first, so that one drawn ahead of the lighting would be
            // logged ahead of it and fail the comparison.
            note_interface();
            log.push_back("lighting");
        };
    }
    std::shared_ptr<Recording> add(const std::string& name, int layer, int order)
    {
        auto renderer = std::make_shared<Recording>(desktop(), name, layer, order, log);
        // Set before the renderer joins the list, so none of its entries can be written without
        // the look at the interface.
        renderer->before_log = [this] { note_interface(); };
        desktop()->add_renderer(renderer);
        return renderer;
    }
    // The interface's drawing shows its menu button, which each drawing
    // starts hidden: "interface" is logged where that is first seen.
    void note_interface()
    {
        // The flag keeps this to one entry a drawing: the button stays visible once shown, and
        // without the flag each later look would log it again.
        if (!interface_noted && desktop()->interface().impl().menu_button.is_visible()) {
            log.push_back("interface");
            interface_noted = true;
        }
    }
    // What one drawing did, updates left out unless asked for.
    Log draw(bool with_updates = false)
    {
        log.clear();
        // The button is hidden and the flag lowered before the drawing; a button left visible by
        // the previous one would put "interface" at the very front of the list.
        desktop()->interface().hide_buttons();
        interface_noted = false;
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
        // Catches an interface drawn last of all, after which no renderer logs anything and so
        // nothing else looks at the button.
        note_interface();
        Log drawn;
        // rfind with position 0 matches at the start of the entry alone, so this drops "update A"
        // and "update A 0" but keeps "draw A".
        for (const std::string& entry : log)
            if (with_updates || entry.rfind("update", 0) != 0)
                drawn.push_back(entry);
        return drawn;
    }

    testing_support::ConfigGuard cheat;
    Vivra::MemoryImage target;
    Log log;
    bool interface_noted = false;
};

// Higher layers are drawn first, and within a layer lower orders. Neighbours with equal layer and
// order form a run whose pre_draw calls all come before its draw calls: A and B share (3, 1) and
// interleave, while C at (3, 2) starts a run of its own. The lighting and the interface fall
// between layer 0 and the negative layers. The renderers are added out of order, so the sequence
// cannot come from insertion.
TEST_F(DesktopDrawingThreads, RunsOfLayerAndOrderAroundTheLightingAndTheInterface)
{
    start();
    add("F", -20000, 0);
    add("E", -1, 0);
    add("D", 0, 0);
    add("C", 3, 2);
    add("A", 3, 1);
    add("B", 3, 1);
    EXPECT_EQ(draw(), (Log{"pre A", "pre B", "draw A", "draw B", "pre C", "draw C", "pre D", "draw D", "lighting",
                           "interface", "pre E", "draw E", "pre F", "draw F"}));
}

TEST_F(DesktopDrawingThreads, FinishedRenderersGoAndHiddenOnesWaitOutThePause)
{
    start();
    std::shared_ptr<Recording> done = add("done", 1, 0);
    done->finished = true;
    std::shared_ptr<Recording> effect = add("effect", 1, 0);
    effect->shown_when_paused = false;
    // Counted while the finished renderer is still in the list, so its removal shows as count - 1.
    const std::size_t count = desktop()->renderers().size();
    step();
    EXPECT_EQ(draw(true), (Log{"update effect", "pre effect", "draw effect", "lighting", "interface"}));
    EXPECT_EQ(desktop()->renderers().size(), count - 1);

    desktop()->pause_game();
    // In a pause the hidden renderer is still updated, with a zero step, but gets neither pre_draw
    // nor draw. The unchanged count below shows that it was skipped and not removed, which is why
    // it can come back on resuming.
    EXPECT_EQ(draw(true), (Log{"update effect 0", "lighting", "interface"}));
    EXPECT_EQ(desktop()->renderers().size(), count - 1);
    desktop()->resume_game();
    EXPECT_EQ(draw(), (Log{"pre effect", "draw effect", "lighting", "interface"}));
}

// Layers numbered below the chosen plane lie in front of it and are left out, yet the negative
// layer is drawn with either plane. With plane 3 the renderer on layer 2 is missing; with plane 2
// it is back.
TEST_F(DesktopDrawingThreads, TheEditorShowsItsPlaneAndThoseBehindOnAGreyGround)
{
    start(true);
    add("front", 2, 0);
    add("over", -1, 0);
    desktop()->game().set_editing(true);
    ASSERT_NE(desktop()->editor(), nullptr);
    desktop()->editor()->set_plane_for_testing(3);
    // The interface shows nothing while the editor works.
    EXPECT_EQ(draw(), (Log{"lighting", "pre over", "draw over"}));
    // The top left pixel is the ground colour, 200 in each channel and opaque.
    EXPECT_EQ(target.Pixels()[0], 0xFFC8C8C8u);
    desktop()->editor()->set_plane_for_testing(2);
    EXPECT_EQ(draw(), (Log{"pre front", "draw front", "lighting", "pre over", "draw over"}));
}

// Three changes strike the list during one drawing: a renderer added from an update, an object's
// renderer replaced from an update, and one added from the destructor of a finished renderer. The
// first drawing must run as if the additions had not happened, and the second must show them.
TEST_F(DesktopDrawingThreads, TheListChangedDuringTheWalkTakesTheChangesAfterIt)
{
    start();
    // The level's first object, whose renderer is replaced during the walk.
    std::shared_ptr<gui::BasicRenderer> replaced = desktop()->renderers().front();
    std::shared_ptr<logic::Obj> object = replaced->obj().lock();
    ASSERT_NE(object, nullptr);

    std::shared_ptr<Recording> adder = add("adder", 1, 0);
    adder->on_update = [this, &adder] {
        desktop()->add_renderer(std::make_shared<Recording>(desktop(), "new", 1, 0, log));
        adder->on_update = nullptr;
    };
    std::shared_ptr<Recording> changer = add("changer", 1, 0);
    changer->on_update = [this, &changer, object] {
        desktop()->on_obj_changed(object.get());
        changer->on_update = nullptr;
    };
    {
        // The inner block ends the test's own reference, so the desktop's list holds the last one
        // and the destructor runs when the list drops the finished renderer.
        std::shared_ptr<Recording> dying = add("dying", 1, 0);
        dying->finished = true;
        dying->on_destroy = [this] {
            desktop()->add_renderer(std::make_shared<Recording>(desktop(), "late", 1, 0, log));
        };
    }
    const std::weak_ptr<gui::BasicRenderer> old = replaced;
    // The test's strong pointer has to go before the drawing; with it held, the weak one could
    // never expire and the check on the old renderer would fail.
    replaced.reset();
    step();
    EXPECT_EQ(draw(true), (Log{"update adder", "update changer", "pre adder", "pre changer", "draw adder",
                               "draw changer", "lighting", "interface"}));
    // The new renderers share layer 1 and order 0 with the older two, so they join the same run
    // behind them, in the order they were added.
    EXPECT_EQ(draw(), (Log{"pre adder", "pre changer", "pre new", "pre late", "draw adder", "draw changer", "draw new",
                           "draw late", "lighting", "interface"}));
    EXPECT_TRUE(old.expired());
    int shown = 0;
    // Exactly one renderer may show the object: none would mean the replacement was lost, two that
    // the old one stayed in the list.
    for (const auto& renderer : desktop()->renderers())
        shown += renderer->obj().lock() == object;
    EXPECT_EQ(shown, 1);
}

TEST_F(DesktopDrawingThreads, TheDynamicObjectWindowDarkensWhatLiesBehindTheObject)
{
    start();
    auto dyn = std::make_shared<logic::DynamicObj>();
    std::shared_ptr<Recording> behind = add("behind", 4, 0);
    behind->on_draw = [](Vivra::Graphics* g) {
        g->SetColor(Vivra::Color(255, 255, 255));
        g->FillRect(0, 0, 800, 600);
        g->SetColor(Vivra::Color(10, 20, 30));
    };
    std::shared_ptr<Recording> window = add("window", 3, 0);
    // The link to the object is what lets the desktop match this renderer to the window opened
    // below. It is a weak pointer, so the local dyn keeps the object alive.
    window->shown = dyn;
    std::uint32_t pixel = 0;
    Vivra::Color colour;
    window->on_draw = [&](Vivra::Graphics* g) {
        // Read inside the window's own draw, at (700, 400), when the darkening is already laid
        // down and nothing in front has been drawn yet.
        pixel = target.Pixels()[400 * 800 + 700];
        colour = g->GetColor();
    };
    add("front", 2, 0);

    desktop()->game().open_separate_window(dyn);
    // With the window open the lighting moves up from behind layer 0 to just before the window's
    // draw, though after its pre_draw. Once the window is closed it returns to its usual place.
    EXPECT_EQ(draw(), (Log{"pre behind", "draw behind", "pre window", "lighting", "draw window", "pre front",
                           "draw front", "interface"}));
    // White under black at alpha 150: 255 × (255 − 150) / 255 = 105.
    for (int shift : {0, 8, 16})
        EXPECT_NEAR(static_cast<int>((pixel >> shift) & 0xFF), 105, 1) << shift;
    // The colour set by the renderer behind must survive the darkening, which has to put back
    // whatever colour it fills with.
    EXPECT_EQ(colour, Vivra::Color(10, 20, 30));

    desktop()->game().close_separate_window(dyn.get());
    EXPECT_EQ(draw(), (Log{"pre behind", "draw behind", "pre window", "draw window", "pre front", "draw front",
                           "lighting", "interface"}));
}

TEST_F(DesktopDrawingThreads, TheStatsAndTheLevelNameOverlaysWriteWithTheDebugFont)
{
    fake_font("DebugFont");
    start();
    // The cast to a reference throws if the skin's font is not the fake one, so the test cannot go
    // on to count the paints of a real font.
    auto& font = dynamic_cast<testing_support::FakeFont&>(*nelvo::brisko::skin()->font("DebugFont"));
    draw();
    EXPECT_TRUE(font.paints.empty());

    cheat.set("debug/@draw_stats", true, gui::g_draw_stats);
    cheat.set("debug/@draw_level_name", true, gui::g_draw_level_name);
    draw();
    ASSERT_EQ(font.paints.size(), 3u);
    const struct {
        std::u16string text;
        int x, y;
    } expected[] = {{u"Lifes: 3", 30, 100}, {u"Points: 0", 30, 120}, {u"data/logic/levels/by_title_1", 0, 20}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(font.paints[i].text, expected[i].text);
        EXPECT_EQ(font.paints[i].x, expected[i].x);
        EXPECT_EQ(font.paints[i].y, expected[i].y);
        EXPECT_EQ(font.paints[i].color, Vivra::Color(255, 255, 255));
    }
}

// Serves one four-cell picture, 10 × 40, white, for every name.
class FourCells : public core::ImageFileLoader {
public:
    // The picture is 10 × 40 = 400 opaque white pixels, and with four rows in the presentation a
    // cell comes to 10 × 10.
    std::shared_ptr<Vivra::Image> image_file(const std::string&, bool) override
    {
        auto image = std::make_shared<Vivra::MemoryImage>();
        image->Allocate(10, 40);
        std::fill(image->Pixels(), image->Pixels() + 400, 0xFFFFFFFFu);
        return image;
    }
};

TEST_F(DesktopDrawingThreads, AnAnimationPlaysOnceWithItsJunctionOnThePlace)
{
    start();
    core::ObjsDataReader& reader = session().objs_data();
    const std::shared_ptr<core::ImageFileLoader> previous = reader.image_loader();
    reader.set_image_loader(std::make_shared<FourCells>());
    auto presentation = std::make_shared<logic::PresentationData>();
    presentation->num_rows = 4;
    presentation->junction_point = logic::Point(3.5f, 2.7f);
    desktop()->game().objs_data()->presentations["test_animation"] = presentation;

    const logic::AnimationKey key(0, 0, logic::Point(10, 20), 7, true);
    gui::AnimationRenderer animation(desktop(), "test_animation", key, 1.0f);
    // The loader and the presentation are both taken back before the first update, so the
    // animation must have gathered all it needs in its constructor.
    reader.set_image_loader(previous);
    desktop()->game().objs_data()->presentations.erase("test_animation");
    EXPECT_EQ(animation.layer(), 0);
    EXPECT_EQ(animation.order(), 7);

    animation.update(0.1f);
    Vivra::Graphics g(&target);
    animation.draw(&g);
    // (10, 20) − (3.5, 2.7), truncated: the 10 × 10 cell's corner at (6, 17).
    const std::uint32_t* pixels = target.Pixels();
    // One channel against half brightness is enough, as the picture is white on a dark target.
    const auto lit = [pixels](int x, int y) { return (pixels[y * 800 + x] & 0xFF) > 0x80; };
    // The cell covers x from 6 to 15 and y from 17 to 26. Its two opposite corners are lit and the
    // pixels just above, left and below are not; the one below, at y = 27, would be white if the
    // whole strip were drawn instead of one cell.
    EXPECT_TRUE(lit(6, 17));
    EXPECT_TRUE(lit(15, 26));
    EXPECT_FALSE(lit(6, 16));
    EXPECT_FALSE(lit(5, 17));
    EXPECT_FALSE(lit(6, 27));

    // The updates add up to 0.9, still short of the 1.0 given to the constructor, and then to 1.1,
    // past it. The margins keep float rounding from deciding the result.
    animation.update(0.8f);
    EXPECT_FALSE(animation.is_finished());
    animation.update(0.2f);
    EXPECT_TRUE(animation.is_finished());
}

// A ghost that notes the clicks it is told. It gives game cursor mode back
// at once, so that the test sets the mode itself.
class ClickedGhost : public gui::GhostRenderer {
public:
    ClickedGhost(gui::GameDesktop* desktop, Log& log)
        : GhostRenderer(desktop, std::make_shared<gui::Ghost>(desktop, 1.0f)), m_log(log)
    {
        desktop->set_game_cursor_mode(true);
    }
    void on_press(const nelvo::math::Point2<int>& point) override
    {
        m_log.push_back("ghost " + std::to_string(point.x) + "," + std::to_string(point.y));
    }

private:
    Log& m_log;
};

class DesktopInputThreads : public DesktopDrawingThreads {
protected:
    void listen(logic::GameActionType type, std::function<void(const logic::GameAction&)> also = nullptr)
    {
        // The entry is logged before the extra callback runs, so the log shows the call whatever
        // the callback does to the action.
        handles.push_back(session().action_listeners().subscribe(type, [this, type, also](const logic::GameAction& action) {
            log.push_back("action " + std::to_string(logic::action_code(type)));
            if (also)
                also(action);
        }));
    }
    void TearDown() override
    {
        // The listeners capture the fixture, so they are taken out while the session is still
        // there, ahead of the base class's TearDown.
        for (const auto& handle : handles)
            session().action_listeners().unsubscribe(handle);
        DesktopDrawingThreads::TearDown();
    }
    void click(int x, int y)
    {
        log.clear();
        // A Windows mouse move, left button down and left button up. The position is packed with x
        // in the low 16 bits and y in the high ones: (100, 200) becomes 200 × 65536 + 100 =
        // 13107300.
        system()->dispatch_input(0x200, 0, x | (y << 16));
        system()->dispatch_input(0x201, 1, x | (y << 16));
        system()->dispatch_input(0x202, 0, x | (y << 16));
    }
    bool press(std::int32_t key)
    {
        // Key events go straight to the desktop, not through the system's dispatch, so the result
        // tells whether the desktop itself claimed the key.
        nelvo::brisko::KeyPressEvent event(system()->input(), key, false);
        return desktop()->handle_event(&event).handled();
    }
    void release(std::int32_t key)
    {
        nelvo::brisko::KeyReleaseEvent event(system()->input(), key);
        desktop()->handle_event(&event);
    }

    std::vector<logic::GameActionListeners::Handle> handles;
};

TEST_F(DesktopInputThreads, AClickGoesToTheGhostsAndTheListenersAndThenToTheGame)
{
    start();
    step();  // input reaches the screens once no change is queued
    listen(logic::GameActionType::player_click);
    listen(logic::GameActionType::bad_click);
    desktop()->add_renderer(std::make_shared<ClickedGhost>(desktop(), log));

    click(100, 200);
    // Code 21 is the player's click, told to listeners before the game sees it; code 20 is the bad
    // click that the game answers with when nothing is hit. A missing 20 in the later cases
    // therefore means the click never reached the game.
    EXPECT_EQ(log, (Log{"ghost 100,200", "action 21", "action 20"}));

    desktop()->set_game_cursor_mode(false);  // the ghost chase
    click(100, 200);
    EXPECT_EQ(log, (Log{"ghost 100,200", "action 21"}));
    desktop()->set_game_cursor_mode(true);

    // An opaque pixel of the interface's panel, along the top.
    click(200, 54);
    EXPECT_EQ(log, (Log{"ghost 200,54", "action 21"}));

    listen(logic::GameActionType::player_click, [](const logic::GameAction& action) {
        // The action is const but its data is reached through a pointer, so a listener can write
        // its answer there. Clearing the flag holds the click back from the game, while the other
        // listener and the ghost still hear of it.
        static_cast<logic::GameActionData_OnClick&>(*action.data).pass_to_game = false;
    });
    click(100, 200);
    EXPECT_EQ(log, (Log{"ghost 100,200", "action 21", "action 21"}));
}

// The developer aid: every drawn dynamic object (the level's scene picture)
// shows its open effect on a click.
TEST_F(DesktopInputThreads, WithPlayOpenObjAClickOpensEveryDrawnDynamicObject)
{
    start();
    step();
    // The click opens objects that have been drawn, so one drawing must come first.
    draw();
    const auto effects = [this] {
        int count = 0;
        for (const auto& renderer : desktop()->renderers())
            if (auto* effect = dynamic_cast<gui::OpenObjRenderer*>(renderer.get()))
                count += !effect->stars().empty();
        return count;
    };
    click(100, 200);
    EXPECT_EQ(effects(), 0);
    cheat.set("debug/@play_open_obj", true, gui::g_play_open_obj);
    click(100, 200);
    EXPECT_EQ(effects(), 1);
}

TEST_F(DesktopInputThreads, OnlyEscapeIsHandledAndAReleasedArrowStopsTheScrollEvenInAPause)
{
    start();
    step();
    // Key 37 is the left arrow, 39 the right one and 27 Escape. An arrow starts the scroll and is
    // still reported as not handled.
    EXPECT_FALSE(press(37));
    EXPECT_TRUE(desktop()->impl().scroll_left);
    desktop()->pause_game();
    // The release has to count in the pause as well; otherwise the flag would stay set and the
    // view would go on scrolling after the game resumes.
    release(37);
    EXPECT_FALSE(desktop()->impl().scroll_left);
    desktop()->resume_game();
    EXPECT_FALSE(press(39));
    EXPECT_TRUE(desktop()->impl().scroll_right);
    EXPECT_TRUE(press(27));
    // The screen change is queued by the key and takes effect in the step.
    step();
    EXPECT_EQ(testing_support::screen_name(system()->top_screen()), gui::node_game_break);
}

TEST_F(DesktopInputThreads, TheMissionKeysNeedTheDeveloperSwitch)
{
    struct Case {
        bool cheating;
        std::int32_t key;
        int state;
    };
    const Case cases[] = {
        {false, 67, logic::Mission::state_playing},
        {false, 88, logic::Mission::state_playing},
        {true, 67, logic::Mission::state_complete},
        {true, 88, logic::Mission::state_failed},
    };
    // Each case plays a level of its own, since a mission once complete or failed could not show
    // what the next key does. The screen is popped and the game dropped at the end so that start
    // can build both anew.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cheating) + " " + std::to_string(c.key));
        start(c.cheating);
        step();
        press(c.key);
        EXPECT_EQ(mission().state(), c.state);
        system()->pop_screen();
        step();
        game.reset();
    }
}

TEST_F(DesktopInputThreads, TheEditorKeys)
{
    start(true);
    step();
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    Vivra::Graphics g(&target);
    // Drawing the interface fills its list of tasks, which gives the empty list at the end of the
    // test something to differ from.
    desktop()->interface().draw(&g, 0.1f, 0.033f);
    EXPECT_GT(desktop()->interface().tasks_list_size(), 0);
    gui::EditorInterface& editor = *desktop()->editor();
    EXPECT_FALSE(editor.is_visible());
    const std::size_t snapshots = editor.places_doc().snapshots().size();
    // Outside editing the mode keys and Delete do nothing.
    for (std::int32_t key : {84, 46})
        press(key);
    EXPECT_EQ(editor.mode(), 0u);
    EXPECT_EQ(editor.places_doc().snapshots().size(), snapshots);

    std::vector<platform::MessageBoxRequest> boxes;
    platform::MessageBoxSink previous = platform::SetMessageBoxSink([&boxes](const platform::MessageBoxRequest& box) {
        boxes.push_back(box);
        return 1;
    });
    // Entering reloads the cached pictures; leaving lets them go.
    const char scene[] = "scene_by_title_1.png";
    // The old picture is held on purpose: while it lives, a reloaded one cannot take the same
    // address, so comparing the pointers is sound.
    const std::shared_ptr<Vivra::Image> before = desktop()->images().obj_image(scene);
    ASSERT_NE(before, nullptr);
    press(115);
    EXPECT_TRUE(desktop()->game().editing());
    EXPECT_TRUE(editor.is_visible());
    // Held weakly, so that the check after leaving the editor can see whether the cache has let
    // the picture go.
    std::weak_ptr<Vivra::Image> reloaded = desktop()->images().obj_image(scene);
    EXPECT_NE(reloaded.lock(), before);
    EXPECT_TRUE(editor.coord_x().visible);
    // Attaching loaded the defaults: "/visible" was already checked, so no
    // snapshot came of it.
    const std::size_t attached = editor.places_doc().snapshots().size();
    EXPECT_EQ(attached, snapshots);
    for (std::int32_t key : {68, 84, 77, 83, 69})
        press(key);
    EXPECT_EQ(editor.mode(), 4u);
    // Delete reaches the editor only while no widget holds the focus: it
    // then records its snapshot.
    system()->root()->focus = desktop()->widget();
    press(46);
    EXPECT_EQ(editor.places_doc().snapshots().size(), attached);
    system()->root()->focus = nullptr;
    press(46);
    EXPECT_EQ(editor.places_doc().snapshots().size(), attached + 1);
    press(115);
    EXPECT_TRUE(reloaded.expired());
    EXPECT_FALSE(desktop()->game().editing());
    EXPECT_FALSE(editor.is_visible());
    // Editing off hid the panel; the level's own places went back and fill it.
    EXPECT_FALSE(editor.coord_x().visible);
    // Leaving with the level's own places intact raises no message, so the one box counted below
    // comes from the second leaving, with the places emptied.
    EXPECT_TRUE(boxes.empty());

    // The level's three objects to find cannot come from no places at all.
    press(115);
    editor.clear_place_renderers();
    editor.places_doc().places().clear();
    press(115);
    // The earlier sink goes back before the list of boxes, which the test's sink writes to by
    // reference, leaves scope.
    platform::SetMessageBoxSink(previous);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].text, "Алгоритм авторазметки не всегда сможет заполнить уровень в соответствии с заданием");
    EXPECT_EQ(desktop()->interface().tasks_list_size(), 0);
}

} // namespace

} // namespace desktop_drawing_test
