#pragma once
// The base of everything the scene view draws over the level picture:
// objects and places, animations, effects, ghosts and the fairy. The desktop
// keeps one list of renderers; every drawn frame it updates them with the
// game time that passed, drops the finished ones and draws the rest sorted
// by layer (larger is farther back) and then order, the layers 0 and up
// below the in-game interface and the negative ones over it.
//
//     class Sparkle : public BasicRenderer {
//     public:
//         explicit Sparkle(GameDesktop* desktop) : BasicRenderer(desktop, 5000) {}
//         bool is_finished() const override { return m_left <= 0; }
//         void draw(Vivra::Graphics* g) override;
//         void update(float dt) override { m_left -= dt; }
//         bool visible_when_paused() const override { return false; }
//     };
#include <cstdint>
#include <memory>

namespace Vivra {
class Graphics;
}

namespace nelvo::brannoc::logic {
class Obj;
}

namespace nelvo::brannoc::gui {

class GameDesktop;

class BasicRenderer {
public:
    // Layer -1: over the interface until a subclass places it in the level.
    BasicRenderer(GameDesktop* desktop, std::int32_t order) : m_desktop(desktop), m_order(order) {}
    virtual ~BasicRenderer() = default;
    BasicRenderer(const BasicRenderer&) = delete;
    BasicRenderer& operator=(const BasicRenderer&) = delete;

    // Nothing more to show: the desktop drops it.
    virtual bool is_finished() const = 0;
    virtual void draw(Vivra::Graphics* g) = 0;
    // Called on every member of a group of equal layer and order before any
    // of them draws, so that what it draws lies beneath the whole group.
    virtual void pre_draw(Vivra::Graphics*) {}
    // dt seconds of game time (0 while the game is paused).
    virtual void update(float dt) = 0;
    // The game object shown; only the object renderers have one.
    virtual std::weak_ptr<logic::Obj> obj() const { return {}; }
    // Whether it is still drawn while the game is paused.
    virtual bool visible_when_paused() const = 0;

    GameDesktop* desktop() const { return m_desktop; }
    std::int32_t order() const { return m_order; }
    void set_order(std::int32_t order) { m_order = order; }
    std::int32_t layer() const { return m_layer; }
    void set_layer(std::int32_t layer) { m_layer = layer; }

private:
    GameDesktop* m_desktop;
    std::int32_t m_order;
    std::int32_t m_layer = -1;
};

} // namespace nelvo::brannoc::gui
