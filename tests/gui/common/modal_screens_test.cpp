// The modal screens over the demo content, pushed over the main menu: what
// Escape, Enter and each button do (pops and callbacks, the pop queued
// before the callback runs), which screens play the wave, and the pause
// screen's closing and the loop's low-CPU sleep.
#include "gui/common/modal_screens.h"

#include "gui/game_app.h"
#include "gui/screen_system.h"
#include "gui/shell/select_game_mode_screen.h"
#include "gui/session_controller.h"
#include "nelvo/brisko/control.h"
#include "support/game_app_fixture.h"
#include "support/screen_fixture.h"

#include "engine/widgets/Widget.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace modal_screens_test {

namespace {

namespace gui = nelvo::brannoc::gui;
using testing_support::GameAppStart;

using testing_support::pack_point;

// Depth-first search that tests the root itself before its children, so the first match from the
// top wins. A child widget for which from_widget gives null is skipped together with everything
// below it. The result is null when no control has the name.
nelvo::brisko::Control* find_control(nelvo::brisko::Control* root, const std::string& name)
{
    if (root->name() == name)
        return root;
    for (Vivra::Widget* child : root->widget()->children)
        if (nelvo::brisko::Control* control = nelvo::brisko::Control::from_widget(child))
            if (nelvo::brisko::Control* found = find_control(control, name))
                return found;
    return nullptr;
}

// One screen of the table: how it is made (with recording callbacks), and
// what each input gives. "pop" is the screen's own pop; a callback's entry
// carries "+popped" when the pop was queued before it ran.
struct Case {
    // The key that make() compares to choose the screen.
    const char* name;
    // The node the made screen must report. It is only compared, never used to build the screen.
    const char* node;
    // Whether the screen's push effect is the wave one frame after the push.
    bool wave;
    // Each input paired with the log it must leave. An input is "escape", "enter" or a button
    // suffix that starts with a slash. The closing "pop" in a log is written by the test when the
    // screen has gone, not by a callback.
    std::vector<std::pair<std::string, std::vector<std::string>>> inputs;
};

class ModalScreens : public GameAppStart {
protected:
    void SetUp() override
    {
        start_to_main_menu();
        ASSERT_EQ(system()->top_screen(), controller().main_menu_slot());
    }

    // The recording callbacks.
    gui::Callback record(const char* what)
    {
        // The action queue is looked at when the callback runs, not when it is made, which is how
        // "+popped" shows the order of pop and callback. The lambda keeps the bare pointer, so the
        // text has to outlive the screen; the callers pass literals.
        return [this, what] { log.push_back(std::string(what) + (system()->actions_empty() ? "" : "+popped")); };
    }
    // Each screen has its own ButtonId type, hence the template. The id is logged as its integer,
    // so a button with value 2 leaves "result 2".
    template <class Id>
    std::function<void(Id)> record_id()
    {
        return [this](Id id) {
            log.push_back("result " + std::to_string(int(id)) + (system()->actions_empty() ? "" : "+popped"));
        };
    }

    // Makes the screen of the case, with every callback recording.
    gui::ModalScreenWithText* make(const std::string& name)
    {
        gui::SessionControllerBase& c = controller();
        if (name == "shuffle") {
            // Assigning to the owner destroys the screen it held before, so that one must already
            // be off the screen stack.
            owned = gui::WobbinNeedShuffleScreen::create(system());
            // The owner holds the base type, which is why the setter is reached through a cast to
            // the type just created.
            static_cast<gui::WobbinNeedShuffleScreen&>(*owned).set_on_button(record("result"));
            return owned.get();
        }
        if (name == "close") {
            gui::ConfirmCloseGameScreen* s = c.confirm_close_game_screen();
            s->set_on_button(record("result"));
            s->set_on_close(record("close"));
            return s;
        }
        if (name == "remove player") {
            gui::ConfirmRemovePlayerScreen* s = c.confirm_remove_player_screen("Ann");
            s->set_on_button(record("result"));
            return s;
        }
        if (name == "remove results") {
            gui::ConfirmRemoveResultsScreen* s = c.confirm_remove_results_screen();
            s->set_on_button(record("result"));
            return s;
        }
        if (name == "continue saved") {
            gui::ContinueSavedGameScreen* s = c.continue_saved_game_screen();
            s->set_on_button(record_id<gui::ContinueSavedGameScreen::ButtonId>());
            return s;
        }
        if (name == "break") {
            gui::GameBreakScreen* s = c.game_break_screen();
            s->set_on_button(record_id<gui::GameBreakScreen::ButtonId>());
            return s;
        }
        if (name == "pause") {
            gui::GamePauseScreen* s = c.game_pause_screen();
            s->set_on_close(record("close"));
            return s;
        }
        if (name == "level complete") {
            // Here the callback is handed over at creation instead of through a setter.
            owned = gui::LevelCompleteScreen::create(system(), record("continue"));
            return owned.get();
        }
        if (name == "lose life") {
            gui::LoseLifeScreen* s = c.lose_life_screen();
            s->set_on_button(record("result"));
            return s;
        }
        // Every name not matched above ends here, so a misspelt one gives the mission failed
        // screen; the node comparison in the table test would expose it.
        gui::MissionFailedScreen* s = c.mission_failed_screen();
        s->set_on_button(record_id<gui::MissionFailedScreen::ButtonId>());
        return s;
    }

    void show(gui::ModalScreenWithText* screen)
    {
        // Waiting until the screen is shown lets its push effect finish before any input is sent.
        // The log is cleared last, so that it holds only what later input causes.
        system()->push_modal_screen(screen);
        until_shown();
        ASSERT_EQ(system()->top_screen(), screen);
        log.clear();
    }

    // Escape, Enter, or a click on the button of that suffix.
    void input(gui::ModalScreenWithText* screen, const std::string& what)
    {
        if (what == "escape")
            return key(0x1B);
        if (what == "enter")
            return key(0x0D);
        // The button's full name is the screen's node plus the suffix: "menu/game-break" and
        // "/exit" give "menu/game-break/exit".
        nelvo::brisko::Control* button = find_control(screen->control(), screen->node() + what);
        ASSERT_NE(button, nullptr) << what;
        const auto at = button->screen_position();
        const auto size = button->dimensions();
        // The middle of the button, with halves rounded down by integer division.
        const std::int32_t point = pack_point(at.x + size.width / 2, at.y + size.height / 2);
        system()->dispatch_input(512, 0, point);
        system()->dispatch_input(513, 1, point);
        system()->dispatch_input(514, 0, point);
    }

    // Holds the shuffle and level complete screens, which the test creates itself; the others come
    // from the controller as plain pointers. It has to keep a screen alive as long as the system
    // shows it.
    std::unique_ptr<gui::ModalScreenWithText> owned;
    std::vector<std::string> log;
};

const std::vector<Case>& cases()
{
    using Inputs = std::vector<std::pair<std::string, std::vector<std::string>>>;
    // An entry such as "result+popped" followed by "pop" means the screen closes itself and had
    // queued that before calling back. A bare "result 1" means it only reports and stays open. An
    // empty list means the input does nothing at all.
    static const std::vector<Case> table = {
        {"shuffle", "menu/wobbin_need_shuffle", false,
         Inputs{{"escape", {"pop"}}, {"enter", {"result+popped", "pop"}}, {"/ok", {"result+popped", "pop"}}}},
        {"close", "menu/confirm-close-game", true,
         Inputs{{"escape", {"close+popped", "pop"}},
                {"enter", {"result+popped", "pop"}},
                {"/ok", {"result+popped", "pop"}},
                {"/cancel", {"close+popped", "pop"}}}},
        {"remove player", "menu/confirm-remove-player", true,
         Inputs{{"escape", {"pop"}},
                {"enter", {"result+popped", "pop"}},
                {"/ok", {"result+popped", "pop"}},
                {"/cancel", {"pop"}}}},
        {"remove results", "menu/confirm-remove-results", true,
         Inputs{{"escape", {"pop"}},
                {"enter", {"result+popped", "pop"}},
                {"/ok", {"result+popped", "pop"}},
                {"/cancel", {"pop"}}}},
        {"continue saved", "menu/continue-saved-game", true,
         Inputs{{"escape", {"result 0"}},
                {"enter", {}},
                {"/load-saved-game", {"result 1"}},
                {"/start-new-game", {"result 2"}},
                {"/cancel", {"result 0"}}}},
        {"break", "menu/game-break", true,
         Inputs{{"escape", {"result 1"}},
                {"enter", {}},
                {"/continue", {"result 1"}},
                {"/options", {"result 2"}},
                {"/exit", {"result 0"}}}},
        {"pause", "menu/game-pause", true, Inputs{{"escape", {}}, {"enter", {}}}},
        {"level complete", "menu/LevelCompleteScreen", true,
         Inputs{{"escape", {}}, {"enter", {}}, {"/continue", {"continue"}}}},
        {"lose life", "menu/lose-life", false,
         Inputs{{"escape", {"result"}}, {"enter", {"result"}}, {"/continue", {"result"}}}},
        {"mission failed", "menu/mission-failed", false,
         Inputs{{"escape", {}}, {"enter", {}}, {"/restart", {"result 0"}}}},
    };
    return table;
}

TEST_F(ModalScreens, EachInputGivesItsPopsAndCallbacks)
{
    for (const Case& c : cases()) {
        for (const auto& [what, expected] : c.inputs) {
            SCOPED_TRACE(std::string(c.name) + " / " + what);
            // A new request for every input, so that a screen closed by one input does not affect
            // the next.
            gui::ModalScreenWithText* screen = make(c.name);
            EXPECT_EQ(screen->node(), c.node);
            show(screen);
            // By now the transition has ended and the system has dropped the effect, even for the
            // screens that play the wave.
            EXPECT_EQ(screen->push_effect(), nullptr);
            input(screen, what);
            frame();
            // The frame has carried out any queued pop. A screen that is still there is removed by
            // the test and leaves no entry; one that has gone adds "pop", which therefore comes
            // after the callbacks' entries.
            if (system()->has_screen(screen)) {
                system()->pop_screen();
                frame();
            } else {
                log.push_back("pop");
            }
            EXPECT_EQ(log, expected);
            // A leftover screen would receive the next case's input, so the test stops here
            // instead of going on.
            ASSERT_EQ(system()->top_screen(), controller().main_menu_slot());
        }
    }
}

TEST_F(ModalScreens, AScreenWithoutItsCallbacksStaysOpenAndDoesNothing)
{
    // With a callback set, the first three of these report Escape; here there is none to call, and
    // the key must neither fail nor close the screen.
    for (const char* name : {"continue saved", "break", "lose life", "mission failed"}) {
        SCOPED_TRACE(name);
        // Made without the recording callbacks.
        gui::SessionControllerBase& c = controller();
        gui::ModalScreenWithText* screen = nullptr;
        const std::string n = name;
        if (n == "continue saved")
            screen = c.continue_saved_game_screen();
        else if (n == "break")
            screen = c.game_break_screen();
        else if (n == "lose life")
            screen = c.lose_life_screen();
        else
            screen = c.mission_failed_screen();
        show(screen);
        input(screen, "escape");
        frame();
        EXPECT_EQ(system()->top_screen(), screen);
        system()->pop_screen();
        frame();
    }
}

TEST_F(ModalScreens, SevenScreensPlayTheWave)
{
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        gui::ModalScreenWithText* screen = make(c.name);
        system()->push_modal_screen(screen);
        // A single frame carries out the push but leaves the effect still in place; waiting until
        // the screen is shown would lose it.
        frame();
        ASSERT_EQ(system()->top_screen(), screen);
        // The cast of a null pointer is null, so a screen without any effect counts as one without
        // the wave.
        EXPECT_EQ(dynamic_cast<gui::WavePushScreenEffect*>(screen->push_effect()) != nullptr, c.wave);
        system()->pop_screen();
        frame();
    }
}

TEST_F(ModalScreens, ThePauseClosesOnAClickOrSpaceAndSleepsWhileShown)
{
    gui::GamePauseScreen* pause = controller().game_pause_screen();
    pause->set_on_close(record("close"));
    system()->push_modal_screen(pause);
    frame();
    // The push is done but the transition still runs, so the sleep has not been requested yet.
    EXPECT_EQ(app->low_cpu(), 0u);
    until_shown();
    EXPECT_EQ(app->low_cpu(), 1u);

    // Any key but space does nothing.
    key('A');
    key(0x0D);
    frame();
    EXPECT_EQ(system()->top_screen(), pause);
    EXPECT_TRUE(log.empty());

    // Not the top: a request is ignored, and the sleep ends.
    gui::LoseLifeScreen* above = controller().lose_life_screen();
    system()->push_modal_screen(above);
    frame();
    EXPECT_EQ(app->low_cpu(), 0u);
    // Asked for while another screen covers the pause. The two frames after the pop give a wrongly
    // remembered request time to close it, as closing by space also takes two.
    pause->request_close();
    system()->pop_screen();
    frame();
    frame();
    EXPECT_EQ(system()->top_screen(), pause);
    EXPECT_TRUE(log.empty());

    key(' ');
    frame();   // the pop is queued, then the callback runs
    frame();
    EXPECT_EQ(log, std::vector<std::string>{"close+popped"});
    EXPECT_NE(system()->top_screen(), pause);
    EXPECT_EQ(app->low_cpu(), 0u);

    // A click closes it too.
    pause = controller().game_pause_screen();
    show(pause);
    // A point just inside the corner is enough, as the whole screen reacts and not a button.
    // Unlike the button click in input(), the third event is not needed.
    const auto corner = pause->control()->screen_position();
    system()->dispatch_input(512, 0, pack_point(corner.x + 5, corner.y + 5));
    system()->dispatch_input(513, 1, pack_point(corner.x + 5, corner.y + 5));
    frame();   // the pop is queued
    frame();
    EXPECT_NE(system()->top_screen(), pause);
}

} // namespace

namespace {

TEST_F(ModalScreens, TheGameModeButtonsReportTheirValuesAndTheScreenStays)
{
    gui::SelectGameModeScreen* screen = controller().select_game_mode_screen();
    // The first round runs without a callback: no input may close the screen or leave an entry.
    show(screen);
    input(screen, "escape");
    input(screen, "enter");
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
    for (const char* button : {"/campaign", "/single", "/back"})
        input(screen, button);
    frame();
    EXPECT_EQ(system()->top_screen(), screen);
    EXPECT_TRUE(log.empty());

    // The same inputs again, now recorded. Exactly three entries, 0, 1 and 2 in button order, show
    // that Escape and Enter report nothing, and the missing "+popped" that no pop was queued.
    screen->set_on_button(record_id<gui::SelectGameModeScreen::ButtonId>());
    input(screen, "escape");
    input(screen, "enter");
    for (const char* button : {"/campaign", "/single", "/back"})
        input(screen, button);
    frame();
    EXPECT_EQ(log, (std::vector<std::string>{"result 0", "result 1", "result 2"}));
    EXPECT_EQ(system()->top_screen(), screen);
    EXPECT_EQ(screen->push_effect(), nullptr);
}

} // namespace

} // namespace modal_screens_test
