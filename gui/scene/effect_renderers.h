#pragma once
// The star effects: sparkling stars that mark taking an object (its picture
// fades while stars flash along its outline), opening a locked object (stars
// burst from its outline and twinkle inside its picture) and a tip pointing
// at an object (stars drift outwards from its outline, following it). Each
// effect is one renderer holding a timed list of star sprites placed along
// the outlines of the object's current picture.
//
//     desktop->add_renderer(make_take_effect(desktop, picture, draw_position, obj.placement()));
//
// The object renderer starts the tip effects itself, one per tip light.
#include "gui/scene/basic_renderer.h"
#include "logic/obj_drawing_params.h"
#include "nelvo/math/vector2.h"

#include <functional>
#include <list>
#include <memory>

namespace Vivra {
class Image;
}

namespace nelvo::brannoc::gui {

class ObjRenderer;

// Every effect and every star of one is drawn at this order.
inline constexpr std::int32_t effect_order = 5000;

class EffectRenderer : public BasicRenderer {
public:
    using BasicRenderer::BasicRenderer;
};

// A star waiting for its start (seconds after the effect began), then living.
struct EffectStar {
    float start = 0.0f;
    std::shared_ptr<BasicRenderer> star;
};
using EffectStars = std::list<EffectStar>;

class EffectRendererSimple : public EffectRenderer {
public:
    using Vector = nelvo::math::Vector2<float>;

    EffectRendererSimple(GameDesktop* desktop, EffectStars stars, std::int32_t order);

    bool is_finished() const override { return m_stars.empty(); }
    // The stars whose start has come, in list order; a star finished after
    // its step leaves the list.
    void update(float dt) override;
    void draw(Vivra::Graphics* g) override;
    bool visible_when_paused() const override { return false; }

    const EffectStars& stars() const { return m_stars; }
    float time() const { return m_time; }

protected:
    // Every star, started or waiting, moves with the object.
    void move_stars(const Vector& delta);

private:
    EffectStars m_stars;
    float m_time = 0.0f;
};

// Follows its object's renderer; done when the renderer is gone.
class EffectTipRenderer : public EffectRendererSimple {
public:
    EffectTipRenderer(GameDesktop* desktop, EffectStars stars, std::weak_ptr<ObjRenderer> obj_renderer,
                      std::int32_t order);

    bool is_finished() const override;
    // The stars, then every star moves as far as the object's picture did.
    void update(float dt) override;

private:
    std::weak_ptr<ObjRenderer> m_obj_renderer;
    Vector m_last_position;
};

// While it lives the level cannot complete: the last object taken fades out
// before the level-complete screen shows.
class TakeObjRenderer : public EffectRendererSimple {
public:
    // position: the picture's top-left now; it then keeps its distance to
    // the key's place as the scene scrolls.
    TakeObjRenderer(GameDesktop* desktop, EffectStars stars, std::shared_ptr<Vivra::Image> image,
                    const Vector& position, const logic::AnimationKey& key, std::int32_t order);
    ~TakeObjRenderer() override;

    bool is_finished() const override;
    void update(float dt) override;
    // The stars, then the picture tinted (0, 0, 0, alpha).
    void draw(Vivra::Graphics* g) override;

    float alpha() const { return m_alpha; }
    const Vector& position() const { return m_position; }

private:
    std::shared_ptr<Vivra::Image> m_image;
    logic::AnimationKey m_key;
    float m_alpha = 255.0f;
    Vector m_offset;
    Vector m_position;
};

class OpenObjRenderer : public EffectRendererSimple {
public:
    using Callback = std::function<void()>;

    OpenObjRenderer(GameDesktop* desktop, EffectStars stars, const Vector& position,
                    const logic::AnimationKey& key, Callback on_finished, std::int32_t order);
    // Runs the callback, once: the desktop drops the effect after its last
    // star.
    ~OpenObjRenderer() override;

    void update(float dt) override;

    const Vector& position() const { return m_position; }

private:
    logic::AnimationKey m_key;
    Vector m_position;
    Vector m_offset;
    Callback m_on_finished;
};

// The builders; the caller adds the effect to the desktop. picture is the
// object's current picture (it may be empty: an object not drawn yet has
// none, and its effect has no stars); position its top-left in the scene.
std::shared_ptr<BasicRenderer> make_take_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                                const nelvo::math::Vector2<float>& position,
                                                const logic::AnimationKey& key);
std::shared_ptr<BasicRenderer> make_open_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                                const nelvo::math::Vector2<float>& position,
                                                const logic::AnimationKey& key, std::function<void()> on_finished);
// A tip light: stars drifting outwards from the outline of the picture the
// renderer's drawer shows, following it.
std::shared_ptr<BasicRenderer> make_tip_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                               const logic::ObjDrawingParams& params,
                                               const std::weak_ptr<ObjRenderer>& obj_renderer);

} // namespace nelvo::brannoc::gui
