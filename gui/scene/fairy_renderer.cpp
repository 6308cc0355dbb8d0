/*
 * Flies one fairy from the edge of the screen over the play field and out again, or to the tip
 * button when it is caught. The constructor sets up the path, the animated spot and the click
 * subscription; update() then moves the centre and drags the spot after it. A click and the leave
 * time both work by giving the movement a target, and a shared flag keeps the leave time from
 * replacing a target already given. The tip is added by the destructor, so it depends on when the
 * last owner lets the fairy go.
 */
#include "gui/scene/fairy_renderer.h"

#include "Core/objs_data_reader.h"
#include "Core/session.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/interface.h"
#include "gui/screen_system.h"
#include "logic/Game.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/crt_random.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/Image.h"

#include <algorithm>
#include <cmath>

namespace nelvo::brannoc::gui {

// Bounds in seconds of game time, read anew for each fairy in its constructor.
nelvo::brisko::ConfigValueReadOnly<float> g_fairy_disappear_interval_min("fairy/@disappear_interval_min", 20.0f);
nelvo::brisko::ConfigValueReadOnly<float> g_fairy_disappear_interval_max("fairy/@disappear_interval_max", 30.0f);
nelvo::brisko::ConfigValueReadOnly<float> g_fairy_tip_progress_inc("fairy/@tip_progress_inc", 0.25f);

namespace {

const char kFairyNode[] = "menu/game/fairy";
// Any click this close to the fairy's centre catches it.
constexpr int kCatchDistance = 70;

// Gives 0 while no skin is loaded, so callers must cope with a zero speed or duration.
float skin_float(const char* attribute)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin ? skin->float_value(kFairyNode, attribute) : 0.0f;
}

int skin_int(const char* attribute)
{
    nelvo::brisko::Skin* skin = nelvo::brisko::skin();
    return skin ? skin->int_value(kFairyNode, attribute) : 0;
}

// The middle of box, halves in whole pixels.
Vec2 middle_of(const nelvo::math::Box& box)
{
    return {float(box.left + (box.right - box.left) / 2), float(box.top + (box.bottom - box.top) / 2)};
}

// Null without a session; the fairy's image cache is then built with no loader.
std::shared_ptr<core::ImageFileLoader> image_loader_of(GameDesktop* desktop)
{
    core::SingleSession* session = desktop->session();
    return session ? session->objs_data().image_loader() : nullptr;
}

} // namespace

Vec2 random_border_point(const nelvo::math::Dimensions2<int>& size)
{
    // These are places for the picture's centre. A picture of 80 × 60 gives corners at (-40, -30),
    // (840, -30), (840, 630) and (-40, 630).
    const float half_w = float(size.width) * 0.5f;
    const float half_h = float(size.height) * 0.5f;
    const Vec2 corners[4] = {{-half_w, -half_h},
                             {800.0f + half_w, -half_h},
                             {800.0f + half_w, 600.0f + half_h},
                             {-half_w, 600.0f + half_h}};
    // Sides 0, 1 and 2 are top, right and bottom. The line after next reads corners[side + 1], so
    // a draw of 3 would run past the array.
    const int side = nelvo::rand() % 3;
    const Vec2 from = corners[side];
    const Vec2 along = corners[side + 1] - from;
    const float length = nelvo::math::length(along);
    // Scales the second draw to 0 up to the full side. On the 880 pixel top side of an 80 pixel
    // wide picture, a draw of half rand_max gives 440, so x is 400.
    const float distance = float(nelvo::rand()) * length / float(nelvo::rand_max);
    return from + along / length * distance;
}

FairyRenderer::FairyRenderer(GameDesktop* desktop)
    : BasicRenderer(desktop, 0),
      m_game(&desktop->game()),
      m_images(image_loader_of(desktop)),
      m_movement(static_cast<float>(static_cast<double>(desktop->screen_system()->time()) * 0.001))
{
    const float leave_min = g_fairy_disappear_interval_min.value();
    const float leave_max = g_fairy_disappear_interval_max.value();
    // With the default bounds, a game time of 100 and a draw of half rand_max, the fairy leaves at
    // 100 + 5 + 20 = 125.
    m_leave_time = desktop->game_time() + float(nelvo::rand()) * (leave_max - leave_min) / float(nelvo::rand_max) +
                   leave_min;
    set_layer(-20000);

    m_image = m_images.image("data/gui/images/fairy_hint");
    if (m_image)
        m_image->SetCelLayout(skin_int("animation_num_rows"), m_image->NumCols());
    // Taken after SetCelLayout, since the size is that of one cell and not of the whole sheet.
    const nelvo::math::Dimensions2<int> size = image_size();
    m_movement.set_position(random_border_point(size));
    // The whole fairy stays inside the play field.
    const nelvo::math::Box play = desktop->play_rect();
    // The area limits the centre, so it is the play field drawn in by half a cell. A field from 0
    // to 800 and a cell 80 wide leave 40 to 760.
    m_movement.set_area(MovementArea::Rect{float(play.left + size.width / 2), float(play.top + size.height / 2),
                                           float(play.right - size.width / 2),
                                           float(play.bottom - size.height / 2)});
    // A negative count is raised to 0 before the cast; -1 would otherwise become 4294967295
    // points.
    m_movement.set_motion(skin_float("speed_average"), std::uint32_t(std::max(0, skin_int("num_points"))));
    if (m_image) {
        m_spot.set_image(m_image.get());
        m_spot.set_looped(true);
        m_spot.set_duration(skin_float("animation_time"));
        m_spot.play();
    }
    // Places the spot now, so that a draw before the first update() finds it at the entry point.
    place_spot();
    m_light = m_images.image("data/gui/images/fairy_hint_light");

    // Subscribed last, when the members the handler uses are ready. The handler holds a bare this,
    // so the destructor must unsubscribe, and the listeners must still exist then.
    if (core::SingleSession* session = desktop->session()) {
        m_listeners = &session->action_listeners();
        m_listener = m_listeners->subscribe(logic::GameActionType::player_click,
                                            [this](const logic::GameAction& action) { on_click(action); });
    }
}

FairyRenderer::~FairyRenderer()
{
    if (m_listeners)
        m_listeners->unsubscribe(m_listener);
    // Goes through m_game and not through desktop(), which may already be on its way out.
    if (m_caught)
        m_game->add_tip(g_fairy_tip_progress_inc.value());
}

bool FairyRenderer::is_finished() const { return m_movement.is_finished() || !m_spot.image(); }

nelvo::math::Dimensions2<int> FairyRenderer::image_size() const
{
    // With 0 × 0, random_border_point() works on the bare border of the screen.
    if (!m_image)
        return {};
    return {m_image->CelWidth(), m_image->CelHeight()};
}

Vec2 FairyRenderer::tip_target() const { return middle_of(desktop()->interface().tip_button_rect()); }

bool FairyRenderer::hit(const nelvo::math::Point2<int>& point) const
{
    // A centre of (100.9, 50.2) counts as (100, 50). The point (142, 106) is 42 and 56 away,
    // exactly 70, and misses; (141, 106) is about 69.4 away and hits.
    const double dx = double(point.x) - double(int(position().x));
    const double dy = double(point.y) - double(int(position().y));
    return int(std::sqrt(dx * dx + dy * dy)) < kCatchDistance;
}

void FairyRenderer::on_click(const logic::GameAction& action)
{
    // A payload of another type gives null. The catch still works then, because the place comes
    // from the desktop's cursor and not from the payload.
    auto* click = dynamic_cast<logic::GameActionData_OnClick*>(action.data.get());
    nelvo::math::Point2<int> cursor;
    desktop()->cursor_position(cursor);
    if (!hit(cursor)) {
        nelvo::brisko::play_sound("data//sound//game//fairy_miss", false);
        return;
    }
    m_caught = true;
    m_movement.set_speed(skin_float("speed_after_click"));
    m_movement.set_target(tip_target());
    // Stops update() from sending the fairy to the border when its leave time comes during the
    // flight to the button.
    m_target_set = true;
    if (click)
        click->pass_to_game = false;
    nelvo::brisko::play_sound("data//sound//game//fairy_kill", false);
}

void FairyRenderer::update(float dt)
{
    if (!m_target_set && desktop()->game_time() >= m_leave_time && m_spot.image()) {
        m_movement.set_target(random_border_point(image_size()));
        m_target_set = true;
    }
    // The spot is placed after the movement step, or the picture would trail the centre by a
    // frame.
    m_movement.update(dt);
    m_spot.update(dt);
    place_spot();
}

void FairyRenderer::place_spot()
{
    const nelvo::math::Dimensions2<int> size = image_size();
    const Vec2 corner = position() - Vec2{float(size.width / 2), float(size.height / 2)};
    m_spot.set_position_f(corner.x, corner.y);
}

nelvo::math::Point2<int> FairyRenderer::light_corner() const
{
    // Needs m_light; draw() tests it before each call.
    return {int(position().x) - m_light->CelWidth() / 2, int(position().y) - m_light->CelHeight() / 2};
}

void FairyRenderer::draw(Vivra::Graphics* g)
{
    if (m_caught) {
        // Fully there while 100 pixels or more from the button, fading
        // linearly to nothing on the way in.
        // In double: 100 × 2.55 is 254.99999..., so even a distant fairy is
        // drawn through the fading path (in float it would round to 255).
        const double distance = nelvo::math::length(position() - tip_target());
        // At 50 pixels this gives 127, at 20 pixels 51, and 0 at the button.
        const int alpha = int(std::min(distance, 100.0) * 2.55);
        if (alpha != 255) {
            const Vivra::Color colour(255, 255, 255, alpha);
            if (m_light) {
                const nelvo::math::Point2<int> at = light_corner();
                // BlitAt goes straight to the target image, so the translation and clip of g are
                // handed over here.
                g->destImage->BlitAt(m_light.get(), float(at.x) + g->transX, float(at.y) + g->transY,
                                     m_light->CelRect(0), g->clipRect, colour, Vivra::DRAWMODE_ADDITIVE);
            }
            if (m_image) {
                const nelvo::math::Vector2<float> at = m_spot.position_f();
                g->destImage->BlitAt(m_image.get(), at.x + g->transX, at.y + g->transY,
                                     m_image->CelRect(m_spot.current_frame()), g->clipRect, colour,
                                     Vivra::DRAWMODE_NORMAL);
            }
            return;
        }
    }
    if (m_light) {
        const nelvo::math::Point2<int> at = light_corner();
        // The old mode is put back before the spot is painted, or the fairy and later drawing with
        // g would be additive too.
        const std::int32_t mode = g->drawMode;
        g->SetDrawMode(Vivra::DRAWMODE_ADDITIVE);
        g->DrawImage(m_light.get(), at.x, at.y);
        g->SetDrawMode(mode);
    }
    m_spot.paint(g);
}

} // namespace nelvo::brannoc::gui
