#pragma once
// The tutor's lessons. Each teaches one thing, in a tooltip that points at
// it on the scene or in the in-game interface, or that sits in the middle of
// the play area:
//
//   - interface lessons (the tasks panel in each play mode, the tip button,
//     the clock, the fouls panel) wait for their moment and point at the
//     panel, keeping it light on the darkened lesson screen;
//   - object lessons point at the dynamic object to use next and at the
//     pieces of the candle set, until the player uses them;
//   - event lessons speak once, at the first bad click that would make a
//     foul, the first big ghost and the first fairy wholly on screen;
//   - mini-game lessons explain each mini-game in its own screen.
//
//     Tutor::Lessons lessons = make_level_lessons();   // the tutor's list
//
// Every time a lesson compares is on the tutor clock (Tutor::time). Lessons
// hear what happens through the session's game-action lists only.
#include "gui/tutor/tutor.h"
#include "nelvo/math/box.h"
#include "nelvo/math/point2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brannoc::logic {
class DynamicObj;
class MaterialObj;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {
class FairyRenderer;
}

namespace nelvo::brannoc {

// Interface lessons ------------------------------------------------------------

// The tasks panel of one play mode (ids 1 to 5 for modes 0 to 4). It shows
// once the panel's first element is fully opaque, comes back after the
// remind interval when closed, and is taught by a take in its play mode.
class TutorLesson_TasksList : public TutorLesson {
public:
    explicit TutorLesson_TasksList(std::uint32_t id);

    void on_attach() override;
    Tooltips targets() override;
    virtual std::u16string text() const;
    virtual std::shared_ptr<math::Point2<int>> target_point() const;
    virtual Tooltips make_tooltips();

    int mode() const { return m_mode; }
    float next_time() const { return m_next_time; }

private:
    void on_obj_taken();

    int m_mode;
    float m_next_time = 0.0f;
};

// The tip button: 10 s after the level's objects are ready, then again 180 s
// after each close, take or tip used. Never taught.
class TutorLesson_Tip : public TutorLesson {
public:
    TutorLesson_Tip();

    void on_attach() override;
    Tooltips targets() override;
    virtual std::u16string text() const;
    virtual std::shared_ptr<math::Point2<int>> target_point() const;
    virtual Tooltips make_tooltips();

    float next_time() const { return m_next_time; }

private:
    float m_next_time = 0.0f;
};

// The level clock, from 30 s of play; taught when its tooltip is closed.
class TutorLesson_Time : public TutorLesson {
public:
    TutorLesson_Time();

    Tooltips targets() override;
    virtual std::u16string text() const;
    virtual std::shared_ptr<math::Point2<int>> target_point() const;
    virtual Tooltips make_tooltips();
};

// The fouls panel with its ghosts, from 90 s of play; taught when closed.
class TutorLesson_Ghosts : public TutorLesson {
public:
    TutorLesson_Ghosts();

    Tooltips targets() override;
    virtual std::u16string text() const;
    virtual std::shared_ptr<math::Point2<int>> target_point() const;
    virtual Tooltips make_tooltips();
};

// Object lessons ---------------------------------------------------------------

// The dynamic object to use next (id 12): from 15 s of play, while it is
// active and drawn; taught when any dynamic object moves to its next state.
// The level's fixed pictures (dynamic objects of one state) count as none.
class TutorLesson_DynObj : public TutorLesson {
public:
    TutorLesson_DynObj();

    void on_attach() override;
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

    std::shared_ptr<logic::DynamicObj> current() const { return m_current.lock(); }
    const math::Point2<int>& point() const { return m_point; }

private:
    void find_current();

    std::weak_ptr<logic::DynamicObj> m_current;
    math::Point2<int> m_point;
    float m_next_time = 0.0f;
};

// A piece of the candle set: the candlestick (14), the candle (15) or the
// match (16). The candle and the match are pointed at until taken; the
// candlestick speaks only while the player holds what it needs next, and is
// taught when its light source changes.
class TutorLesson_Obj : public TutorLesson {
public:
    explicit TutorLesson_Obj(std::uint32_t id);

    void on_attach() override;
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

    const std::string& target_name() const { return m_target_name; }
    const std::u16string& text() const { return m_text; }
    std::shared_ptr<logic::MaterialObj> target() const { return m_target.lock(); }
    const math::Point2<int>& point() const { return m_point; }
    float next_time() const { return m_next_time; }

    // True only while a compound change of some lesson's target closes its
    // tooltips: those closes start no remind delay.
    static bool closing_for_compound_change;

private:
    void find_target();
    void on_named(const std::string& name, bool taught);
    void delay_reminder();

    float m_next_time = 0.0f;
    std::string m_target_name;
    std::u16string m_text;
    std::weak_ptr<logic::MaterialObj> m_target;
    math::Point2<int> m_point;
};

// Kept in the level list for their ids; they never show anything.
class TutorLesson_CompoundObj : public TutorLesson {
public:
    TutorLesson_CompoundObj();
    Tooltips targets() override { return {}; }
    // Never called: throws "NOT IMPLEMENTED".
    virtual Tooltips make_tooltips();
};

class TutorLesson_LightingObj : public TutorLesson {
public:
    TutorLesson_LightingObj();
    Tooltips targets() override { return {}; }
    // Never called: throws "NOT IMPLEMENTED".
    virtual Tooltips make_tooltips();
};

// Event lessons ----------------------------------------------------------------

// Careless clicks lead to a foul (id 0). While untaught, a bad click that
// finds the error at the warning level does not count; the lesson then
// shows at the next tutor step and holds a pause of its own.
class TutorLesson_BadClicks : public TutorLesson {
public:
    TutorLesson_BadClicks();

    bool can_start() const override { return true; }
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

    // Asked by the desktop on every bad click, before the game adds it to
    // its error.
    bool lets_bad_click_count() const;

private:
    // Whether the game's error is below "bad_clicks/@error_for_foul" −
    // "bad_clicks/@click_error" (or does not compare with it).
    bool below_warning() const;
};

// The first big ghost grown to full size (id 10).
class TutorLesson_Ghost : public TutorLesson {
public:
    TutorLesson_Ghost();

    bool can_start() const override { return true; }
    void on_attach() override;
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

private:
    bool m_ghost_seen = false;
};

// The fairy (id 20), once it flies wholly inside the screen.
class TutorLesson_Fairy : public TutorLesson {
public:
    TutorLesson_Fairy();

    bool can_start() const override { return true; }
    void on_attach() override;
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

private:
    std::weak_ptr<gui::FairyRenderer> m_fairy;
};

// One mini-game (ids 6 to 9: "gears", "wobbin", "puzzle", "pipe"), in the
// mini-game screen of that type only. The puzzle and chain lessons are
// taught at their game's first notice, every lesson at completion; the gears
// and pipe notices only put every lesson's next reminder off.
class TutorLesson_MiniGame : public TutorLesson {
public:
    explicit TutorLesson_MiniGame(std::uint32_t id);

    void on_attach() override;
    Tooltips targets() override;
    virtual Tooltips make_tooltips();

    const std::string& type() const { return m_type; }
    float next_time() const { return m_next_time; }

private:
    void on_progress();
    void delay_reminder();

    std::string m_type;
    float m_next_time = 0.0f;
};

// The rectangle of the tutor's root control, where plain tooltips centre.
math::Box root_area(const Tutor& tutor);
// The skin's text of a lesson key ("menu/tutor/…").
std::u16string lesson_text(const std::string& key);

} // namespace nelvo::brannoc
