/*
 * Builds the screens on request and owns them in one of two ways. An accessor makes a new screen
 * into its fixed slot, while pushed screens and game screens go into a shared list that
 * on_calculate rids of finished ones. The single-player controller adds its session and the
 * opening sequence of logo, loading screen and main menu, where a callback from one stage begins
 * the next. The registry finds controllers by type name.
 */
#include "gui/session_controller.h"

#include "Core/session.h"
#include "gui/shell/loading_screen.h"
#include "gui/shell/best_results_screen.h"
#include "gui/shell/campaign_screen.h"
#include "gui/shell/main_menu_screen.h"
#include "gui/common/modal_screens.h"
#include "gui/shell/options_screen.h"
#include "gui/shell/player_screens.h"
#include "gui/common/node_names.h"
#include "gui/screen_system.h"
#include "gui/shell/select_game_mode_screen.h"

#include <array>
#include <cassert>
#include <functional>

namespace nelvo::brannoc::gui {

namespace {

// One slot per accessor, in the accessors' order.
enum Slot : int {
    slot_loading,
    slot_main_menu,
    slot_new_player,
    slot_select_player,
    slot_options,
    slot_confirm_remove_player,
    slot_game_break,
    slot_game_pause,
    slot_select_game_mode,
    slot_mission_failed,
    slot_lose_life,
    slot_best_results,
    slot_campaign,
    slot_continue_saved_game,
    slot_confirm_remove_results,
    slot_confirm_close_game,
    // Sizes m_slots and starts the release loop, so a new slot goes above this one. Its place
    // there also decides when its screen is released.
    slot_count
};

} // namespace

// The state behind a controller. A derived controller extends it with what its screens depend on
// and must then release them in its own destructor.
class SessionControllerBase_Impl_ {
public:
    SessionControllerBase_Impl_(ScreenSystem* system, core::ProfilesList* profiles)
        : m_system(system), m_profiles(profiles)
    {
    }
    // Virtual because SessionControllerBase deletes its m_impl through this type. Releasing again
    // after a derived destructor has done so does nothing: the list is empty and the slots are
    // null.
    virtual ~SessionControllerBase_Impl_() { release_screens(); }

    // The kept screens first, then the select-game-mode screen, then the
    // other slots from the last accessor's to the first's.
    void release_screens()
    {
        m_kept.clear();
        m_slots[slot_select_game_mode].reset();
        for (int slot = slot_count - 1; slot >= 0; --slot)
            m_slots[slot].reset();
    }

    // Replaces the slot's screen: the new one is made first, then the old
    // one goes (leaving the stack or its queued push if it was there).
    template <class Screen>
    Screen* put(Slot slot, std::unique_ptr<Screen> screen)
    {
        // Taken before the move, which leaves screen null. The caller gets a plain pointer; the
        // slot stays the owner.
        Screen* made = screen.get();
        m_slots[slot] = std::move(screen);
        return made;
    }
    // Compares addresses only. A null pointer equals any empty slot and so counts as owned, which
    // makes the asserts in the push methods stop on it too while a slot is empty.
    bool owns(const BasicScreen* screen) const
    {
        for (const auto& slot : m_slots)
            if (slot.get() == screen)
                return true;
        return false;
    }

    ScreenSystem* m_system;
    core::ProfilesList* m_profiles;
    // Not owned; null until set_session is called.
    core::Session* m_session = nullptr;
    // Null until the slot's accessor is first called.
    std::array<std::unique_ptr<BasicScreen>, slot_count> m_slots;
    // Shared, so a screen dropped from here lives on while someone else holds it.
    std::list<std::shared_ptr<BasicScreen>> m_kept;
};

// Takes over impl, which must come from new, since the destructor deletes it.
SessionControllerBase::SessionControllerBase(SessionControllerBase_Impl_* impl) : m_impl(impl) {}

SessionControllerBase::~SessionControllerBase() { delete m_impl; }

ScreenSystem* SessionControllerBase::screen_system() const { return m_impl->m_system; }
core::Session* SessionControllerBase::session() const { return m_impl->m_session; }
void SessionControllerBase::set_session(core::Session* session) { m_impl->m_session = session; }
// Gives out the list itself, not a copy: ScreenSystem's destructor clears it through this before
// it lets the controller go.
std::list<std::shared_ptr<BasicScreen>>& SessionControllerBase::kept_screens() { return m_impl->m_kept; }

// As with the accessors below, each call makes a new screen and destroys the one the slot held, so
// a pointer from an earlier call must not be used afterwards.
LoadingScreen* SessionControllerBase::loading_screen(const std::string& skin_root, bool flag)
{
    return m_impl->put(slot_loading, LoadingScreen::create(m_impl->m_system, skin_root, flag));
}
MainMenuScreen* SessionControllerBase::main_menu_screen()
{
    return m_impl->put(slot_main_menu, std::make_unique<MainMenuScreen>(m_impl->m_system));
}
NewPlayerScreen* SessionControllerBase::new_player_screen(bool cancel_allowed)
{
    return m_impl->put(slot_new_player, NewPlayerScreen::create(m_impl->m_system, cancel_allowed));
}
SelectPlayerScreen* SessionControllerBase::select_player_screen()
{
    return m_impl->put(slot_select_player, SelectPlayerScreen::create(m_impl->m_system));
}
OptionsScreen* SessionControllerBase::options_screen()
{
    return m_impl->put(slot_options, OptionsScreen::create(m_impl->m_system));
}
ConfirmRemovePlayerScreen* SessionControllerBase::confirm_remove_player_screen(const std::string& name)
{
    return m_impl->put(slot_confirm_remove_player, ConfirmRemovePlayerScreen::create(m_impl->m_system, name));
}
GameBreakScreen* SessionControllerBase::game_break_screen()
{
    return m_impl->put(slot_game_break, GameBreakScreen::create(m_impl->m_system));
}
GamePauseScreen* SessionControllerBase::game_pause_screen()
{
    return m_impl->put(slot_game_pause, GamePauseScreen::create(m_impl->m_system));
}
SelectGameModeScreen* SessionControllerBase::select_game_mode_screen()
{
    return m_impl->put(slot_select_game_mode, SelectGameModeScreen::create(m_impl->m_system));
}
MissionFailedScreen* SessionControllerBase::mission_failed_screen()
{
    return m_impl->put(slot_mission_failed, MissionFailedScreen::create(m_impl->m_system));
}
LoseLifeScreen* SessionControllerBase::lose_life_screen()
{
    return m_impl->put(slot_lose_life, LoseLifeScreen::create(m_impl->m_system));
}
BestResultsScreen* SessionControllerBase::best_results_screen()
{
    return m_impl->put(slot_best_results, std::make_unique<BestResultsScreen>(m_impl->m_system));
}
CampaignScreen* SessionControllerBase::campaign_screen(bool resume, bool)
{
    return m_impl->put(slot_campaign, std::make_unique<CampaignScreen>(m_impl->m_system, resume));
}
ContinueSavedGameScreen* SessionControllerBase::continue_saved_game_screen()
{
    return m_impl->put(slot_continue_saved_game, ContinueSavedGameScreen::create(m_impl->m_system));
}
ConfirmRemoveResultsScreen* SessionControllerBase::confirm_remove_results_screen()
{
    return m_impl->put(slot_confirm_remove_results, ConfirmRemoveResultsScreen::create(m_impl->m_system));
}
ConfirmCloseGameScreen* SessionControllerBase::confirm_close_game_screen()
{
    return m_impl->put(slot_confirm_close_game, ConfirmCloseGameScreen::create(m_impl->m_system));
}

// This and the next two only look into a slot: they make nothing and give null while it is empty.
BasicScreen* SessionControllerBase::loading_slot() const { return m_impl->m_slots[slot_loading].get(); }
BasicScreen* SessionControllerBase::main_menu_slot() const { return m_impl->m_slots[slot_main_menu].get(); }
BasicScreen* SessionControllerBase::confirm_close_slot() const
{
    return m_impl->m_slots[slot_confirm_close_game].get();
}

void SessionControllerBase::push_screen(std::shared_ptr<BasicScreen> screen)
{
    assert(!m_impl->owns(screen.get()) && "an accessor's screen belongs to its slot");
    BasicScreen* raw = screen.get();
    // Kept before it is pushed, so that the screen has an owner when the screen system gets the
    // plain pointer.
    m_impl->m_kept.push_back(std::move(screen));
    m_impl->m_system->push_screen(raw);
}

// Same ownership as push_screen; only the call on the screen system differs.
void SessionControllerBase::push_modal_screen(std::shared_ptr<BasicScreen> screen)
{
    assert(!m_impl->owns(screen.get()) && "an accessor's screen belongs to its slot");
    BasicScreen* raw = screen.get();
    m_impl->m_kept.push_back(std::move(screen));
    m_impl->m_system->push_modal_screen(raw);
}

// Keeps the screen but does not push it; that is left to the caller. Once finished it leaves the
// list like the pushed ones.
std::shared_ptr<GameScreen> SessionControllerBase::create_game_screen(const LevelRef& level)
{
    std::shared_ptr<GameScreen> screen = GameScreen::create(m_impl->m_system, level);
    m_impl->m_kept.push_back(screen);
    return screen;
}

// ScreenSystem calls this once per update step with its milliseconds times 1000, so a step of 10
// ms arrives as 10000.
void SessionControllerBase::on_calculate(std::uint64_t step_microseconds)
{
    // Runs before the clean-up, so the derived controller can still reach screens that have just
    // finished.
    on_frame(step_microseconds);
    // Calls finished() on each entry without a test, so the list must not hold null.
    m_impl->m_kept.remove_if([](const std::shared_ptr<BasicScreen>& screen) { return screen->finished(); });
    // A popped screen is never pushed again. The map's goes too once it is
    // finished, not only when its accessor makes the next one: it would keep
    // its background and buttons under the main menu until the player opens
    // the map again. The other slots keep theirs (little memory, and callers
    // read them after their pop).
    std::unique_ptr<BasicScreen>& map = m_impl->m_slots[slot_campaign];
    // From here on a pointer got from campaign_screen is no longer valid, while those of the other
    // slots last until their accessor's next call.
    if (map && map->finished())
        map.reset();
    // The session has no per-frame work in this program.
}

// The single-player controller ----------------------------------------------

namespace {

// Holds the session by value, so it lives exactly as long as this object. Members are destroyed
// before the base destructor runs; without the release in this class's destructor the screens
// would outlast the session.
class SingleSessionImpl : public SessionControllerBase_Impl_ {
public:
    SingleSessionImpl(ScreenSystem* system, core::ProfilesList* profiles)
        : SessionControllerBase_Impl_(system, profiles), m_session(profiles)
    {
    }
    // The screens go before the session they show.
    ~SingleSessionImpl() override { release_screens(); }

    // Hides the base's pointer of the same name, which the controller's constructor sets to this
    // object.
    core::SingleSession m_session;
};

} // namespace

SingleSessionController::SingleSessionController(ScreenSystem* system, core::ProfilesList* profiles)
    : SessionControllerBase(new SingleSessionImpl(system, profiles))
{
    // The base already has its m_impl here, which single_session() needs. From now on session()
    // and single_session() lead to the same object.
    set_session(&single_session());
}

SingleSessionController::~SingleSessionController() = default;

core::SingleSession& SingleSessionController::single_session()
{
    // The cast holds because this class's constructor always passes a SingleSessionImpl to the
    // base.
    return static_cast<SingleSessionImpl*>(m_impl)->m_session;
}

// Called from ScreenSystem's first step after the controller is installed, not from the
// constructor. The callback holds a plain this, so the controller must outlive the logo screen;
// ScreenSystem's destructor deletes that screen first for this reason.
void SingleSessionController::start()
{
    show_logo_screen(screen_system(), [this] { on_logo_finished(); });
}

void SingleSessionController::on_logo_finished()
{
    LoadingScreen* loading = loading_screen(node_loading, true);
    // Set before the push, so the callback is in place by the time the screen system has the
    // screen.
    loading->set_on_complete([this] { on_loading_complete(); });
    screen_system()->push_screen(loading);
}

// Called by the loading screen, which must survive the call: main_menu_screen replaces only its
// own slot, so the loading screen stays in its slot.
void SingleSessionController::on_loading_complete()
{
    delete_logo_screen();
    screen_system()->push_screen(main_menu_screen());
}

// The registry ------------------------------------------------------------------

SessionControllerRegistry::SessionControllerRegistry(ScreenSystem* system, core::ProfilesList* profiles)
    : m_system(system), m_profiles(profiles)
{
}

// Makes nothing: a type name that is not registered gives null.
std::shared_ptr<SessionControllerBase> SessionControllerRegistry::find(const std::string& type_name) const
{
    auto found = m_controllers.find(type_name);
    return found == m_controllers.end() ? nullptr : found->second;
}

} // namespace nelvo::brannoc::gui
