#pragma once
// The renderers of level objects. Every material object of the running level
// is shown by one ObjRenderer in the desktop's list: it follows the object
// each frame (layer, order, presentation, drawing parameters), draws the
// object's shadow beneath its whole run and the object itself, plays the
// flame of a lit light source, emits the tip lights that point the player to
// a hinted object, and lends its drawer to the game model as the object's
// shape. While the level editor works on a level, a PlaceRenderer shows each
// place of the editor's document in its current state.
//
//     desktop->add_obj_renderer(obj);          // the desktop, for each new object
//     obj->attached();                         // the object takes its shape
//     renderer->create_image_cache();          // the loading worker, ahead of play
#include "gui/scene/basic_renderer.h"
#include "gui/scene/obj_drawer.h"
#include "logic/material_obj.h"
#include "logic/obj_drawing_params.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace Vivra {
class Image;
class MemoryImage;
} // namespace Vivra

namespace nelvo::brisko {
class AnimationSpot;
}

namespace nelvo::brannoc::logic {
class Place;
class PresentationData;
} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc::gui {

// What every object renderer shares: the object shown. It is finished once
// the object is gone.
class BasicObjRenderer : public BasicRenderer {
public:
    // Order 0, then the layer and order of the object's placement.
    BasicObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::MaterialObj> obj);

    bool is_finished() const override { return m_obj.expired(); }
    // Layer = the placement's plane, order = its order value.
    void update(float dt) override;
    std::weak_ptr<logic::Obj> obj() const override { return m_obj; }
    bool visible_when_paused() const override { return true; }

    const std::weak_ptr<logic::MaterialObj>& material_obj() const { return m_obj; }

protected:
    void take_layer_and_order(const logic::MaterialObj& obj);

private:
    std::weak_ptr<logic::MaterialObj> m_obj;
};

class ObjRenderer : public BasicObjRenderer {
public:
    ObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::MaterialObj> obj);
    ~ObjRenderer() override;

    void update(float dt) override;
    // The object; with the pairs search's first object, its contour too.
    void draw(Vivra::Graphics* g) override;
    // The object's shadow.
    void pre_draw(Vivra::Graphics* g) override;

    // A new shape over this renderer's drawer. It answers nothing once the
    // renderer is gone.
    std::shared_ptr<logic::Shape> shape() const;
    // Builds the drawer's caches for every presentation and visible
    // placement of the object. The level-loading worker calls it, for every
    // object renderer, before play starts.
    virtual void create_image_cache();
    // Owes the tip lights: "game-tips_lights/@tips_lights_num" of them, the
    // first at the next update. An object that is not shown passes the tip
    // to its container instead.
    void start_tip_lights();

    ObjDrawer& drawer() { return *m_drawer; }
    const ObjDrawer& drawer() const { return *m_drawer; }
    // Tests.
    std::uint32_t tips_left() const { return m_tips_left; }
    const nelvo::brisko::AnimationSpot* fire_spot() const { return m_fire_spot.get(); }

protected:
    // One tip light's effect (make_tip_effect), added to the desktop unless
    // empty.
    virtual std::shared_ptr<BasicRenderer> make_tip(const std::shared_ptr<Vivra::MemoryImage>& picture,
                                                    const logic::ObjDrawingParams& params);

private:
    // The placement's quad takes the size of the picture of name, anchored
    // at its junction point.
    void fit_quad(logic::MaterialObj& obj, const std::string& name);
    void remake_fire(const logic::MaterialObj& obj, const std::string& name);
    void place_fire(const logic::MaterialObj& obj, float dt);

    // Shared so that shapes the game model keeps can tell it is gone.
    std::shared_ptr<ObjDrawer> m_drawer;
    std::string m_last_name;
    logic::AnimationKey m_key_copy;
    std::shared_ptr<nelvo::brisko::AnimationSpot> m_fire_spot;
    std::shared_ptr<Vivra::Image> m_fire_image;  // the spot does not own it
    std::shared_ptr<logic::PresentationData> m_light_presentation;
    std::shared_ptr<logic::PresentationData> m_fire_presentation;
    std::uint32_t m_tips_left = 0;
    float m_next_tip_time = std::numeric_limits<float>::infinity();
    std::set<std::string> m_warned;  // pictures already named as missing
};

// One place of the level editor's document, drawn with its shadow in its
// current state while the editor works; finished as soon as editing stops
// or the editor detaches it. The editor detaches it before the place goes.
class PlaceRenderer : public BasicRenderer {
public:
    PlaceRenderer(GameDesktop* desktop, logic::Place* place);

    bool is_finished() const override;
    void draw(Vivra::Graphics* g) override;
    // The place's shadow.
    void pre_draw(Vivra::Graphics* g) override;
    // Layer and order of the current state; its quad fitted to its picture.
    void update(float dt) override;
    bool visible_when_paused() const override { return true; }

    // Forgets the place: the renderer is finished.
    void detach() { m_place = nullptr; }
    logic::Place* place() const { return m_place; }
    ObjDrawer& drawer() { return *m_drawer; }
    // A new shape over this renderer's drawer, as the object renderer's.
    std::shared_ptr<logic::Shape> shape() const;
    // The presentation the place's current state shows; empty without one.
    std::string presentation() const;

private:
    // The place's current state and the presentation it shows; null without
    // a place or a state.
    logic::AnimationKey* current_key(std::string* presentation) const;

    logic::Place* m_place;
    // Shared so that a shape handed out can tell the renderer is gone.
    std::shared_ptr<ObjDrawer> m_drawer;
};

} // namespace nelvo::brannoc::gui
