// The tutor's step, its pauses and clock, and the lesson base.
#include "gui/tutor/tutor.h"

#include "Core/campaign_player.h"
#include "Core/profiles.h"
#include "Core/session.h"
#include "gui/tutor/empty_screen.h"
#include "gui/scene/game_desktop.h"
#include "gui/minigame/minigame_screen.h"
#include "gui/session_controller.h"
#include "gui/tutor/tutor_lessons.h"
#include "gui/tutor/tutor_tooltip.h"
#include "logic/Game.h"
#include "logic/game_action.h"
#include "nelvo/brisko/mini_game.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/profiler.h"

#include <algorithm>
#include <limits>
#include <memory>

namespace nelvo::brannoc {

namespace tutor_config {
nelvo::brisko::ConfigValueReadOnly<float> teach_time_interval_min("tutor/@teach_time_interval_min", 10.0f);
nelvo::brisko::ConfigValueReadOnly<float> remind_interval("tutor/@remind_interval", 3.0f);
nelvo::brisko::ConfigValueReadOnly<float> dyn_obj_time_to_teach("tutor_lesson_dyn_obj/@time_to_teach", 15.0f);
nelvo::brisko::ConfigValueReadOnly<float> ghosts_time_to_teach("tutor_lesson_ghosts/@time_to_teach", 90.0f);
nelvo::brisko::ConfigValueReadOnly<float> time_time_to_teach("tutor_lesson_time/@time_to_teach", 30.0f);
nelvo::brisko::ConfigValueReadOnly<float> tip_time_to_teach("tutor_lesson_tip/@time_to_teach", 10.0f);
nelvo::brisko::ConfigValueReadOnly<float> tip_remind_interval("tutor_lesson_tip/@remind_interval", 180.0f);
} // namespace tutor_config

// The lesson lists -----------------------------------------------------------

// The level's lessons in their priority order: bad clicks, the four search
// modes (searching by keys is not taught), the ghost, the ghosts panel, the
// tip, the dynamic, compound and candle-set objects, the lighting object,
// the time panel and the fairy.
Tutor::Lessons make_level_lessons()
{
    // Each call makes new lesson objects. What a player has already been taught is not in them but
    // is read from the campaign progress when they are attached.
    return {std::make_shared<TutorLesson_BadClicks>(), std::make_shared<TutorLesson_TasksList>(1),
            std::make_shared<TutorLesson_TasksList>(2),    std::make_shared<TutorLesson_TasksList>(3),
            std::make_shared<TutorLesson_TasksList>(4),    std::make_shared<TutorLesson_Ghost>(),
            std::make_shared<TutorLesson_Ghosts>(),        std::make_shared<TutorLesson_Tip>(),
            std::make_shared<TutorLesson_DynObj>(),        std::make_shared<TutorLesson_CompoundObj>(),
            std::make_shared<TutorLesson_Obj>(14),         std::make_shared<TutorLesson_Obj>(15),
            std::make_shared<TutorLesson_Obj>(16),         std::make_shared<TutorLesson_LightingObj>(),
            std::make_shared<TutorLesson_Time>(),          std::make_shared<TutorLesson_Fairy>()};
}

// The four mini-game lessons: gears, chain game, puzzle, pipe.
Tutor::Lessons make_mini_game_lessons()
{
    return {std::make_shared<TutorLesson_MiniGame>(6), std::make_shared<TutorLesson_MiniGame>(7),
            std::make_shared<TutorLesson_MiniGame>(8), std::make_shared<TutorLesson_MiniGame>(9)};
}

// Tutor ----------------------------------------------------------------------

Tutor::Tutor(gui::SessionControllerBase* owner, gui::GameDesktop* desktop, gui::MiniGameScreen* mini_game_screen)
    : Tutor(owner, desktop, mini_game_screen, desktop ? make_level_lessons() : make_mini_game_lessons())
{
}

// The last lesson end starts at minus infinity, so the interval test in may_teach passes even at
// time 0 and the first lesson need not wait.
Tutor::Tutor(gui::SessionControllerBase* owner, gui::GameDesktop* desktop, gui::MiniGameScreen* mini_game_screen,
             Lessons lessons)
    : m_owner(owner),
      m_desktop(desktop),
      m_mini_game_screen(mini_game_screen),
      m_lessons(std::move(lessons)),
      m_last_lesson_end(-std::numeric_limits<float>::infinity())
{
    // Attaching calls back into the tutor for the campaign progress, and an on_attach may ask it
    // for more, so this runs only after all members are set.
    for (const auto& lesson : m_lessons)
        lesson->attach(this);
}

Tutor::~Tutor() = default;

void Tutor::update()
{
    nelvo::ProfileScope scope("Tutor::update()", false, false);
    TutorLesson::Tooltips tooltips;
    // The search stops at the first lesson that returns tooltips, since collect_tooltips is more
    // than a query: the lesson records what it returns as shown. Asking the later lessons too
    // would leave them with tooltips that never reached the screen.
    for (const auto& lesson : m_lessons) {
        if (!lesson->can_start())
            continue;
        tooltips = lesson->collect_tooltips();
        if (!tooltips.empty())
            break;
    }
    if (tooltips.empty() || !m_owner)
        return;
    auto screen = std::make_shared<gui::EmptyScreen>(m_owner->screen_system(), this);
    for (const auto& tooltip : tooltips)
        screen->add_tooltip(tooltip);
    m_owner->push_modal_screen(screen);
    // From here may_teach is false, so lessons that keep the base can_start cannot open a second
    // screen over this one. on_lesson_screen_closed undoes both this flag and the pause.
    m_showing = true;
    pause_play();
    nelvo::brisko::play_sound("data//sound//game//lesson", false);
}

bool Tutor::may_teach() const
{
    // With an interval of 10, a lesson that ended at 42 on the tutor clock allows the next one
    // from 52 on.
    return !m_showing && time() >= m_last_lesson_end + tutor_config::teach_time_interval_min.value();
}

void Tutor::on_lesson_screen_closed()
{
    m_showing = false;
    // The clock stands still during the pause, so reading time does not count towards the
    // interval: a lesson opened at 42 also ends at 42, however long the player took.
    m_last_lesson_end = time();
    resume_play();
}

// The desktop decides which play is meant, and resume_play makes the same choice, so a pause and
// its resume reach the same kind of play. With neither a desktop nor a running mini-game nothing
// happens.
void Tutor::pause_play()
{
    if (m_desktop)
        m_desktop->pause_game();
    else if (nelvo::brisko::MiniGameBase* game = mini_game())
        game->pause();
}

void Tutor::resume_play()
{
    if (m_desktop)
        m_desktop->resume_game();
    else if (nelvo::brisko::MiniGameBase* game = mini_game())
        game->resume();
}

logic::Game* Tutor::game() const { return m_desktop ? &m_desktop->game() : nullptr; }

nelvo::brisko::MiniGameBase* Tutor::mini_game() const
{
    return m_mini_game_screen ? m_mini_game_screen->game() : nullptr;
}

const std::string& Tutor::mini_game_type() const
{
    // Static because a reference is returned, which must stay valid after the call.
    static const std::string none;
    return m_mini_game_screen ? m_mini_game_screen->game_type() : none;
}

core::SingleSession* Tutor::session() const
{
    // The controller may hold another kind of session; the cast then gives null, just as for no
    // session at all.
    return m_owner ? dynamic_cast<core::SingleSession*>(m_owner->session()) : nullptr;
}

nelvo::brisko::Control* Tutor::root_control() const
{
    if (m_desktop)
        return m_desktop;
    return m_mini_game_screen ? m_mini_game_screen->control() : nullptr;
}

// Any link from session to profile to progress may be missing, and the answer is then null. The
// raw pointer does not keep the profile alive, so callers ask again each time instead of storing
// it.
core::CampaignPlayer* Tutor::campaign_player() const
{
    core::SingleSession* current = session();
    const std::shared_ptr<core::Profile> profile = current ? current->current_profile() : nullptr;
    return profile ? profile->campaign_player().get() : nullptr;
}

float Tutor::time() const
{
    if (m_desktop)
        return m_desktop->game().time();
    const nelvo::brisko::MiniGameBase* game = mini_game();
    // Without a running mini-game the clock reads 0.
    return game ? game->time() : 0.0f;
}

// TutorLesson ----------------------------------------------------------------

struct TutorLesson::Subscriptions {
    // Null until the first successful listen, which tells the destructor that there is nothing to
    // unsubscribe.
    logic::GameActionListeners* listeners = nullptr;
    // The destructor hands every handle back to the one list above, so all listen calls of a
    // lesson must meet the same session.
    std::vector<logic::GameActionListeners::Handle> handles;
};

TutorLesson::TutorLesson(std::uint32_t id) : m_id(id), m_subscriptions(std::make_unique<Subscriptions>()) {}

TutorLesson::~TutorLesson()
{
    // A tooltip still open may outlive its lesson on a lesson screen: its
    // close must not call back into the lesson.
    for (const auto& tooltip : m_tooltips)
        tooltip->set_on_close(nullptr);
    // The list belongs to the session and is held by a plain pointer, so the session must outlive
    // the lessons that listen to it.
    if (m_subscriptions->listeners)
        for (const auto& handle : m_subscriptions->handles)
            m_subscriptions->listeners->unsubscribe(handle);
}

// Needs attach first, as m_tutor is used without a null test. A mini-game has no desktop, so there
// only the tutor's own rule counts.
bool TutorLesson::can_start() const
{
    if (!m_tutor->may_teach())
        return false;
    const gui::GameDesktop* desktop = m_tutor->desktop();
    if (!desktop)
        return true;
    return !desktop->has_ghosts() && !desktop->has_dynamic_object();
}

void TutorLesson::attach(Tutor* tutor)
{
    m_tutor = tutor;
    // Without campaign progress nothing can be recorded, so nothing is taught.
    const core::CampaignPlayer* player = tutor->campaign_player();
    // Decided once here; afterwards only set_taught changes it, so progress recorded elsewhere is
    // not noticed until a new attach.
    m_to_teach = player && !player->is_lesson_taught(m_id);
    // Comes last so that overrides can rely on tutor() and to_teach(); listen also finds the
    // session through m_tutor.
    on_attach();
}

TutorLesson::Tooltips TutorLesson::collect_tooltips()
{
    if (!m_to_teach)
        return {};
    // A lesson that reminds a player who never acts on it shows a fresh
    // tooltip every few seconds for as long as the level lasts: the ones the
    // player closed are forgotten, with their callbacks, or they pile up.
    m_tooltips.erase(std::remove_if(m_tooltips.begin(), m_tooltips.end(),
                                    [](const std::shared_ptr<gui::TutorTooltip>& tooltip) {
                                        if (tooltip->is_enabled())
                                            return false;
                                        // Forgetting the tooltip here need not destroy it, since
                                        // its lesson screen holds it too; without this a late
                                        // close could still call into the lesson.
                                        tooltip->set_on_close(nullptr);
                                        return true;
                                    }),
                     m_tooltips.end());
    // Asked after the clean-up, so targets sees in tooltips() only those still enabled. The new
    // ones are then appended, and the open ones stay within reach of close_tooltips.
    Tooltips shown = targets();
    m_tooltips.insert(m_tooltips.end(), shown.begin(), shown.end());
    return shown;
}

// Without campaign progress nothing changes, not even m_to_teach. Tooltips already open stay open;
// closing them is a separate step.
void TutorLesson::set_taught()
{
    core::CampaignPlayer* player = m_tutor ? m_tutor->campaign_player() : nullptr;
    if (!player)
        return;
    player->set_lesson_taught(m_id);
    m_to_teach = false;
}

// Goes by visibility, whereas collect_tooltips drops by the enabled state, so closed tooltips may
// still be in the list and are passed over here.
bool TutorLesson::has_visible_tooltip() const
{
    for (const auto& tooltip : m_tooltips)
        if (tooltip->is_visible())
            return true;
    return false;
}

void TutorLesson::close_tooltips()
{
    // A close callback may show or forget tooltips: close a copy.
    const Tooltips shown = m_tooltips;
    // The copy also shares ownership, so each tooltip stays alive through its own close even if a
    // callback removes it from m_tooltips.
    for (const auto& tooltip : shown)
        tooltip->close();
    m_tooltips.clear();
}

// Does nothing before attach, when there is no tutor to give a session, so a call from a lesson's
// constructor would subscribe nothing; on_attach is the place for it.
void TutorLesson::listen(std::int32_t type, std::function<void(const logic::GameAction&)> handler)
{
    core::SingleSession* session = m_tutor ? m_tutor->session() : nullptr;
    if (!session)
        return;
    m_subscriptions->listeners = &session->action_listeners();
    m_subscriptions->handles.push_back(m_subscriptions->listeners->subscribe(type, std::move(handler)));
}

} // namespace nelvo::brannoc
