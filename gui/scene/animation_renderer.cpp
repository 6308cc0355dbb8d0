/*
 * Plays a picture's cells once through an animation spot. The constructor looks up presentation
 * and image by the same name, sets up the spot and starts it. From then on update() advances the
 * spot and places it afresh, draw() only paints it, and the renderer is finished once the spot
 * stops playing.
 */
#include "gui/scene/animation_renderer.h"

#include "Core/obj_images_cache.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/scene_view_helpers.h"
#include "logic/Game.h"
#include "logic/objs_data_manager.h"
#include "logic/presentation_data.h"

#include "engine/images/Image.h"

namespace nelvo::brannoc::gui {

AnimationRenderer::AnimationRenderer(GameDesktop* desktop, const char* presentation_name,
                                     const logic::AnimationKey& key, float play_time)
    : BasicRenderer(desktop, 0), m_key(key)
{
    set_layer(m_key.plane_index);
    set_order(m_key.level);
    const std::string name = presentation_name ? presentation_name : "";
    m_presentation = logic::ObjsDataManager(desktop->game().objs_data()).presentation_data(name);
    m_image = desktop->images().obj_image(name);
    // The rows come from the presentation; the image keeps its own column count.
    if (m_image && m_presentation)
        m_image->SetCelLayout(static_cast<std::int32_t>(m_presentation->num_rows), m_image->NumCols());
    m_spot.set_image(m_image.get());
    m_spot.set_looped(false);
    m_spot.set_duration(play_time);
    m_spot.play();
}

bool AnimationRenderer::is_finished() const { return !m_spot.is_playing(); }

void AnimationRenderer::update(float dt)
{
    m_spot.update(dt);
    logic::Point at = scene_point(desktop()->game(), m_key);
    // Puts the junction point on the scene point: 100 with a junction at 30 places the spot at 70.
    if (m_presentation)
        at -= m_presentation->junction_point;
    m_spot.set_position({static_cast<int>(at.x), static_cast<int>(at.y)});
}

void AnimationRenderer::draw(Vivra::Graphics* g) { m_spot.paint(g); }

} // namespace nelvo::brannoc::gui
