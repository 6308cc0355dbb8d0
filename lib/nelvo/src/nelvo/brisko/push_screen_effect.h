#pragma once
// A transition played over a screen right after it is pushed. The screen's
// create_push_effect makes it (and owns it); while it runs, its control lies
// over everything, takes every event and draws the effect, and the screen
// itself stays hidden until is_running answers false after at least one
// draw.
#include "nelvo/brisko/control.h"

namespace Vivra {
class Graphics;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brisko {

class BasicScreen;

class PushScreenEffect {
public:
    explicit PushScreenEffect(BasicScreen* screen) : m_screen(screen) {}
    virtual ~PushScreenEffect() = default;
    PushScreenEffect(const PushScreenEffect&) = delete;
    PushScreenEffect& operator=(const PushScreenEffect&) = delete;

    virtual void start() {}
    virtual bool is_running() { return false; }
    virtual void on_draw(Vivra::Graphics*) {}
    // The effect has stopped (run to its end, or cut short): it is not
    // drawn again before its next start, so what it keeps for drawing (a
    // snapshot of the whole screen) can go.
    virtual void finish() {}

    BasicScreen* screen() const { return m_screen; }
    bool is_active() const { return m_active; }
    void set_active(bool active) { m_active = active; }

    // A new image (the caller's) with the screen's root control drawn into
    // it, shown for the call whatever its visibility.
    static Vivra::MemoryImage* create_screen_image(BasicScreen* screen);

private:
    BasicScreen* m_screen;
    bool m_active = false;
};

// Draws the running effect and takes every event while it is attached.
class PushScreenEffectControl : public Control {
public:
    explicit PushScreenEffectControl(PushScreenEffect* effect = nullptr) : m_effect(effect) {}

    PushScreenEffect* effect() const { return m_effect; }
    void set_effect(PushScreenEffect* effect)
    {
        m_effect = effect;
        m_drawn = false;
    }
    bool was_drawn() const { return m_drawn; }
    void clear_drawn() { m_drawn = false; }

    EventResult accepts_event(events::Event*) override { return EventResult(true); }
    EventResult handle_event(events::Event*) override { return EventResult(true); }
    void draw(Vivra::Graphics* g) override;

private:
    PushScreenEffect* m_effect;
    bool m_drawn = false;
};

} // namespace nelvo::brisko
