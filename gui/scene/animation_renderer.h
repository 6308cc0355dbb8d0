#pragma once
// Plays an object's animation once at the object's place: the picture of
// the animation's presentation, cell by cell over the play time, with the
// presentation's junction point on the place's scene point.
#include "gui/scene/basic_renderer.h"
#include "logic/obj_drawing_params.h"
#include "nelvo/brisko/animation_spot.h"

#include <memory>

namespace nelvo::brannoc::logic {
class PresentationData;
}

namespace nelvo::brannoc::gui {

class AnimationRenderer : public BasicRenderer {
public:
    // Layer and order from the key's plane and order value; the picture and
    // the presentation from the desktop's image cache and the game's objects
    // data. Starts at once.
    AnimationRenderer(GameDesktop* desktop, const char* presentation_name, const logic::AnimationKey& key,
                      float play_time);

    bool is_finished() const override;
    void draw(Vivra::Graphics* g) override;
    void update(float dt) override;
    bool visible_when_paused() const override { return true; }

private:
    nelvo::brisko::AnimationSpot m_spot;
    logic::AnimationKey m_key;
    std::shared_ptr<logic::PresentationData> m_presentation;
    std::shared_ptr<Vivra::Image> m_image;
};

} // namespace nelvo::brannoc::gui
