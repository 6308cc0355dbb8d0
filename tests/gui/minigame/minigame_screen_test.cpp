// The mini-game screen over the demo content with a double game: how it is
// made, when it completes, its pause and input rules, its two roads out, the
// cursor, the events and the chain game's progress bar.
#include "gui/minigame/minigame_screen.h"

#include "gui/minigame/minigame_makers.h"
#include "gui/common/modal_screens.h"
#include "logic/settings.h"
#include "nelvo/brisko/skin.h"
#include "support/config_guard.h"
#include "support/minigame_harness.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace minigame_screen_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using nelvo::brisko::MiniGameBase;

// A game that does what the test says and counts what it is told.
class DoubleGame : public MiniGameBase {
public:
    // Counts calls so that a test can tell that building a screen creates its game exactly once.
    void create(const std::shared_ptr<nelvo::brisko::MiniGameSettingsBase>&) override { ++creates; }
    void destroy() override {}
    void draw(Vivra::Graphics*) override {}
    void on_select_press() override { log.push_back("press"); }
    void on_select_release() override { log.push_back("release"); }
    void on_context_press() override { log.push_back("context press"); }
    void on_context_release() override { log.push_back("context release"); }
    bool is_complete() override { return complete; }
    // The request is repeated on each update, so a value a test puts in cursor takes effect at the
    // next update and then stays the same from frame to frame.
    void on_update(float) override { set_cursor(cursor); }

    bool complete = false;
    int cursor = 0;
    int creates = 0;
    std::vector<std::string> log;
    // The callback handed to the maker in its arguments. A test calls it in place of a real game
    // reporting a move.
    std::function<void()> event;
};

// The element names are the ids the tests ask for. The entry "bare" has no skin name on purpose,
// for the case where the screen's name ends after "menu/".
const char kList[] = "<mini_games>\n"
                     "  <g screen_skin_name=\"minigames/gears\"/>\n"
                     "  <w screen_skin_name=\"minigames/wobbin\"/>\n"
                     "  <bare/>\n"
                     "</mini_games>\n";

class MiniGameScreenTest : public testing_support::MiniGameHarness {
protected:
    void SetUp() override
    {
        MiniGameHarness::SetUp();
        write_list(kList);
    }

    // Every type makes a double (the chain's with its progress hooks).
    DoubleGame* use_double(const std::string& type)
    {
        // Only registers the maker; it runs later, when a screen of this type is created, and
        // again for each further screen. It captures the fixture, so it must not run once the test
        // object is gone.
        gui::set_minigame_maker_for_testing(type, [this, type](const gui::MiniGameArgs& args) {
            gui::MadeMiniGame made;
            auto game = std::make_unique<DoubleGame>();
            game->event = args.event;
            // The raw pointer has to be taken before the move below, which leaves game empty. It
            // stays valid only as long as the screen that owns the double.
            made_game = game.get();
            made.game = std::move(game);
            made.settings = std::make_shared<nelvo::brisko::MiniGameSettingsBase>();
            // Only the chain type gets hooks. They read the fixture's counters at each call
            // instead of copying them, so the values in force when the screen asks are the ones
            // that count.
            if (type == "wobbin") {
                made.chain = std::make_unique<gui::ChainHooks>();
                made.chain->consumed_count = [this] { return consumed; };
                made.chain->consume_for_complete = [this] { return needed; };
                made.chain->is_stuck = [] { return false; };
            }
            return made;
        });
        // No double exists yet at this point; made_game points to one once the maker has run.
        return nullptr;
    }
    // Registers the maker before opening, since opening creates the game. Each call replaces
    // made_game, so a reference from an earlier call belongs to the earlier screen.
    DoubleGame& open_double(const std::string& type)
    {
        use_double(type);
        open(type, type == "wobbin" ? "w" : "g");
        return *made_game;
    }

    bool completion_shown() const { return dynamic_cast<gui::LevelCompleteScreen*>(top()) != nullptr; }

    DoubleGame* made_game = nullptr;
    // The bar's share is consumed / needed, so these defaults describe an empty bar, 0 of 20.
    // Tests that care set both before opening.
    std::uint32_t consumed = 0;
    std::uint32_t needed = 20;
};

TEST_F(MiniGameScreenTest, IsMadeFromTheListOrRefused)
{
    use_double("gears");
    auto made = gui::create_minigame_screen(system(), "gears", "g");
    EXPECT_EQ(made->name(), "menu/minigames/gears");
    EXPECT_EQ(made->game_type(), "gears");
    EXPECT_EQ(made->game(), made_game);
    EXPECT_EQ(made_game->creates, 1);
    // An id without a skin name gives the bare "menu/".
    EXPECT_EQ(gui::create_minigame_screen(system(), "gears", "bare")->name(), "menu/");

    // The error texts are compared in full. "Gears" shows that the type is matched with its case,
    // and the case that removes the list comes last because the file is not put back.
    struct Case { std::string type; std::string error; bool remove_list; };
    const Case cases[] = {
        {"x", "Incorrect mini-game type: x", false},
        {"Gears", "Incorrect mini-game type: Gears", false},
        {"gears", "Could not load: data/logic/levels/mini_games.xml", true},
    };
    for (const Case& c : cases) {
        if (c.remove_list)
            std::filesystem::remove(state.program / "data/logic/levels/mini_games.xml");
        try {
            gui::create_minigame_screen(system(), c.type, "g");
            // Reached only when nothing was thrown. An exception of a type other than
            // std::runtime_error is not caught here and fails the test as well.
            ADD_FAILURE() << "no error for " << c.type;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
}

TEST_F(MiniGameScreenTest, ABackgroundOutsideTheDataFolderIsRefused)
{
    use_double("gears");
    // The two steps up lead out of the data folder. The refusal must name both the skin node and
    // the value, so that a bad skin can be traced.
    nelvo::brisko::skin()->set_value("menu/minigames/gears/@background", u"../../secret");
    try {
        gui::create_minigame_screen(system(), "gears", "g");
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Invalid mini-game settings: menu/minigames/gears/@background = ../../secret");
    }
    // Puts a path inside the data folder back, so that the skin is not left with the refused one.
    nelvo::brisko::skin()->set_value("menu/minigames/gears/@background", u"data/gui/backgrounds/minigames/gears");
}

TEST_F(MiniGameScreenTest, ASolvedGameIsCompletedAtOnceAndIgnoresButtons)
{
    // The texts by the game's type, unless its maker named others.
    struct Case { const char* type; const char* node; bool set; };
    // Gears and pipe fall back to the lock's texts and puzzle to the object's. The last case gives
    // pipe another node, which must win over its default.
    for (const Case& c : {Case{"gears", "menu/LockOpen", false}, Case{"puzzle", "menu/ObjectComplete", false},
                          Case{"pipe", "menu/LockOpen", false}, Case{"pipe", "menu/MiniGameComplete", true}}) {
        use_double(c.type);
        // The screens are built by hand instead of with open(), because the completion texts and
        // the solved state have to be in place before the board's first frame.
        level = std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_level");
        controller().push_screen(level);
        frame();
        auto made = gui::create_minigame_screen(system(), c.type, "g");
        if (c.set)
            made->set_completion_texts(c.node);
        EXPECT_EQ(made->completion_texts(), c.node);
        made_game->complete = true;
        actions.clear();
        // The result is thrown away: this discards the sounds so far, so that the count of one
        // below covers this case alone.
        played();
        controller().push_modal_screen(made);
        frames(3);
        // By now the completion screen is on top, so this click must not reach the solved game;
        // its log is checked to be empty below.
        press(400, 300);
        release(400, 300);
        frames(1);
        EXPECT_EQ(actions, (std::vector<std::int32_t>{15})) << c.type;
        auto* completion = dynamic_cast<gui::LevelCompleteScreen*>(top());
        ASSERT_NE(completion, nullptr) << c.type;
        EXPECT_EQ(completion->text().text(), nelvo::brisko::skin()->text(std::string(c.node) + "/@text"));
        const auto sounds = played();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "mini_game_complete"), 1) << c.type;
        EXPECT_TRUE(made_game->log.empty()) << c.type;
        until_shown();
        ASSERT_TRUE(click("menu/LevelCompleteScreen/continue"));
        frames(2);
        EXPECT_EQ(top(), level.get()) << c.type;
        controller().kept_screens().clear();
        system()->pop_screen();
        frames(1);
    }
}

TEST_F(MiniGameScreenTest, TheChainGameWaitsForAFullBar)
{
    // The target is met from the start, so the only thing left to wait for is the bar, which
    // slides to full over several frames.
    needed = 20;
    consumed = 20;
    DoubleGame& game = open_double("wobbin");
    game.complete = true;
    int frames_to_complete = 0;
    while (!completion_shown() && frames_to_complete < 300) {
        // Read before the frame runs, since this is the value the screen had reached when it
        // decided to complete. It has to be exactly 1, not merely close.
        const float before = screen->shown_progress();
        frames(1);
        ++frames_to_complete;
        // The completion is pushed in the frame after the bar got full.
        if (completion_shown()) {
            EXPECT_EQ(before, 1.0f);
        }
    }
    ASSERT_TRUE(completion_shown());
    // A solved game without a bar completes almost at once; taking more than two frames shows that
    // the bar held this one back.
    EXPECT_GT(frames_to_complete, 2);
    EXPECT_EQ(screen->shown_progress(), 1.0f);
}

TEST_F(MiniGameScreenTest, WithoutAutoCompletionOnlyTheDeveloperKeyCompletes)
{
    testing_support::ConfigGuard config;
    config.set("game/@auto_mission_complete", false, nelvo::brannoc::logic::auto_mission_complete);
    DoubleGame& game = open_double("gears");
    // The game stays solved throughout, so the first two checks show that neither the frames nor
    // the key without cheating complete it.
    game.complete = true;
    frames(5);
    EXPECT_FALSE(completion_shown());
    key('C');
    frames(2);
    EXPECT_FALSE(completion_shown());
    config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    key('C');
    frames(2);
    EXPECT_TRUE(completion_shown());
    // A single 15 in the whole test also shows that the refused key press reported nothing.
    EXPECT_EQ(actions, (std::vector<std::int32_t>{15}));
}

// Under a cover (a lesson, the pause screen) the developer key does nothing:
// the completion's Continue pops two screens, which would then be the
// completion and the cover, and the board would stay up over a game that
// was reported complete.
TEST_F(MiniGameScreenTest, TheDeveloperKeyCompletesOnlyWhileTheBoardIsOnTop)
{
    testing_support::ConfigGuard config;
    config.set("debug/@cheating", true, nelvo::brannoc::logic::cheating);
    // The double stays unsolved, so a completion here can come only from the key.
    open_double("gears");
    auto cover = std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_cover");
    controller().push_modal_screen(cover);
    frames(2);
    key('C');
    frames(2);
    EXPECT_FALSE(completion_shown());
    EXPECT_EQ(top(), cover.get());
    EXPECT_TRUE(actions.empty());

    // With the cover gone the same key works, which shows that the cover alone was the reason for
    // the refusal.
    system()->pop_screen();
    frames(2);
    key('C');
    frames(2);
    EXPECT_TRUE(completion_shown());
    EXPECT_EQ(actions, (std::vector<std::int32_t>{15}));
}

TEST_F(MiniGameScreenTest, SpacePausesOnceAndClosingThePauseResumesOnce)
{
    DoubleGame& game = open_double("gears");
    key(' ');
    frames(1);
    EXPECT_TRUE(game.is_paused());
    auto* pause = dynamic_cast<gui::GamePauseScreen*>(top());
    ASSERT_NE(pause, nullptr);
    // Lets the pause screen finish appearing before the second Space is sent to it.
    until_shown();
    // The pause screen closes on Space; the per-frame rule resumes the game
    // once it is on top again, and the callback finds it running.
    key(' ');
    frames(3);
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(game.is_paused());
    // A count that had fallen below zero would leave the next Space's pause
    // without effect.
    key(' ');
    frames(1);
    EXPECT_TRUE(game.is_paused());
    EXPECT_NE(dynamic_cast<gui::GamePauseScreen*>(top()), nullptr);
}

TEST_F(MiniGameScreenTest, SpaceWhilePausedDoesNothing)
{
    DoubleGame& game = open_double("gears");
    // Paused with the board still on top, unlike a pause made by Space. Had the key been accepted,
    // a pause screen would now be the top screen.
    game.pause();
    key(' ');
    frames(1);
    EXPECT_EQ(top(), screen.get());
    EXPECT_FALSE(game.is_paused());   // resumed by the frame, no pause screen
}

TEST_F(MiniGameScreenTest, LosingFocusPausesAndRegainingItAloneDoesNotResume)
{
    DoubleGame& game = open_double("gears");
    system()->set_app_inactive();
    frames(2);
    EXPECT_TRUE(game.is_paused());
    EXPECT_NE(dynamic_cast<gui::GamePauseScreen*>(top()), nullptr);
    system()->set_app_active();
    // The per-frame resume applies only while the board is on top. The pause screen still covers
    // it, so the game stays paused however many frames pass.
    frames(5);
    EXPECT_TRUE(game.is_paused());
}

TEST_F(MiniGameScreenTest, ACoveringScreenPausesAndUncoveringResumesOncePerFrame)
{
    DoubleGame& game = open_double("gears");
    auto cover = std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_cover");
    controller().push_modal_screen(cover);
    // Two frames under the cover add one pause, not two: pausing happens on being covered, not on
    // each covered frame.
    frames(2);
    EXPECT_TRUE(game.is_paused());
    game.pause();
    game.pause();   // three pauses in all
    system()->pop_screen();
    // Each frame with the board on top lifts one pause, so the count goes 3, 2, 1, 0 and the game
    // runs again only after the third frame. The fourth frame checks that it stays running.
    frames(1);
    EXPECT_TRUE(game.is_paused());
    frames(1);
    EXPECT_TRUE(game.is_paused());
    frames(1);
    EXPECT_FALSE(game.is_paused());
    frames(1);
    EXPECT_FALSE(game.is_paused());
}

TEST_F(MiniGameScreenTest, ButtonsReachTheGameOnlyWhileItIsTheTopScreen)
{
    DoubleGame& game = open_double("gears");
    press(400, 300);
    release(400, 300);
    // No frame has run since the press, so buttons are passed to the game as they arrive and do
    // not wait for an update.
    EXPECT_EQ(game.log, (std::vector<std::string>{"press", "release"}));

    // A press and release on a screen over the game (a lesson, the pause
    // screen) are that screen's alone.
    game.log.clear();
    auto cover = std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_cover");
    controller().push_modal_screen(cover);
    frames(2);
    press(400, 300);
    release(400, 300);
    EXPECT_TRUE(game.log.empty());

    system()->pop_screen();
    frames(1);
    // Left held on purpose: this is the drag that the next cover interrupts.
    press(400, 300);
    EXPECT_EQ(game.log, (std::vector<std::string>{"press"}));

    // A screen that comes over the board mid-drag ends the drag there, once:
    // the release the player makes on that screen is that screen's.
    game.log.clear();
    controller().push_modal_screen(std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_cover"));
    frames(2);
    release(400, 300);
    frames(1);
    EXPECT_EQ(game.log, (std::vector<std::string>{"release"}));
}

// A press held on the board ends, once, however the board stops taking the
// pointer: covered while the game had paused itself already, or the window
// losing its focus (the pause screen then takes the release).
TEST_F(MiniGameScreenTest, AHeldPressEndsWhenAPausedBoardIsCoveredOrTheWindowLosesFocus)
{
    DoubleGame& game = open_double("gears");
    press(400, 300);
    // The game is already paused when the cover arrives, so the end of the press cannot depend on
    // the cover being what pauses it.
    game.pause();
    controller().push_modal_screen(std::make_shared<gui::BasicScreen>(system(), "menu/stand_in_cover"));
    frames(2);
    release(400, 300);
    frames(1);
    EXPECT_EQ(game.log, (std::vector<std::string>{"press", "release"}));

    system()->pop_screen();
    frames(1);
    // One frame was enough to resume, and a frame lifts one pause, so covering a game that was
    // already paused added none.
    ASSERT_FALSE(game.is_paused());
    game.log.clear();
    press(400, 300);
    system()->set_app_inactive();
    frames(2);
    // Focus comes back before the button is let go, so the release reaches the pause screen. The
    // one release in the log is the one made when the board lost the pointer.
    system()->set_app_active();
    release(400, 300);
    frames(1);
    EXPECT_EQ(game.log, (std::vector<std::string>{"press", "release"}));
    EXPECT_NE(dynamic_cast<gui::GamePauseScreen*>(top()), nullptr);
}

TEST_F(MiniGameScreenTest, TheCloseButtonExitsThenCloses)
{
    open_double("gears");
    std::vector<std::string> log;
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_close([&] { log.push_back("close"); });
    ASSERT_TRUE(click("menu/game/interface/close_dyn_obj"));
    frames(2);
    // Giving up never calls the complete handler, and the exit handler runs before the close
    // handler.
    EXPECT_EQ(log, (std::vector<std::string>{"exit", "close"}));
    EXPECT_EQ(top(), level.get());
}

TEST_F(MiniGameScreenTest, TheCompletionRoadPopsTwiceThenCompletesThenCloses)
{
    DoubleGame& game = open_double("gears");
    std::vector<std::string> log;
    screen->set_on_exit([&] { log.push_back("exit"); });
    screen->set_on_complete([&] { log.push_back("complete"); });
    screen->set_on_close([&] { log.push_back("close"); });
    // Set only after the handlers are in place, because the next frame already completes the game.
    game.complete = true;
    frames(1);
    until_shown();
    ASSERT_TRUE(click("menu/LevelCompleteScreen/continue"));
    frames(2);
    EXPECT_EQ(log, (std::vector<std::string>{"complete", "close"}));
    // Continue has removed both the completion screen and the board under it. The exit handler is
    // not called on this road, as the log shows.
    EXPECT_EQ(top(), level.get());
}

TEST_F(MiniGameScreenTest, TheCursorManagerIsToldOnlyOfChanges)
{
    // The request is the code the game sets; kinds are the values the cursor manager should then
    // receive, in order.
    struct Step { const char* type; int request; std::vector<int> kinds; };
    const Step steps[] = {
        {"puzzle", 3, {6}},   // the puzzle's attach cursor
        {"gears", 3, {0}},    // the same code from another game
        {"gears", 11, {-1}},
        {"gears", 1, {11}},
        {"gears", 2, {12}},
    };
    for (const Step& s : steps) {
        DoubleGame& game = open_double(s.type);
        cursor->kinds.clear();
        game.cursor = s.request;
        // The request is the same in all three frames, yet one entry is expected: a repeated value
        // must not be passed on.
        frames(3);
        // The first frame told the pointer (the request before this one).
        std::vector<int> told = cursor->kinds;
        // Removes a leading 0 that comes from the state before the request, so {0, 6} for the
        // puzzle becomes {6}. Where 0 is itself the expected answer it is kept, or the step would
        // compare with an empty list.
        if (!told.empty() && told.front() == 0 && s.request != 0 && s.kinds.front() != 0)
            told.erase(told.begin());
        EXPECT_EQ(told, s.kinds) << s.type << " " << s.request;
        system()->pop_screen();
        system()->pop_screen();
        frames(1);
    }
}

TEST_F(MiniGameScreenTest, PlayTimeGrowsEveryFramePausedOrNot)
{
    DoubleGame& game = open_double("gears");
    const float start = play_time();
    frames(10);
    EXPECT_NEAR(play_time() - start, 10 * 0.033f, 1e-4f);
    // Paused twice because the frame below lifts one pause; with the second the game is still
    // paused while that frame's time is added.
    game.pause();
    game.pause();
    const float paused = play_time();
    frames(1);
    EXPECT_NEAR(play_time() - paused, 0.033f, 1e-5f);
}

TEST_F(MiniGameScreenTest, EachGamesEventReachesTheListenersWithItsType)
{
    const std::pair<const char*, std::int32_t> cases[] = {{"gears", 16}, {"puzzle", 17}, {"pipe", 18}, {"wobbin", 19}};
    for (const auto& [type, code] : cases) {
        use_double(type);
        auto made = gui::create_minigame_screen(system(), type, std::string(type) == "wobbin" ? "w" : "g");
        actions.clear();
        // The screen was never pushed, so the event reaches the listeners through the callback
        // alone, without a frame.
        made_game->event();
        EXPECT_EQ(actions, (std::vector<std::int32_t>{code})) << type;
    }
}

TEST_F(MiniGameScreenTest, TheProgressBarSlidesInAndNeverPassesItsFullPosition)
{
    // 5 of 20 gives a target of 0.25, which a float holds exactly, so the last check can ask for
    // equality.
    consumed = 5;
    needed = 20;
    open_double("wobbin");
    const std::string node = "menu/minigames/wobbin/progress";
    const int full_x = nelvo::brisko::common_skin()->position(node).x;
    const int width = nelvo::brisko::skin()->image_file("data\\Gui\\MiniGames\\progress", true)->Width();
    ASSERT_GT(width, 0);
    // Below any possible share, so that the first frame passes the check that the bar never moves
    // back.
    float last = -1.0f;
    for (int i = 0; i < 200; ++i) {
        frames(1);
        const float shown = screen->shown_progress();
        // Moving towards 5 / 20 from the left, never back and never past it.
        EXPECT_GE(shown, last);
        EXPECT_LE(shown, 0.25f);
        // The spot lies left of its full position by the part not yet shown: for an image 200
        // wide, a share of 0.25 puts it 150 pixels to the left, and a share of 1 puts it at
        // full_x.
        EXPECT_EQ(screen->progress_spot_position().x, full_x - static_cast<int>((1.0f - shown) * width));
        last = shown;
    }
    EXPECT_EQ(last, 0.25f);
}

TEST_F(MiniGameScreenTest, ATargetOfZeroGivesAFullBar)
{
    // With nothing to consume the share would be 0 / 0; the bar has to count as full, or the chain
    // game could never complete.
    needed = 0;
    consumed = 0;
    open_double("wobbin");
    // The bar still slides in, so full is waited for, with a limit so that a bar that stays short
    // fails the check below.
    for (int i = 0; i < 300 && screen->shown_progress() != 1.0f; ++i)
        frames(1);
    EXPECT_EQ(screen->shown_progress(), 1.0f);
}

} // namespace

} // namespace minigame_screen_test
