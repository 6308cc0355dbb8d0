/*
 * Builds and runs the star effects for taking, opening and tipping an object. Three builders at
 * the end place stars along a picture's outlines, and for opening also inside it, and hand them
 * with their start times to a renderer. The shared base keeps that list on its own clock, updates
 * and draws the stars that have started and drops finished ones. The derived renderers remember
 * the last anchor position and, after each update, shift all remaining stars by the anchor's
 * movement, so a running effect follows its object. Taking also fades the picture, and opening
 * reports its end through a callback.
 */
#include "gui/scene/effect_renderers.h"

#include "gui/scene/game_desktop.h"
#include "gui/scene/image_contours.h"
#include "gui/scene/obj_drawer.h"
#include "gui/scene/obj_renderer.h"
#include "gui/scene/scene_view_helpers.h"
#include "gui/scene/spot_renderer.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::brisko::ConfigValueReadOnly;
using Vector = nelvo::math::Vector2<float>;

ConfigValueReadOnly<float> g_take_stars_interval("effect_take_obj/@stars_interval", 1.0f);
ConfigValueReadOnly<float> g_take_star_life_time("effect_take_obj/@star_life_time", 1.0f);
ConfigValueReadOnly<unsigned int> g_take_stars_num_max("effect_take_obj/@stars_num_max", 200u);
// Subtracted from the picture's alpha per unit of time. It is read on each update, while the three
// values above are read once, when the effect is built.
ConfigValueReadOnly<float> g_take_alpha_speed("effect_take_obj/@alpha_speed", 255.0f);

ConfigValueReadOnly<float> g_tip_stars_interval("effect_tip/@stars_interval", 1.0f);
ConfigValueReadOnly<float> g_tip_star_life_time("effect_tip/@star_life_time", 1.0f);
ConfigValueReadOnly<unsigned int> g_tip_stars_num_max("effect_tip/@stars_num_max", 200u);

ConfigValueReadOnly<float> g_open_stars_interval("effect_open_obj/@stars_interval", 1.0f);
ConfigValueReadOnly<float> g_open_star_life_time("effect_open_obj/@star_life_time", 1.0f);
// Dispersions are fractions around 1: 0.1 turns into a random factor between 0.9 and 1.1.
ConfigValueReadOnly<float> g_open_star_life_time_dispersion("effect_open_obj/@star_life_time_dispersion", 0.1f);
ConfigValueReadOnly<float> g_open_star_scale_dispersion("effect_open_obj/@star_scale_dispersion", 0.1f);
ConfigValueReadOnly<unsigned int> g_open_stars_num_max("effect_open_obj/@stars_num_max", 200u);
ConfigValueReadOnly<float> g_open_star_speed("effect_open_obj/@star_speed", 50.0f);
ConfigValueReadOnly<float> g_open_speed_dispersion("effect_open_obj/@speed_dispersion", 0.4f);
ConfigValueReadOnly<float> g_open_friction("effect_open_obj/@friction", 0.0f);
ConfigValueReadOnly<float> g_open_gravitation("effect_open_obj/@gravitation", 0.0f);
// Stars per pixel of picture area, so the number of inner stars grows with the picture and is not
// limited by the maximum for the outline stars.
ConfigValueReadOnly<float> g_open_stars_inside_rate("effect_open_obj/@stars_inside_rate", 0.01f);
ConfigValueReadOnly<float> g_open_stars_inside_time_creation("effect_open_obj/@stars_inside_time_creation", 0.0f);
ConfigValueReadOnly<float> g_open_star_inside_life_time("effect_open_obj/@star_inside_life_time", 1.0f);
ConfigValueReadOnly<float> g_open_star_inside_life_time_dispersion(
    "effect_open_obj/@star_inside_life_time_dispersion", 0.1f);
ConfigValueReadOnly<float> g_open_star_inside_scale_dispersion("effect_open_obj/@star_inside_scale_dispersion",
                                                               0.1f);
// The delay until the star at the middle of an outline starts. At 0 all the outline stars burst
// together.
ConfigValueReadOnly<float> g_open_stars_contour_time_creation("effect_open_obj/@stars_contour_time_creation",
                                                              0.0f);

constexpr float pi = 3.14159265358979f;

// A draw of the C library generator as a fraction 0 .. 1.
float random_unit() { return static_cast<float>(nelvo::rand()) * 3.0518509e-05f; }

// lo + r × (hi − lo) ÷ 32767 with lo, hi = 1 ∓ dispersion.
float dispersed(float dispersion)
{
    // A dispersion of 0.1 gives lo = 0.9 and hi = 1.1; a draw of one half lands on about 1.0. A
    // dispersion of 0 always returns 1.
    const float lo = 1.0f - dispersion;
    const float hi = 1.0f + dispersion;
    return lo + random_unit() * (hi - lo);
}

// The star picture of the main skin's resources.
Vivra::Image* star_image(const char* id)
{
    // Without a main skin the result is null, and the builders pass it on to their stars
    // unchecked.
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin ? skin->image(id) : nullptr;
}

Vivra::MemoryImage* memory_image(const std::shared_ptr<Vivra::Image>& picture)
{
    // Null both for an empty pointer and for a picture of another image class. The result does not
    // own the picture, so the caller's shared pointer has to outlive its use.
    return dynamic_cast<Vivra::MemoryImage*>(picture.get());
}

// A star that keeps its picture's animation running over its whole life.
std::shared_ptr<SpotRenderer> make_star(GameDesktop* desktop, Vivra::Image* image, const Vector& at, float angle,
                                        const Vector& velocity, const Vector& acceleration, float life)
{
    return std::make_shared<SpotRenderer>(desktop, image, at, angle, velocity, acceleration, 0.0f, life, life,
                                          true, effect_order, false, true);
}

// Calls place(length, distance, point) for the points along every outline of
// positive length, step pixels apart, the step at least interval and large
// enough that about num_max points are placed in all.
template <class Place>
void along_outlines(const ImageContours& outlines, float interval, unsigned int num_max, Place place)
{
    float total = 0.0f;
    for (std::size_t i = 0; i < outlines.size(); ++i)
        total += outlines.length(i);
    // Outlines of 1000 pixels in all with num_max 200 and interval 1 give a step of 5. With
    // num_max 0 the step becomes infinite, the first distance is then not a number, and the loop
    // below places nothing.
    const float step = std::max(interval, total / static_cast<float>(num_max));
    // A step of 0 would keep d at 0 and never end the inner loop. The negated test also turns away
    // a step that is not a number.
    if (!(step > 0.0f))
        return;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const float length = outlines.length(i);
        if (!(length > 0.0f))
            continue;
        // Every outline starts anew at distance 0, so short ones get a point too and the total can
        // pass num_max: lengths 7 and 3 with num_max 2 give a step of 5 and three points, at 0 and
        // 5 on the first and at 0 on the second.
        for (std::size_t k = 0;; ++k) {
            // Multiplied from k instead of summed up, so rounding errors do not build up along a
            // long outline.
            const float d = static_cast<float>(k) * step;
            if (!(d < length))
                break;
            place(length, d, outlines.point_at(i, d));
        }
    }
}

} // namespace

// The timed list ---------------------------------------------------------------

EffectRendererSimple::EffectRendererSimple(GameDesktop* desktop, EffectStars stars, std::int32_t order)
    : EffectRenderer(desktop, order), m_stars(std::move(stars))
{
}

void EffectRendererSimple::update(float dt)
{
    // The clock moves first, so a star whose start falls within this step already gets the whole
    // dt, not just the part after its start.
    m_time += dt;
    for (auto it = m_stars.begin(); it != m_stars.end();) {
        if (it->start <= m_time) {
            it->star->update(dt);
            if (it->star->is_finished()) {
                // erase returns the next entry, hence the continue past the increment. Stars that
                // have not started are never tested for being finished and stay in the list.
                it = m_stars.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void EffectRendererSimple::draw(Vivra::Graphics* g)
{
    for (const EffectStar& entry : m_stars)
        if (entry.start <= m_time)
            entry.star->draw(g);
}

void EffectRendererSimple::move_stars(const Vector& delta)
{
    // Stars still waiting for their start are moved as well; otherwise they would appear where the
    // object used to be. Entries that are not a SpotRenderer stay in place.
    for (const EffectStar& entry : m_stars)
        if (auto* star = dynamic_cast<SpotRenderer*>(entry.star.get()))
            star->move_by(delta);
}

// Following a tip ------------------------------------------------------------------

EffectTipRenderer::EffectTipRenderer(GameDesktop* desktop, EffectStars stars, std::weak_ptr<ObjRenderer> obj_renderer,
                                     std::int32_t order)
    : EffectRendererSimple(desktop, std::move(stars), order), m_obj_renderer(std::move(obj_renderer))
{
    // The builder placed the stars relative to this same position, so the first update shifts them
    // only by what the object has moved since.
    if (const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock())
        m_last_position = renderer->drawer().position();
}

bool EffectTipRenderer::is_finished() const
{
    // The effect holds the object's renderer weakly: it does not keep it alive, and it ends at
    // once when the renderer is gone, even with stars left.
    return m_obj_renderer.expired() || EffectRendererSimple::is_finished();
}

void EffectTipRenderer::update(float dt)
{
    EffectRendererSimple::update(dt);
    if (const std::shared_ptr<ObjRenderer> renderer = m_obj_renderer.lock()) {
        const Vector at = renderer->drawer().position();
        // Only the difference is applied, which leaves each star's own flight intact: an object
        // going from x = 10 to x = 13 moves its stars by 3. The last position must be stored
        // afterwards, or the same shift would be added again on the next update.
        move_stars(at - m_last_position);
        m_last_position = at;
    }
}

// Taking -------------------------------------------------------------------------

TakeObjRenderer::TakeObjRenderer(GameDesktop* desktop, EffectStars stars, std::shared_ptr<Vivra::Image> image,
                                 const Vector& position, const logic::AnimationKey& key, std::int32_t order)
    : EffectRendererSimple(desktop, std::move(stars), order),
      m_image(std::move(image)),
      m_key(key),
      m_offset(position - scene_point(desktop->game(), key)),
      m_position(position)
{
    // Completion is held back for the lifetime of this object, not just until the fade ends; the
    // destructor allows it again.
    desktop->set_complete_allowed(false);
}

TakeObjRenderer::~TakeObjRenderer() { desktop()->set_complete_allowed(true); }

// Both the fade and the stars have to be over, so whichever takes longer decides.
bool TakeObjRenderer::is_finished() const { return m_alpha <= 0.0f && EffectRendererSimple::is_finished(); }

void TakeObjRenderer::update(float dt)
{
    EffectRendererSimple::update(dt);
    m_alpha -= g_take_alpha_speed.value() * dt;
    // The offset from the key's scene point was fixed at construction; adding it to the current
    // scene point gives the place the picture would have now.
    const Vector at = scene_point(desktop()->game(), m_key) + m_offset;
    move_stars(at - m_position);
    m_position = at;
}

void TakeObjRenderer::draw(Vivra::Graphics* g)
{
    // The stars come first, so the fading picture is drawn over them. Without a picture or a
    // destination image, only this part runs.
    EffectRendererSimple::draw(g);
    if (!m_image || !g->destImage)
        return;
    const Vector at = scene_point(desktop()->game(), m_key) + m_offset;
    Vivra::Image* target = g->destImage;
    target->BlitAt(m_image.get(), at.x, at.y, Vivra::IntRect(0, 0, m_image->Width(), m_image->Height()),
                   Vivra::IntRect(0, 0, target->Width(), target->Height()),
                   Vivra::Color(0, 0, 0, static_cast<std::int32_t>(m_alpha)), Vivra::DRAWMODE_NORMAL);
}

// Opening -----------------------------------------------------------------------

OpenObjRenderer::OpenObjRenderer(GameDesktop* desktop, EffectStars stars, const Vector& position,
                                 const logic::AnimationKey& key, Callback on_finished, std::int32_t order)
    : EffectRendererSimple(desktop, std::move(stars), order),
      m_key(key),
      m_position(position),
      m_offset(position - scene_point(desktop->game(), key)),
      m_on_finished(std::move(on_finished))
{
}

OpenObjRenderer::~OpenObjRenderer()
{
    // Called on destruction, so it also runs when the effect is dropped before its stars are
    // finished. The callback must not throw, as it runs inside a destructor.
    if (m_on_finished)
        m_on_finished();
}

void OpenObjRenderer::update(float dt)
{
    EffectRendererSimple::update(dt);
    const Vector at = scene_point(desktop()->game(), m_key) + m_offset;
    // The stars were built around m_position, so they are moved by the change since the last
    // update and not set to a place.
    move_stars(at - m_position);
    m_position = at;
}

// The builders -------------------------------------------------------------------

std::shared_ptr<BasicRenderer> make_take_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                                const Vector& position, const logic::AnimationKey& key)
{
    Vivra::Image* image = star_image("effect_take_obj");
    const float life = g_take_star_life_time.value();
    EffectStars stars;
    along_outlines(ImageContours(memory_image(picture), key.object_quad), g_take_stars_interval.value(),
                   g_take_stars_num_max.value(), [&](float, float, const Vector& p) {
                       // The outline point is relative to the picture, hence the added position.
                       // These stars start at once and have no velocity of their own; they move
                       // only when the scene point does.
                       stars.push_back({0.0f, make_star(desktop, image, position + p, 0.0f, {}, {}, life)});
                   });
    return std::make_shared<TakeObjRenderer>(desktop, std::move(stars), picture, position, key, effect_order);
}

std::shared_ptr<BasicRenderer> make_open_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                                const Vector& position, const logic::AnimationKey& key,
                                                std::function<void()> on_finished)
{
    Vivra::MemoryImage* source = memory_image(picture);
    EffectStars stars;

    // Bursting from the outline, from both ends of each outline towards its
    // middle over the creation time.
    Vivra::Image* moving = star_image("effect_open_obj__star_moving");
    const float creation = g_open_stars_contour_time_creation.value();
    const float speed = g_open_star_speed.value();
    const float speed_dispersion = g_open_speed_dispersion.value();
    along_outlines(
        ImageContours(source, key.object_quad), g_open_stars_interval.value(), g_open_stars_num_max.value(),
        [&](float length, float d, const Vector& p) {
            const float nearer_end = std::min(d, length - d);
            // For a length of 100 and a creation time of 0.5, the star at distance 0 starts at
            // 0.01, the one at 25 at 0.26 and the one at 50 at 0.51. The division is sound because
            // along_outlines skips outlines without a positive length.
            const float start = creation * nearer_end / (length / 2.0f) + 0.01f;
            const float angle = random_unit() * 2.0f * pi;
            // The heading lies in the half circle from 0 to minus pi, where y is negative, while
            // positive gravitation pulls towards positive y. The angle above is a separate draw,
            // so a star's rotation says nothing about its flight.
            const float direction = -random_unit() * pi;
            // A speed of 50 with a dispersion of 0.4 gives star speeds from 30 to 70.
            const float lo = (1.0f - speed_dispersion) * speed;
            const float hi = (1.0f + speed_dispersion) * speed;
            const float star_speed = lo + random_unit() * (hi - lo);
            const float life = dispersed(g_open_star_life_time_dispersion.value()) * g_open_star_life_time.value();
            const float scale = dispersed(g_open_star_scale_dispersion.value());
            const Vector heading(std::cos(direction), std::sin(direction));
            const Vector velocity = heading * star_speed;
            // Worked out once from the starting heading: friction is a constant pull against that
            // heading and does not depend on the star's speed.
            const Vector acceleration =
                Vector(0.0f, 1.0f) * g_open_gravitation.value() + (-heading) * g_open_friction.value();
            auto star = make_star(desktop, moving, position + p, angle, velocity, acceleration, life);
            star->set_scale(scale);
            stars.push_back({start, star});
        });

    // Twinkling inside the picture.
    Vivra::Image* inside = star_image("effect_open_obj__star_inside");
    const float width = picture ? static_cast<float>(picture->CelWidth()) : 0.0f;
    const float height = picture ? static_cast<float>(picture->CelHeight()) : 0.0f;
    // The fraction is cut off: a 3 by 3 picture at a rate of 0.5 gives 4.5 and so 4 stars. A
    // missing picture has size 0 and gets none.
    const auto count = static_cast<long long>(width * height * g_open_stars_inside_rate.value());
    for (long long i = 0; i < count; ++i) {
        const float start = random_unit() * g_open_stars_inside_time_creation.value();
        // The place is drawn over the whole cel rectangle without asking the outlines, so stars
        // can also land on its transparent parts. Each draw has its own statement, which fixes the
        // order in which the generator is used.
        const float y = position.y + random_unit() * height;
        const float x = position.x + random_unit() * width;
        const float angle = random_unit() * 2.0f * pi;
        const float life =
            dispersed(g_open_star_inside_life_time_dispersion.value()) * g_open_star_inside_life_time.value();
        const float scale = dispersed(g_open_star_inside_scale_dispersion.value());
        auto star = make_star(desktop, inside, {x, y}, angle, {}, {}, life);
        star->set_scale(scale);
        stars.push_back({start, star});
    }
    return std::make_shared<OpenObjRenderer>(desktop, std::move(stars), position, key, std::move(on_finished),
                                             effect_order);
}

std::shared_ptr<BasicRenderer> make_tip_effect(GameDesktop* desktop, const std::shared_ptr<Vivra::Image>& picture,
                                               const logic::ObjDrawingParams& params,
                                               const std::weak_ptr<ObjRenderer>& obj_renderer)
{
    Vivra::Image* image = star_image("effect_tip_star");
    const float life = g_tip_star_life_time.value();
    const std::shared_ptr<ObjRenderer> renderer = obj_renderer.lock();
    // If the object's renderer is already gone, the stars are laid out around the origin, but the
    // effect then counts as finished from the start.
    const Vector base = renderer ? renderer->drawer().position() : Vector();
    const Vector size = picture ? Vector(static_cast<float>(picture->CelWidth()), static_cast<float>(picture->CelHeight()))
                                : Vector();
    EffectStars stars;
    // Each star flies in a straight line from the outline to the outline
    // enlarged 1.75 times about the picture's centre, over its life.
    along_outlines(ImageContours(memory_image(picture), params), g_tip_stars_interval.value(),
                   g_tip_stars_num_max.value(), [&](float, float, const Vector& p) {
                       // Scaling about the centre is size / 2 + 1.75 × (p − size / 2), which comes
                       // to 1.75 × p − 0.375 × size. With a width of 100, x = 0 goes to −37.5, the
                       // centre 50 stays and 100 goes to 137.5.
                       const Vector target = base + p * 1.75f - size * 0.375f;
                       // The base cancels out, leaving the path within the picture: from 100 to
                       // 137.5 in a life of 2 is 18.75 per unit of time. The life must not be 0.
                       const Vector velocity = (target - (base + p)) / life;
                       stars.push_back({0.0f, make_star(desktop, image, base + p, 0.0f, velocity, {}, life)});
                   });
    return std::make_shared<EffectTipRenderer>(desktop, std::move(stars), obj_renderer, effect_order);
}

} // namespace nelvo::brannoc::gui
