#pragma once
// The tutor teaches the player how to play, one lesson at a time, in short
// texts shown in tooltips over a lesson screen that darkens everything else
// and takes all input. Each lesson has a numeric id; once taught, the id is
// set in the player's campaign progress, so that no later level or mini-game
// of that player teaches it again.
//
//     Tutor tutor(controller, desktop);          // a level's lessons
//     Tutor tutor(controller, nullptr, screen);  // a mini-game's lessons
//     tutor.update();                            // once a frame while play runs
//
// Every time the tutor and its lessons compare is on the tutor clock: the
// level's game time, or the hosted mini-game's, both of which stand still
// while play is paused. A lesson on screen pauses play (the level's game, or
// the mini-game) until its lesson screen closes; the lessons reach the game
// actions through the session's listener lists.
#include "nelvo/brisko/config_value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nelvo::brisko {
class Control;
class MiniGameBase;
} // namespace nelvo::brisko

namespace nelvo::brannoc::core {
class CampaignPlayer;
class SingleSession;
} // namespace nelvo::brannoc::core

namespace nelvo::brannoc::logic {
class Game;
class GameAction;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {
class GameDesktop;
class MiniGameScreen;
class SessionControllerBase;
class TutorTooltip;
} // namespace nelvo::brannoc::gui

namespace nelvo::brannoc {

class TutorLesson;

class Tutor {
public:
    using Lessons = std::vector<std::shared_ptr<TutorLesson>>;

    // Exactly one of desktop and mini_game_screen is given: the level's
    // lesson list, or the mini-game lesson list. Every lesson is attached,
    // in list order.
    Tutor(gui::SessionControllerBase* owner, gui::GameDesktop* desktop,
          gui::MiniGameScreen* mini_game_screen = nullptr);
    // The same with lessons of the caller's own (tests).
    Tutor(gui::SessionControllerBase* owner, gui::GameDesktop* desktop, gui::MiniGameScreen* mini_game_screen,
          Lessons lessons);
    ~Tutor();
    Tutor(const Tutor&) = delete;
    Tutor& operator=(const Tutor&) = delete;

    // The first lesson of the list that may start and has tooltips shows
    // them on a new lesson screen, and play pauses.
    void update();
    // No lesson screen of this tutor is up, and the teach interval has
    // passed on the tutor clock since the last one closed.
    bool may_teach() const;
    // The lesson screen's last tooltip has closed: play resumes and the
    // teach interval starts now.
    void on_lesson_screen_closed();
    // The level's game or the hosted mini-game; every pause needs its resume.
    void pause_play();
    void resume_play();

    // For the lessons --------------------------------------------------------
    // Null in a mini-game.
    gui::GameDesktop* desktop() const { return m_desktop; }
    // The level's running game; null in a mini-game.
    logic::Game* game() const;
    // The hosted mini-game and its type text; null and "" in a level.
    nelvo::brisko::MiniGameBase* mini_game() const;
    const std::string& mini_game_type() const;
    // The controller's session; null when it has none.
    core::SingleSession* session() const;
    // The desktop in a level, the mini-game screen's root control otherwise.
    nelvo::brisko::Control* root_control() const;
    // The current profile's campaign progress; null when there is none.
    core::CampaignPlayer* campaign_player() const;
    // Seconds on the tutor clock.
    float time() const;

    gui::SessionControllerBase* owner() const { return m_owner; }
    gui::MiniGameScreen* mini_game_screen() const { return m_mini_game_screen; }
    const Lessons& lessons() const { return m_lessons; }
    bool showing() const { return m_showing; }
    float last_lesson_end() const { return m_last_lesson_end; }

private:
    gui::SessionControllerBase* m_owner;
    gui::GameDesktop* m_desktop;
    gui::MiniGameScreen* m_mini_game_screen;
    Lessons m_lessons;
    bool m_showing = false;
    float m_last_lesson_end;
};

// The base of every lesson: its id, whether it is still to teach, and the
// tooltips it has shown since it was attached.
class TutorLesson {
public:
    using Tooltips = std::vector<std::shared_ptr<gui::TutorTooltip>>;

    explicit TutorLesson(std::uint32_t id);
    // Unsubscribes what listen subscribed.
    virtual ~TutorLesson();
    TutorLesson(const TutorLesson&) = delete;
    TutorLesson& operator=(const TutorLesson&) = delete;

    // Whether the lesson may be asked for tooltips now. The base rule: the
    // tutor may teach and, in a level, no ghost is on the scene and no
    // dynamic object is open in its own window.
    virtual bool can_start() const;
    // Right after attach; lessons subscribe to their game actions here.
    virtual void on_attach() {}
    // The tooltips to show now; none: nothing to teach now.
    virtual Tooltips targets() = 0;

    // Takes the lesson into tutor: still to teach unless the player was
    // taught its id (a player without campaign progress is taught nothing).
    void attach(Tutor* tutor);
    // Nothing once taught (targets is then not asked); else the targets,
    // which are also kept in tooltips.
    Tooltips collect_tooltips();
    // Sets the id in the player's progress; nothing more to teach.
    void set_taught();
    bool has_visible_tooltip() const;
    // Closes every tooltip shown, then forgets them.
    void close_tooltips();

    Tutor* tutor() const { return m_tutor; }
    std::uint32_t id() const { return m_id; }
    bool to_teach() const { return m_to_teach; }
    const Tooltips& tooltips() const { return m_tooltips; }

protected:
    // Subscribes handler to the session's listeners of the action type
    // until the lesson goes; nothing without a session.
    void listen(std::int32_t type, std::function<void(const logic::GameAction&)> handler);

private:
    struct Subscriptions;

    Tutor* m_tutor = nullptr;
    std::uint32_t m_id;
    bool m_to_teach = true;
    Tooltips m_tooltips;
    std::unique_ptr<Subscriptions> m_subscriptions;
};

// The tutor's settings, in seconds of the tutor clock (the bad-click values
// are the game model's own keys, logic/settings.h).
namespace tutor_config {
extern nelvo::brisko::ConfigValueReadOnly<float> teach_time_interval_min;  // "tutor/@teach_time_interval_min"
extern nelvo::brisko::ConfigValueReadOnly<float> remind_interval;          // "tutor/@remind_interval"
extern nelvo::brisko::ConfigValueReadOnly<float> dyn_obj_time_to_teach;    // "tutor_lesson_dyn_obj/@time_to_teach"
extern nelvo::brisko::ConfigValueReadOnly<float> ghosts_time_to_teach;     // "tutor_lesson_ghosts/@time_to_teach"
extern nelvo::brisko::ConfigValueReadOnly<float> time_time_to_teach;       // "tutor_lesson_time/@time_to_teach"
extern nelvo::brisko::ConfigValueReadOnly<float> tip_time_to_teach;        // "tutor_lesson_tip/@time_to_teach"
extern nelvo::brisko::ConfigValueReadOnly<float> tip_remind_interval;      // "tutor_lesson_tip/@remind_interval"
} // namespace tutor_config

// The lesson lists, in their priority order.
Tutor::Lessons make_level_lessons();
Tutor::Lessons make_mini_game_lessons();

} // namespace nelvo::brannoc
