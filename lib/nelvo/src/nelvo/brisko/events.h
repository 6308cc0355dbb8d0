#pragma once
// Input events as controls see them. The screen system turns each queued
// window message into one or two event objects and offers each to the
// controls of the visible screens (screen_system.h); a control asks the
// event's concrete class with dynamic_cast:
//
//     EventResult handle_event(events::Event* e) override
//     {
//         EventResult result;
//         if (auto* key = dynamic_cast<KeyPressEvent*>(e))
//             result.set_handled(key->key_code() == 13);
//         return result;
//     }
//
// An event remembers the first control that reported it handled (handler),
// so later candidates (parents, lower screens, screen roots) can tell.
#include "nelvo/math/point2.h"

#include <cstdint>

namespace nelvo::brisko {

class Control;

// Whether a control took an event (not handled when made).
class EventResult {
public:
    EventResult() = default;
    explicit EventResult(bool handled) : m_handled(handled) {}
    bool handled() const { return m_handled; }
    void set_handled(bool handled) { m_handled = handled; }

private:
    bool m_handled = false;
};

// The pointer position and key table the events read, kept by the screen
// system.
class Input {
public:
    static constexpr int key_count = 256;

    Input() = default;
    virtual ~Input() = default;

    // Logical pointer position at the last pointer move.
    const math::Point2<int>& position() const { return m_position; }
    void set_position(const math::Point2<int>& position) { m_position = position; }
    // Keys outside 0..255 are neither stored nor down.
    void set_key_state(int key, bool down);
    bool key_down(int key) const;

private:
    math::Point2<int> m_position;
    bool m_key_down[key_count] = {};
};

namespace events {

class Event {
public:
    Event() = default;
    Event(const Event&) = default;
    Event& operator=(const Event&) = default;
    virtual ~Event() = default;

    // The first control that reported the event handled in the current
    // dispatch, or null.
    Control* handler() const { return m_handler; }
    void set_handler(Control* handler) { m_handler = handler; }

private:
    Control* m_handler = nullptr;
};

class CursorEvent : public Event {};
class KeyboardEvent : public Event {};

} // namespace events

// Second base of every concrete event: the Input of the system that made it.
class BasicEvent {
public:
    explicit BasicEvent(Input* input) : m_input(input) {}
    virtual ~BasicEvent() = default;
    Input* input() const { return m_input; }

private:
    Input* m_input;
};

class CursorEvent : public events::CursorEvent, public BasicEvent {
public:
    using BasicEvent::BasicEvent;
    // The pointer's absolute logical position at dispatch time.
    math::Point2<int> position() const { return input()->position(); }
};

class SelectPressEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
class SelectReleaseEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
class MiddlePressEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
class MiddleReleaseEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
class ContextPressEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
class ContextReleaseEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };
// A left double click (after its press).
class OpenEvent_ : public CursorEvent { public: using CursorEvent::CursorEvent; };
// A right double click (after its press).
class ContextOpenEvent : public CursorEvent { public: using CursorEvent::CursorEvent; };

class WheelEvent : public CursorEvent {
public:
    WheelEvent(Input* input, std::int32_t delta) : CursorEvent(input), m_delta(delta) {}
    // The signed wheel step as the window message gives it (120 a notch).
    std::int32_t delta() const { return m_delta; }

private:
    std::int32_t m_delta;
};

class PositionEvent : public CursorEvent {
public:
    PositionEvent(Input* input, const math::Point2<int>& offset) : CursorEvent(input), m_offset(offset) {}
    // The movement since the previous pointer move: new minus old position.
    const math::Point2<int>& offset() const { return m_offset; }

private:
    math::Point2<int> m_offset;
};

class KeyboardEvent : public events::KeyboardEvent, public BasicEvent {
public:
    using BasicEvent::BasicEvent;
};

class KeyEvent : public KeyboardEvent {
public:
    KeyEvent(Input* input, std::int32_t key_code, bool repeated)
        : KeyboardEvent(input), m_key_code(key_code), m_repeated(repeated)
    {
    }
    // The virtual key code.
    std::int32_t key_code() const { return m_key_code; }
    // The key was already down (auto-repeat).
    bool repeated() const { return m_repeated; }

private:
    std::int32_t m_key_code;
    bool m_repeated;
};

class KeyPressEvent : public KeyEvent { public: using KeyEvent::KeyEvent; };

class KeyReleaseEvent : public KeyEvent {
public:
    KeyReleaseEvent(Input* input, std::int32_t key_code) : KeyEvent(input, key_code, false) {}
};

class CharEvent : public KeyboardEvent {
public:
    CharEvent(Input* input, std::uint8_t character, bool repeated)
        : KeyboardEvent(input), m_character(character), m_repeated(repeated)
    {
    }
    std::uint8_t character() const { return m_character; }
    bool repeated() const { return m_repeated; }

private:
    std::uint8_t m_character;
    bool m_repeated;
};

} // namespace nelvo::brisko
