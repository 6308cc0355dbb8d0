#pragma once
// What every mini-game implements, as the mini-game screen drives it: the
// screen builds a game and its settings by type name, feeds it pointer
// events, steps it every frame, draws it and asks whether it is solved. The
// base keeps the pause count, the running time and the cursor the game wants
// this frame.
//
//     game->pause(); game->pause();   // pauses nest
//     game->resume(); game->resume();
//     game->step(0.033f);             // time += dt, cursor request 0, on_update
#include <cstdint>
#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brisko {

// The base of every game's settings.
class MiniGameSettingsBase {
public:
    virtual ~MiniGameSettingsBase() = default;
};

class MiniGameBase_Impl_;

class MiniGameBase {
public:
    MiniGameBase();
    virtual ~MiniGameBase();
    MiniGameBase(const MiniGameBase&) = delete;
    MiniGameBase& operator=(const MiniGameBase&) = delete;

    // Builds the board from the settings and loads its images.
    virtual void create(const std::shared_ptr<MiniGameSettingsBase>& settings) = 0;
    // Releases the settings and the game's elements.
    virtual void destroy() = 0;
    virtual void draw(Vivra::Graphics* graphics) = 0;
    // Pointer events; the screen sends them only while the game is not
    // complete and no other control took the event.
    virtual void on_select_press() = 0;
    virtual void on_select_release() = 0;
    virtual void on_context_press() = 0;
    virtual void on_context_release() = 0;
    virtual bool is_complete() = 0;
    // One step of the game's animation and rules, dt seconds long.
    virtual void on_update(float dt) = 0;

    void pause();
    void resume();
    bool is_paused() const;
    // Seconds of unpaused play.
    float time() const;

    // The cursor the game wants this frame: 0 the pointer, 1 the hand, 2
    // dragging, 3 attaching. step clears it before on_update, so a game that
    // asks for nothing gets the pointer.
    void set_cursor(std::int32_t code);
    std::int32_t cursor_request() const;

    // Nothing while paused; otherwise time += dt, the cursor request is
    // cleared, then on_update(dt).
    void step(float dt);

private:
    std::unique_ptr<MiniGameBase_Impl_> m_impl;
};

} // namespace nelvo::brisko
