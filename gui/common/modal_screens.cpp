/*
 * Gives the small dialogs their buttons and their answers to keys. The constructors pass a fixed
 * skin node to ModalScreenWithText, attach the buttons to its control and point their actions at
 * the key handlers or straight at a callback. From there an answer takes one of two routes:
 * pop_then queues the pop and runs the stored callback, or the callback alone runs and the dialog
 * stays until its receiver closes it. The pause goes through a flag instead, which its next
 * calculation turns into a pop.
 */
#include "gui/common/modal_screens.h"

#include "gui/game_app.h"
#include "gui/common/node_names.h"
#include "gui/screen_system.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/codepage.h"

namespace nelvo::brannoc::gui {

namespace {

// Queues the pop of the top screen (the dialog), then calls back.
void pop_then(BasicScreen& screen, const Callback& callback)
{
    // A copy is run because the callback may replace the member that the reference points to.
    Callback run = callback;
    // Queued before the callback runs, so that a screen pushed by the callback comes after this
    // pop and is not the one removed by it.
    screen.system()->pop_screen();
    if (run)
        run();
}

// Joins a dialog's node and a button's suffix: "menu/confirm-close-game" and "/ok" give
// "menu/confirm-close-game/ok".
std::string button(const std::string& node, const char* suffix)
{
    return node + suffix;
}

} // namespace

// The chain game's notice ---------------------------------------------------------

WobbinNeedShuffleScreen::WobbinNeedShuffleScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_wobbin_need_shuffle),
      m_ok(control(), button(node_wobbin_need_shuffle, "/ok"))
{
    // The click goes through on_enter, so the button and the key cannot drift apart.
    m_ok.set_action([this] { on_enter(); });
}

std::unique_ptr<WobbinNeedShuffleScreen> WobbinNeedShuffleScreen::create(ScreenSystem* system)
{
    return std::make_unique<WobbinNeedShuffleScreen>(system);
}

// Escape closes the notice without running m_on_button; only the button and Enter reach it.
void WobbinNeedShuffleScreen::on_escape() { system()->pop_screen(); }
void WobbinNeedShuffleScreen::on_enter() { pop_then(*this, m_on_button); }

// Closing the game ---------------------------------------------------------------

ConfirmCloseGameScreen::ConfirmCloseGameScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_confirm_close_game),
      m_ok(control(), button(node_confirm_close_game, "/ok")),
      m_cancel(control(), button(node_confirm_close_game, "/cancel")), m_wave(this)
{
    m_ok.set_action([this] { on_enter(); });
    m_cancel.set_action([this] { on_escape(); });
}

std::unique_ptr<ConfirmCloseGameScreen> ConfirmCloseGameScreen::create(ScreenSystem* system)
{
    return std::make_unique<ConfirmCloseGameScreen>(system);
}

// Refusing has its own callback here, unlike in the two removal dialogs, so the opener can take
// the game up again after the pop.
void ConfirmCloseGameScreen::on_escape() { pop_then(*this, m_on_close); }
void ConfirmCloseGameScreen::on_enter() { pop_then(*this, m_on_button); }

// Removing a player ----------------------------------------------------------------

ConfirmRemovePlayerScreen::ConfirmRemovePlayerScreen(ScreenSystem* system, const std::string& name)
    : ModalScreenWithText(system, node_confirm_remove_player),
      m_ok(control(), button(node_confirm_remove_player, "/ok")),
      m_cancel(control(), button(node_confirm_remove_player, "/cancel")), m_wave(this)
{
    const std::string node = node_confirm_remove_player;
    const nelvo::brisko::Skin& skin = *nelvo::brisko::skin();
    m_name.set_font(skin.font_at(node + "/name/font"));
    m_name.set_color(skin.color(node + "/name"));
    m_name.set_text(nelvo::widen(name));
    // Measured only after the font and the text are set, since the size depends on both.
    const math::Dimensions2<int> size = m_name.text_size();
    m_name.set_dimensions(size);
    // Centred like the title: on a dialog 500 wide a name 120 wide starts at x = 190. Only the
    // height comes from the skin.
    m_name.set_position({(dimensions().width - size.width) / 2, skin.position(node + "/name").y});
    m_ok.set_action([this] { on_enter(); });
    m_cancel.set_action([this] { on_escape(); });
}

std::unique_ptr<ConfirmRemovePlayerScreen> ConfirmRemovePlayerScreen::create(ScreenSystem* system,
                                                                             const std::string& name)
{
    return std::make_unique<ConfirmRemovePlayerScreen>(system, name);
}

// Refusing only pops the dialog; the opener gets no call and so must not wait for one.
void ConfirmRemovePlayerScreen::on_escape() { system()->pop_screen(); }
void ConfirmRemovePlayerScreen::on_enter() { pop_then(*this, m_on_button); }

// The name is painted after the base class has drawn, so it lies over the background and the two
// texts.
void ConfirmRemovePlayerScreen::on_screen_control_draw(Vivra::Graphics* g)
{
    ModalScreenWithText::on_screen_control_draw(g);
    m_name.paint(g);
}

// Clearing the best results ---------------------------------------------------------

ConfirmRemoveResultsScreen::ConfirmRemoveResultsScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_confirm_remove_results),
      m_ok(control(), button(node_confirm_remove_results, "/ok")),
      m_cancel(control(), button(node_confirm_remove_results, "/cancel")), m_wave(this)
{
    m_ok.set_action([this] { on_enter(); });
    m_cancel.set_action([this] { on_escape(); });
}

std::unique_ptr<ConfirmRemoveResultsScreen> ConfirmRemoveResultsScreen::create(ScreenSystem* system)
{
    return std::make_unique<ConfirmRemoveResultsScreen>(system);
}

// As with removing a player, a refusal closes the dialog and tells nobody.
void ConfirmRemoveResultsScreen::on_escape() { system()->pop_screen(); }
void ConfirmRemoveResultsScreen::on_enter() { pop_then(*this, m_on_button); }

// Continuing a saved game -----------------------------------------------------------

ContinueSavedGameScreen::ContinueSavedGameScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_continue_saved_game),
      m_load(control(), button(node_continue_saved_game, "/load-saved-game")),
      m_new(control(), button(node_continue_saved_game, "/start-new-game")),
      m_cancel(control(), button(node_continue_saved_game, "/cancel")), m_wave(this)
{
    // The three buttons differ only in the value they report. None of them pops the screen, so the
    // receiver has to close it for cancel too.
    m_load.set_action([this] { call_on_button(ButtonId::load_saved_game); });
    m_new.set_action([this] { call_on_button(ButtonId::start_new_game); });
    m_cancel.set_action([this] { call_on_button(ButtonId::cancel); });
}

std::unique_ptr<ContinueSavedGameScreen> ContinueSavedGameScreen::create(ScreenSystem* system)
{
    return std::make_unique<ContinueSavedGameScreen>(system);
}

// Gives the same result as the cancel button, value 0, and likewise leaves the screen open.
void ContinueSavedGameScreen::on_escape() { call_on_button(ButtonId::cancel); }

// The break menu ---------------------------------------------------------------------

GameBreakScreen::GameBreakScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_game_break), m_continue(control(), button(node_game_break, "/continue")),
      m_options(control(), button(node_game_break, "/options")),
      m_exit(control(), button(node_game_break, "/exit")), m_wave(this)
{
    m_continue.set_action([this] { call_on_button(ButtonId::continue_game); });
    m_options.set_action([this] { call_on_button(ButtonId::options); });
    m_exit.set_action([this] { call_on_button(ButtonId::exit); });
}

std::unique_ptr<GameBreakScreen> GameBreakScreen::create(ScreenSystem* system)
{
    return std::make_unique<GameBreakScreen>(system);
}

// Escape reports continue_game, which is 1. Value 0 means exit in this menu, while in
// ContinueSavedGameScreen 0 is cancel, so the two enums must not be mixed.
void GameBreakScreen::on_escape() { call_on_button(ButtonId::continue_game); }

// The pause --------------------------------------------------------------------------

GamePauseScreen::GamePauseScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_game_pause), m_cover(control()), m_wave(this)
{
    // The cover takes the whole dialog from its top-left corner. The base constructor has already
    // applied the background's size, so dimensions() is final here.
    m_cover.set_position({0, 0});
    m_cover.set_dimensions(dimensions());
    m_cover.set_callback([this] { request_close(); });
}

std::unique_ptr<GamePauseScreen> GamePauseScreen::create(ScreenSystem* system)
{
    return std::make_unique<GamePauseScreen>(system);
}

// Only notes the wish to close; on_calculate does the work. Several requests before the next
// calculation therefore lead to one pop.
void GamePauseScreen::request_close()
{
    // The pop takes whichever screen is on top, so a request made while another screen covers the
    // pause would remove the wrong one.
    if (is_top())
        m_close_requested = true;
}

// Cleared before pop_then, the flag cannot cause a second pop if another calculation comes before
// the queued one is carried out.
void GamePauseScreen::on_calculate()
{
    ModalScreenWithText::on_calculate();
    if (!m_close_requested)
        return;
    // Asked once: the pop is queued for the next step.
    m_close_requested = false;
    pop_then(*this, m_on_close);
}

// Low CPU mode waits for the end of the transition, so the sleeping between frames does not slow
// the animation.
void GamePauseScreen::on_push_effect_finished()
{
    // A screen pushed over the pause during its transition keeps the main loop at full speed.
    if (!is_top())
        return;
    if (GameApp* app = screen_system()->app())
        app->set_low_cpu(1);
}

// Switches the mode off without asking whether it was ever on, since the pause may be left before
// its transition has finished.
void GamePauseScreen::on_deactivated()
{
    ModalScreenWithText::on_deactivated();
    if (GameApp* app = screen_system()->app())
        app->set_low_cpu(0);
}

// The end of a level ---------------------------------------------------------------

LevelCompleteScreen::LevelCompleteScreen(ScreenSystem* system, Callback on_continue)
    : ModalScreenWithText(system, node_level_complete),
      m_continue(control(), button(node_level_complete, "/continue")), m_wave(this),
      m_on_continue(std::move(on_continue))
{
    m_continue.set_action([this] { finish(); });
}

// Shared by the Continue button and outside callers, whichever comes first; later calls do
// nothing. It does not pop the screen.
void LevelCompleteScreen::finish()
{
    if (m_finished)
        return;
    // Set before the callback runs, so a callback that leads back here stops at the check above
    // instead of continuing twice.
    m_finished = true;
    if (m_on_continue)
        m_on_continue();
}

std::unique_ptr<LevelCompleteScreen> LevelCompleteScreen::create(ScreenSystem* system, Callback on_continue)
{
    return std::make_unique<LevelCompleteScreen>(system, std::move(on_continue));
}

// A lost life ----------------------------------------------------------------------

LoseLifeScreen::LoseLifeScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_lose_life), m_continue(control(), button(node_lose_life, "/continue"))
{
    m_continue.set_action([this] { on_escape(); });
}

std::unique_ptr<LoseLifeScreen> LoseLifeScreen::create(ScreenSystem* system)
{
    return std::make_unique<LoseLifeScreen>(system);
}

// Escape, Enter and the button all give the same answer, so the player has no way to refuse; the
// receiver pops the screen.
void LoseLifeScreen::on_escape() { call_on_button(); }
void LoseLifeScreen::on_enter() { call_on_button(); }

// A failed mission -----------------------------------------------------------------

MissionFailedScreen::MissionFailedScreen(ScreenSystem* system)
    : ModalScreenWithText(system, node_mission_failed),
      m_restart(control(), button(node_mission_failed, "/restart"))
{
    // The button is the only source of an answer in this class, which adds no key handlers of its
    // own, and it reports restart without closing the screen.
    m_restart.set_action([this] { call_on_button(ButtonId::restart); });
}

std::unique_ptr<MissionFailedScreen> MissionFailedScreen::create(ScreenSystem* system)
{
    return std::make_unique<MissionFailedScreen>(system);
}

} // namespace nelvo::brannoc::gui
