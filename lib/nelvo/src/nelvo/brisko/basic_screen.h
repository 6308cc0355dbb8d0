#pragma once
// The base of every screen: a screen on the stack (nelvo::screens::Screen)
// that owns a root control laid out from the skin at its name, a full-screen
// shade that darkens the screens below it when it is pushed modally, and an
// optional transition played right after its push.
//
//     class MenuScreen : public nelvo::brisko::BasicScreen {
//     public:
//         explicit MenuScreen(ScreenSystem* system) : BasicScreen(system, "menu/main") {}
//     protected:
//         void on_escape() override { system()->pop_screen(); }
//     };
//
// The wrapper's screen system attaches the shade and the root control to the
// widget manager when the screen is pushed and detaches them when it is
// popped; a covered screen's controls neither paint nor take pointer input.
#include "nelvo/brisko/screen_control.h"
#include "nelvo/math/point2.h"
#include "nelvo/screens/screen_system.h"

#include <memory>
#include <string>

namespace Vivra {
class Graphics;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brisko {

class PushScreenEffect;
class PushScreenEffectControl;
class ScreenSystem;
class BasicScreen_Impl_;

// The design screen size of every shade (800 × 600 until the game sets it).
void set_screen_size(int width, int height);
math::Dimensions2<int> screen_size();

class BasicScreen : public screens::Screen {
public:
    BasicScreen(ScreenSystem* system, const std::string& name);
    ~BasicScreen() override;

    const std::string& name() const;
    ScreenSystem* screen_system() const;
    // The root control; "There is no control installed." as a logic error
    // when there is none.
    ScreenControl* control() const;
    math::Dimensions2<int> dimensions() const;
    // A modal screen's shade first, then the root control.
    void set_visible(bool visible);
    void hide() { set_visible(false); }
    float shade_level() const;
    // alpha = l × 255 + 0.5, truncated; the shade is drawn with it from its
    // next draw on.
    void set_shade_level(float level);

    Control* shade_control() const;
    PushScreenEffectControl* push_effect_control() const;
    // The running transition, or null.
    PushScreenEffect* push_effect() const;

protected:
    void on_enabled() override;
    void on_disabled() override;
    void on_activated() override;
    void on_calculate() override;

    virtual void attach_shade();
    virtual void start_push_effect();
    virtual void detach_shade();
    // Popped, its controls detached.
    virtual void on_removed() {}
    // Escape, Enter or a select press on the top screen that no control took.
    virtual void on_escape() {}
    virtual void on_enter() {}
    virtual void on_background_click() {}
    // After the root control's background.
    virtual void on_screen_control_draw(Vivra::Graphics*) {}
    virtual void on_screen_mouse_move(int /*x*/, int /*y*/) {}
    // True: while enabled, the screen's subtree is drawn again on every
    // step, whether or not anything in it changed. A screen whose controls
    // and own drawing mark each change they make answers false: at rest it
    // then costs no drawing at all.
    virtual bool redraws_every_step() const { return true; }
    // Null: no transition.
    virtual PushScreenEffect* create_push_effect() { return nullptr; }
    virtual void on_push_effect_finished() {}

private:
    friend class ScreenControl;
    friend class ScreenSystem;
    // Ends a running transition and shows the screen.
    void stop_push_effect();

    std::unique_ptr<BasicScreen_Impl_> m_impl;
};

} // namespace nelvo::brisko
