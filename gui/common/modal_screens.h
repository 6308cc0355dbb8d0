#pragma once
// The small dialogs that ask one question or announce one event. Each is a
// ModalScreenWithText over its fixed skin node, with a few buttons and one
// or two callbacks set by the screen that opens it:
//
//     auto* question = controller.confirm_close_game_screen();
//     question->set_on_button([&app] { app.confirm_exit(); });
//     question->set_on_close([desktop] { desktop->resume_game(); });
//     system->push_modal_screen(question);
//
// Two kinds of answer: a pop handler queues the screen's own pop and then
// calls back (so the callback may push the next screen in the same frame);
// a result handler only calls back with the button's value and leaves
// closing to the receiver. A callback that was never set does nothing.
#include "gui/common/modal_screen_with_text.h"
#include "gui/common/push_effects.h"
#include "gui/common/screen_helpers.h"
#include "nelvo/brisko/image_text_push_button.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace nelvo::brannoc::gui {

// The result callback of the screens that have one: one setter for every
// screen, whatever the callback's arguments.
template <class Callback>
class ButtonCallback {
public:
    void set_on_button(Callback callback) { m_on_button = std::move(callback); }

protected:
    // Calls the callback with args when it is set. The callback runs from a
    // copy: it may replace the screen that holds it.
    template <class... Args>
    void call_on_button(Args... args) const
    {
        if (!m_on_button)
            return;
        Callback run = m_on_button;
        run(args...);
    }

    Callback m_on_button;
};

using Callback = std::function<void()>;

// The chain game's notice that its board is shuffled.
class WobbinNeedShuffleScreen : public ModalScreenWithText, public ButtonCallback<Callback> {
public:
    explicit WobbinNeedShuffleScreen(ScreenSystem* system);
    static std::unique_ptr<WobbinNeedShuffleScreen> create(ScreenSystem* system);

protected:
    void on_escape() override;
    void on_enter() override;

private:
    nelvo::brisko::ImageTextPushButton m_ok;
};

class ConfirmCloseGameScreen : public ModalScreenWithText, public ButtonCallback<Callback> {
public:
    explicit ConfirmCloseGameScreen(ScreenSystem* system);
    static std::unique_ptr<ConfirmCloseGameScreen> create(ScreenSystem* system);

    // Run after the pop when the player keeps the game.
    void set_on_close(Callback callback) { m_on_close = std::move(callback); }

protected:
    void on_escape() override;
    void on_enter() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_cancel;
    WavePushScreenEffect m_wave;
    Callback m_on_close;
};

class ConfirmRemovePlayerScreen : public ModalScreenWithText, public ButtonCallback<Callback> {
public:
    // name: the player's, windows-1251.
    ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& name);
    static std::unique_ptr<ConfirmRemovePlayerScreen> create(ScreenSystem* system, const std::string& name);

    const nelvo::brisko::StringSpot& name_spot() const { return m_name; }

protected:
    void on_escape() override;
    void on_enter() override;
    void on_screen_control_draw(Vivra::Graphics* g) override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::StringSpot m_name;
    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_cancel;
    WavePushScreenEffect m_wave;
};

class ConfirmRemoveResultsScreen : public ModalScreenWithText, public ButtonCallback<Callback> {
public:
    explicit ConfirmRemoveResultsScreen(ScreenSystem* system);
    static std::unique_ptr<ConfirmRemoveResultsScreen> create(ScreenSystem* system);

protected:
    void on_escape() override;
    void on_enter() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::ImageTextPushButton m_ok;
    nelvo::brisko::ImageTextPushButton m_cancel;
    WavePushScreenEffect m_wave;
};

class ContinueSavedGameScreen;
namespace continue_saved_game {
enum ButtonId : std::int32_t { cancel = 0, load_saved_game = 1, start_new_game = 2 };
}

class ContinueSavedGameScreen : public ModalScreenWithText,
                                public ButtonCallback<std::function<void(continue_saved_game::ButtonId)>> {
public:
    using ButtonId = continue_saved_game::ButtonId;

    explicit ContinueSavedGameScreen(ScreenSystem* system);
    static std::unique_ptr<ContinueSavedGameScreen> create(ScreenSystem* system);

protected:
    void on_escape() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::ImageTextPushButton m_load;
    nelvo::brisko::ImageTextPushButton m_new;
    nelvo::brisko::ImageTextPushButton m_cancel;
    WavePushScreenEffect m_wave;
};

namespace game_break {
enum ButtonId : std::int32_t { exit = 0, continue_game = 1, options = 2 };
}

// The in-game break menu.
class GameBreakScreen : public ModalScreenWithText,
                        public ButtonCallback<std::function<void(game_break::ButtonId)>> {
public:
    using ButtonId = game_break::ButtonId;

    explicit GameBreakScreen(ScreenSystem* system);
    static std::unique_ptr<GameBreakScreen> create(ScreenSystem* system);

protected:
    void on_escape() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::ImageTextPushButton m_continue;
    nelvo::brisko::ImageTextPushButton m_options;
    nelvo::brisko::ImageTextPushButton m_exit;
    WavePushScreenEffect m_wave;
};

// The pause: a click or the space key anywhere closes it. While it is shown
// (its transition over) the main loop sleeps between frames.
class GamePauseScreen : public ModalScreenWithText {
public:
    explicit GamePauseScreen(ScreenSystem* system);
    static std::unique_ptr<GamePauseScreen> create(ScreenSystem* system);

    void set_on_close(Callback callback) { m_on_close = std::move(callback); }
    // Closing is asked only while the pause is the top screen.
    void request_close();

protected:
    void on_calculate() override;
    void on_push_effect_finished() override;
    void on_deactivated() override;
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    DummyAnyKeyScreenControl m_cover;
    Callback m_on_close;
    bool m_close_requested = false;
    WavePushScreenEffect m_wave;
};

class LevelCompleteScreen : public ModalScreenWithText {
public:
    // on_continue: the "/continue" button's action; the receiver closes the
    // screen.
    LevelCompleteScreen(ScreenSystem* system, Callback on_continue);
    static std::unique_ptr<LevelCompleteScreen> create(ScreenSystem* system, Callback on_continue);

    // What Continue does, at most once. The program also calls it when it
    // ends over this screen: the player has seen the level or the lock done,
    // and only Continue hands that on to the campaign and the level.
    void finish();

protected:
    nelvo::brisko::PushScreenEffect* create_push_effect() override { return &m_wave; }

private:
    nelvo::brisko::ImageTextPushButton m_continue;
    WavePushScreenEffect m_wave;
    Callback m_on_continue;
    bool m_finished = false;
};

// Never closes itself: its receiver pops it.
class LoseLifeScreen : public ModalScreenWithText, public ButtonCallback<Callback> {
public:
    explicit LoseLifeScreen(ScreenSystem* system);
    static std::unique_ptr<LoseLifeScreen> create(ScreenSystem* system);

protected:
    void on_escape() override;
    void on_enter() override;

private:
    nelvo::brisko::ImageTextPushButton m_continue;
};

namespace mission_failed {
enum ButtonId : std::int32_t { restart = 0 };
}

// Never closes itself: its receiver pops it.
class MissionFailedScreen : public ModalScreenWithText,
                            public ButtonCallback<std::function<void(mission_failed::ButtonId)>> {
public:
    using ButtonId = mission_failed::ButtonId;

    explicit MissionFailedScreen(ScreenSystem* system);
    static std::unique_ptr<MissionFailedScreen> create(ScreenSystem* system);

private:
    nelvo::brisko::ImageTextPushButton m_restart;
};

} // namespace nelvo::brannoc::gui
