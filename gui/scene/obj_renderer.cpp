/*
 * Shows level objects during play and the editor's places while a level is edited. In both
 * renderers update brings layer, order and quad in line with the current placement, pre_draw
 * paints the shadow, and draw paints the picture through the shared ObjDrawer. An object renderer
 * holds its object weakly and locks it at the start of each call, so an object that has gone makes
 * the call do nothing. Flame and tip lights are prepared in update, and draw only paints the flame
 * where update last put it. Scene positions pass through scene_point_of, which rejects bad level
 * indices before anything is drawn.
 */
#include "gui/scene/obj_renderer.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/image_contours.h"
#include "gui/scene/log_channels.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/scene/effect_renderers.h"

#include "Core/obj_images_cache.h"
#include "logic/Game.h"
#include "logic/current_presentation.h"
#include "logic/place.h"
#include "logic/obj_data.h"
#include "logic/objs_data_manager.h"
#include "nelvo/brisko/animation_spot.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::brisko::ConfigValueReadOnly;

ConfigValueReadOnly<unsigned int> g_tips_lights_num("game-tips_lights/@tips_lights_num", 3u);
// The gap is counted from the update that emitted the last tip, in game time. With a gap of 1, a
// tip emitted at 10.02 makes the next one due at 11.02.
ConfigValueReadOnly<float> g_tips_lights_dtime("game-tips_lights/@tips_lights_dtime", 1.0f);
ConfigValueReadOnly<bool> g_draw_images_contours("debug/@draw_images_contours", false);

// The scene point of a placement; false when its window or plane is not one
// of the game's (the indices come from level data).
bool scene_point_of(const logic::Game& game, const logic::AnimationKey& key, logic::Point& point)
{
    // The sign test has to come before the cast: a plane index of -1 would otherwise turn into a
    // huge unsigned number.
    if (key.window_index >= game.windows().size() || key.plane_index < 0 ||
        !game.planes().plane(static_cast<unsigned>(key.plane_index)))
        return false;
    // On failure point is left untouched, so callers must test the result before using it.
    point = scene_point(game, key);
    return true;
}

// The shadow's offset from its anchor: two place words, taken as two floats.
logic::Point shadow_offset(const logic::MaterialObj::PlaceWords& words)
{
    float xy[2];
    // The bits are copied, not converted as numbers, so the words must take up exactly the size of
    // two floats.
    static_assert(sizeof(xy) == sizeof(logic::MaterialObj::PlaceWords));
    std::memcpy(xy, words.data(), sizeof(xy));
    return logic::Point(xy[0], xy[1]);
}

} // namespace

// BasicObjRenderer ----------------------------------------------------------------

BasicObjRenderer::BasicObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::MaterialObj> obj)
    : BasicRenderer(desktop, 0), m_obj(std::move(obj))
{
    // Gives the renderer its place in the drawing order before its first update.
    if (const auto shown = m_obj.lock())
        take_layer_and_order(*shown);
}

void BasicObjRenderer::take_layer_and_order(const logic::MaterialObj& obj)
{
    set_layer(obj.placement().plane_index);
    set_order(obj.placement().level);
}

void BasicObjRenderer::update(float)
{
    if (const auto shown = m_obj.lock())
        take_layer_and_order(*shown);
}

// ObjRenderer ------------------------------------------------------------------------

ObjRenderer::ObjRenderer(GameDesktop* desktop, std::weak_ptr<logic::MaterialObj> obj)
    : BasicObjRenderer(desktop, std::move(obj)), m_drawer(std::make_shared<ObjDrawer>(desktop))
{
}

ObjRenderer::~ObjRenderer() = default;

std::shared_ptr<logic::Shape> ObjRenderer::shape() const { return std::make_shared<ObjShape>(m_drawer); }

void ObjRenderer::update(float dt)
{
    nelvo::ProfileScope scope("ObjRenderer::update", false, false);
    // The lock is held to the end of the update, which keeps the placement referenced below alive.
    const std::shared_ptr<logic::MaterialObj> obj = material_obj().lock();
    if (!obj)
        return;
    take_layer_and_order(*obj);
    const std::string name = obj->current_presentation();
    // A reference to the live placement, not a copy: when fit_quad resizes the quad, the flame,
    // the tips and the copy kept in m_key_copy all see the fitted size.
    const logic::AnimationKey& key = obj->placement();

    // Only a dynamic object's quad is derived from its picture; other kinds keep the quad of their
    // placement. This must run before remake_fire, which reads the quad's scale.
    if (key != m_key_copy) {
        const logic::ObjData* data = obj->obj_data();
        if (data && data->kind == logic::ObjData::kind_dynamic)
            fit_quad(*obj, name);
    }
    // The flame depends on both the presentation and the placement, so a change of either one
    // rebuilds it, and its animation starts anew.
    if (name != m_last_name || key != m_key_copy) {
        m_last_name = name;
        m_key_copy = key;
        remake_fire(*obj, name);
    }
    // While the object is unlit the flame is kept but neither moved nor advanced, so it goes on
    // from the same moment when lit again.
    if (m_fire_spot && obj->lit())
        place_fire(*obj, dt);

    const float now = desktop()->game_time();
    // At most one tip is emitted per update, so a long frame does not release several at once.
    // While the drawer has no image no tip is spent; it stays owed.
    if (m_tips_left > 0 && now >= m_next_tip_time && m_drawer->image()) {
        --m_tips_left;
        m_next_tip_time = now + g_tips_lights_dtime.value();
        // An empty effect is not added, but its tip has already been counted.
        if (std::shared_ptr<BasicRenderer> effect = make_tip(m_drawer->image(), key.object_quad))
            desktop()->add_renderer(std::move(effect));
    }
}

// Writes into the object's own placement. A failed fit is tried again at the next change of
// placement, while m_warned lets each picture name be reported only once per renderer.
void ObjRenderer::fit_quad(logic::MaterialObj& obj, const std::string& name)
{
    const logic::ObjsDataManager descriptions(desktop()->game().objs_data());
    const std::shared_ptr<logic::PresentationData> pd = descriptions.presentation_data(name);
    if (!pd)
        return;
    const std::shared_ptr<Vivra::Image> picture = desktop()->images().obj_image(name);
    // Without its picture the state keeps its quad: there is no size to
    // divide the junction point by.
    if (!fit_quad_to_picture(obj.placement().object_quad, picture.get(), pd->junction_point) &&
        m_warned.insert(name).second)
        obj_renderer_log_warning << "Object '" << obj.name() << "': the picture '" << name
                                 << "' of its state is missing or cannot be read; its quad keeps its size"
                                 << std::endl;
}

// The flame members are filled together at the very end. A set m_fire_spot therefore guarantees
// the fire presentation, its image and a light source, which place_fire uses without checking.
// Every early return leaves the object without a flame.
void ObjRenderer::remake_fire(const logic::MaterialObj& obj, const std::string& name)
{
    // The spot goes before the image because it holds only a bare pointer to it.
    m_fire_spot.reset();
    m_fire_image.reset();
    m_fire_presentation.reset();
    const logic::ObjsDataManager descriptions(desktop()->game().objs_data());
    m_light_presentation = descriptions.presentation_data(name);
    if (!m_light_presentation || !m_light_presentation->light_source)
        return;
    const std::string& fire = m_light_presentation->light_source->fire_presentation;
    std::shared_ptr<logic::PresentationData> fire_pd = descriptions.presentation_data(fire);
    std::shared_ptr<Vivra::Image> image = fire_pd ? desktop()->images().obj_image(fire) : nullptr;
    if (!image)
        return;
    // The row count is limited while still unsigned: 3000000000 becomes 2147483647, where a plain
    // cast would give a negative number.
    image->SetCelLayout(static_cast<std::int32_t>(std::min<std::uint32_t>(fire_pd->num_rows, INT32_MAX)), 1);
    auto spot = std::make_shared<nelvo::brisko::AnimationSpot>();
    spot->set_image(image.get());
    spot->set_duration(fire_pd->play_time);
    if (fire_pd->additive)
        spot->set_additive();
    spot->set_scale(obj.placement().object_quad.scale());
    spot->set_looped(true);
    spot->play();
    m_fire_spot = std::move(spot);
    m_fire_image = std::move(image);
    m_fire_presentation = std::move(fire_pd);
}

void ObjRenderer::place_fire(const logic::MaterialObj& obj, float dt)
{
    const auto cell = m_fire_spot->cell_size();
    // The share of the cell by which scaling about its centre moves the top left corner inward. At
    // scale 0.5 it is 0.25, at scale 1 it is 0, and above 1 it is negative.
    const float k = (1 - m_fire_spot->scale()) / 2;
    const std::shared_ptr<logic::Shape>& shape = obj.shape();
    const logic::Point q =
        shape ? shape->image_to_scene(m_light_presentation->light_source->fire_point) : logic::Point();
    // Puts the flame's scaled junction point on q. With q (200, 100), junction (20, 40), scale 0.5
    // and a cell of 100 by 80, the position is 200 - 10 - 25 = 165 and 100 - 20 - 20 = 60. The
    // shrunken cell then starts at (190, 80), and its junction lies at (200, 100).
    const logic::Point at = q - m_fire_presentation->junction_point * obj.placement().object_quad.scale() -
                            logic::Point(static_cast<float>(cell.width) * k, static_cast<float>(cell.height) * k);
    m_fire_spot->set_position_f(at.x, at.y);
    m_fire_spot->update(dt);
}

std::shared_ptr<BasicRenderer> ObjRenderer::make_tip(const std::shared_ptr<Vivra::MemoryImage>& picture,
                                                     const logic::ObjDrawingParams& params)
{
    // The desktop is asked for this very renderer, so the static downcast fits its real type.
    return make_tip_effect(desktop(), picture, params,
                           std::static_pointer_cast<ObjRenderer>(desktop()->shared_renderer(this)));
}

void ObjRenderer::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("ObjRenderer::draw", false, false);
    const std::shared_ptr<logic::MaterialObj> obj = material_obj().lock();
    if (!obj)
        return;
    const std::string name = obj->current_presentation();
    const logic::AnimationKey& key = obj->placement();
    const logic::Game& game = desktop()->game();
    logic::Point pos;
    // The scene point is computed last, so pos is set whenever drawing goes on.
    if (!key.visible || name.empty() || !scene_point_of(game, key, pos))
        return;
    // An empty or expired selection locks to null and cannot match, since obj is known to be set
    // here.
    const bool highlight = game.level_marking().play_params().play_mode() == logic::PlayMode::search_pairs &&
                           game.pairs_procedure().selected().lock() == obj;
    {
        nelvo::ProfileScope drawing("m_drawer.draw()", false, false);
        m_drawer->draw(g, name, pos, key.object_quad, highlight);
    }
    // Painted after the object, so the flame lies over its picture.
    if (m_fire_spot && obj->lit())
        m_fire_spot->paint(g);
    if (g_draw_images_contours.value()) {
        g->SetColor(Vivra::Color(255, 255, 255));
        const ImageContours contours(m_drawer->image().get(), key.object_quad);
        for (const ImageContours::Contour& contour : contours.contours())
            for (const ImageContours::Pixel& p : contour)
                g->DrawLine(p.x, p.y, p.x, p.y);
    }
}

void ObjRenderer::pre_draw(Vivra::Graphics* g)
{
    const std::shared_ptr<logic::MaterialObj> obj = material_obj().lock();
    if (!obj)
        return;
    const logic::AnimationKey& key = obj->placement();
    const logic::Game& game = desktop()->game();
    const logic::ObjsDataManager descriptions(game.objs_data());
    logic::Point pos;
    // shadow_exist guards the shadow data dereferenced below. An object without a presentation
    // casts no shadow either.
    if (!key.visible || obj->current_presentation().empty() || !descriptions.shadow_exist(obj->shadow()) ||
        !scene_point_of(game, key, pos))
        return;
    const std::shared_ptr<logic::ShadowData> sd = descriptions.shadow_data(obj->shadow());
    // Puts the shadow's junction point on the object's point, then shifts it by the place's
    // offset: point (300, 200), junction (10, 5) and offset (2, 3) give (292, 198).
    m_drawer->draw_shadow(g, obj->shadow(), pos - sd->junction_point + shadow_offset(obj->place_words()), key.shadow_quad);
}

void ObjRenderer::start_tip_lights()
{
    const std::shared_ptr<logic::MaterialObj> obj = material_obj().lock();
    if (!obj)
        return;
    if (obj->placement().visible) {
        // The count is set, not added to: a second call while two tips are still owed starts again
        // from the full number.
        m_tips_left = g_tips_lights_num.value();
        m_next_tip_time = desktop()->game_time();
        return;
    }
    // A hidden object's own count stays as it was; without a living parent nothing is shown.
    if (const std::shared_ptr<logic::MaterialObj> parent = obj->parent().lock())
        desktop()->show_tip({parent.get()});
}

void ObjRenderer::create_image_cache()
{
    if (is_finished())
        nelvo::report_expectation("ObjRenderer::create_image_cache() expired()");
    const std::shared_ptr<logic::MaterialObj> obj = material_obj().lock();
    if (!obj) {
        nelvo::report_expectation("ObjRenderer::create_image_cache() m_obj.expired()");
        return;
    }
    const logic::ObjData* data = obj->obj_data();
    // Without a description there are no names, and the loops below do nothing.
    const std::vector<std::string> names = data ? data->presentations() : std::vector<std::string>();
    const std::vector<logic::AnimationKey> keys = obj->all_placements();
    // A dynamic object's quad is fitted to its state's picture at its first
    // update: its caches are built for the fitted quad, so that the first
    // frame finds them ready.
    const bool dynamic = data && data->kind == logic::ObjData::kind_dynamic;
    // Every name is paired with every visible placement: 4 presentations and 3 visible placements
    // make 12 requests. Hidden placements are skipped because draw returns before it reaches the
    // drawer for them.
    for (const std::string& name : names)
        for (const logic::AnimationKey& key : keys)
            if (key.visible) {
                if (dynamic)
                    m_drawer->fitted_presentation_cache(name, key.object_quad);
                else
                    m_drawer->presentation_cache(name, key.object_quad);
            }
}

// PlaceRenderer ------------------------------------------------------------------------

PlaceRenderer::PlaceRenderer(GameDesktop* desktop, logic::Place* place)
    : BasicRenderer(desktop, 0), m_place(place), m_drawer(std::make_shared<ObjDrawer>(desktop))
{
    // Only the order is taken here; the layer follows at the first update.
    if (const logic::AnimationKey* key = current_key(nullptr))
        set_order(key->level);
}

bool PlaceRenderer::is_finished() const { return !m_place || !desktop()->game().editing(); }

std::shared_ptr<logic::Shape> PlaceRenderer::shape() const { return std::make_shared<ObjShape>(m_drawer); }

std::string PlaceRenderer::presentation() const
{
    std::string name;
    current_key(&name);
    return name;
}

// The result points into the place's own placements, so update can write the fitted quad through
// it. It must not be kept across a change to that list. Callers that need no name pass null and
// skip the lookup.
logic::AnimationKey* PlaceRenderer::current_key(std::string* presentation) const
{
    if (!m_place || m_place->placements.empty())
        return nullptr;
    const logic::Game& game = desktop()->game();
    logic::AnimationKey& key = m_place->current_placement(game);
    if (presentation) {
        // Cleared first, so a missing description gives an empty name along with a valid key;
        // callers have to test both.
        presentation->clear();
        if (!game.objs_data())
            return &key;
        const logic::ObjsDataManager descriptions(game.objs_data());
        if (const auto description = descriptions.obj_data(m_place->obj_name)) {
            if (description->kind != logic::ObjData::kind_dynamic) {
                *presentation = logic::current_presentation(*description);
            } else {
                // A dynamic description has no current presentation of its
                // own: the place's state picks one of its states'.
                const std::vector<std::string> names = description->presentations();
                // The distance from the first placement is the index of the current state.
                const auto state = static_cast<std::size_t>(&key - m_place->placements.data());
                // A state beyond the list falls back to the first name: with 2 names, state 1
                // takes names[1] and state 2 takes names[0].
                if (!names.empty())
                    *presentation = names[state < names.size() ? state : 0];
            }
        }
    }
    return &key;
}

void PlaceRenderer::update(float)
{
    std::string name;
    logic::AnimationKey* key = current_key(&name);
    if (!key)
        return;
    set_layer(key->plane_index);
    set_order(key->level);
    // A non-empty name also implies that the game has its object data, since current_key leaves
    // the name empty without it.
    if (name.empty())
        return;
    const logic::ObjsDataManager descriptions(desktop()->game().objs_data());
    // Fitted at every update, with no check for a change, so a new picture or state shows at once.
    // A failed fit is passed over without a warning.
    if (const std::shared_ptr<logic::PresentationData> pd = descriptions.presentation_data(name))
        fit_quad_to_picture(key->object_quad, desktop()->images().obj_image(name).get(), pd->junction_point);
}

void PlaceRenderer::draw(Vivra::Graphics* g)
{
    std::string name;
    const logic::AnimationKey* key = current_key(&name);
    logic::Point pos;
    // Unlike an object's, a place's visible flag is not consulted, so hidden states are drawn in
    // the editor too.
    if (!key || name.empty() || !scene_point_of(desktop()->game(), *key, pos))
        return;
    m_drawer->draw(g, name, pos, key->object_quad, false);
}

void PlaceRenderer::pre_draw(Vivra::Graphics* g)
{
    const logic::AnimationKey* key = current_key(nullptr);
    const logic::Game& game = desktop()->game();
    if (!key || !game.objs_data())
        return;
    const logic::ObjsDataManager descriptions(game.objs_data());
    logic::Point pos;
    // m_place is set here, because current_key gives a key only for an existing place.
    if (!descriptions.shadow_exist(m_place->shadow) || !scene_point_of(game, *key, pos))
        return;
    const std::shared_ptr<logic::ShadowData> sd = descriptions.shadow_data(m_place->shadow);
    m_drawer->draw_shadow(g, m_place->shadow, pos - sd->junction_point + shadow_offset(m_place->place_words),
                         key->shadow_quad);
}

} // namespace nelvo::brannoc::gui
