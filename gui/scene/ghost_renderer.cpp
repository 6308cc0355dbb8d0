/*
 * Runs one big ghost over the play field, from its growth to its fade-out. The constructor gives
 * the shared ghost its big picture, area and motion; presses then lower m_life and add to
 * m_damage_time, which update() turns into the ghost's speed. Life reaching 0 kills the ghost, and
 * from then on presses do nothing and no extra level time is added. The base speed and the life
 * bar's slide are static, so they carry over from one renderer to the next.
 */
#include "gui/scene/ghost_renderer.h"

#include "Core/campaign_player.h"
#include "Core/obj_images_cache.h"
#include "gui/scene/game_desktop.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/ghost.h"
#include "gui/common/skin_image_loader.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/log.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>

namespace nelvo::brannoc::gui {

namespace {

using nelvo::brisko::ConfigValueReadOnly;

// Ten hits at the default take 1.001 in all, so the tenth brings a full life of 1 to zero or below
// without hanging on float rounding.
ConfigValueReadOnly<float> g_click_damage("game/@ghost_click_damage", 0.1001f);
ConfigValueReadOnly<unsigned int> g_alpha_threshold("game/@ghost_alpha_threshold", 100u);
ConfigValueReadOnly<float> g_time_k("game/@ghost_time_k", 3.0f);
ConfigValueReadOnly<float> g_speed_k_max("game/@ghost_damage__speed_k_max", 2.0f);
// Seconds of top speed that each hit short of the last adds to m_damage_time; it is a duration,
// not a factor.
ConfigValueReadOnly<float> g_time_speed_k_max("game/@ghost_damage__time_speed_k_max", 1.0f);
// Seconds the speed factor takes to climb from 1 to the top, and again to fall back. It is a
// divisor in update(), so it must not be 0.
ConfigValueReadOnly<float> g_time_accel("game/@ghost_damage__time_accel", 0.5f);

const char big_ghost_path[] = "menu/game/interface/fouls/ghost_big";
const char big_ghost_image[] = "data/gui/images/ghost_big";
const char life_image[] = "data\\Gui\\Images\\ghost_life";
const char life_background_image[] = "data\\Gui\\Images\\ghost_life_background";

MovementArea::Rect as_floats(const math::Box& box)
{
    return {float(box.left), float(box.top), float(box.right), float(box.bottom)};
}

} // namespace

int GhostRenderer::s_slide = 150;
float GhostRenderer::s_speed_average = 0.0f;

GhostRenderer::GhostRenderer(GameDesktop* desktop, std::shared_ptr<Ghost> ghost)
    : BasicRenderer(desktop, 0), m_ghost(std::move(ghost)),
      m_images(std::make_unique<core::ObjImagesCache>(std::make_shared<SkinImageLoader>()))
{
    set_layer(-20000);
    std::shared_ptr<Vivra::Image> big = m_images->image(big_ghost_image);
    if (!big)
        nelvo::log_warning << "Could not load the big ghost's picture \"" << big_ghost_image << "\"" << std::endl;
    m_ghost->set_big_image(big, 0.0f, as_floats(desktop->play_rect()));
    m_ghost->enable_wave(true);
    std::uint32_t points = 0;
    // Without a skin the speed keeps the value read for an earlier ghost (0 at first) and the path
    // gets no points.
    if (nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
        s_speed_average = skin->float_value(big_ghost_path, "speed_average");
        // A count below zero is none, as for the fairy.
        points = static_cast<std::uint32_t>(std::max(0, skin->int_value(big_ghost_path, "num_points")));
    }
    m_ghost->set_motion(s_speed_average, 0.0f, 0.0f, points);
    desktop->set_game_cursor_mode(false);
}

GhostRenderer::~GhostRenderer() { desktop()->set_game_cursor_mode(true); }

bool GhostRenderer::is_finished() const { return m_ghost->is_gone(); }

// The exact comparison needs the ghost to end its growth at a scale of precisely 1.
bool GhostRenderer::is_active() const { return m_ghost->scale() == 1.0f && m_life > 0.0f; }

bool GhostRenderer::hit(const math::Point2<int>& point) const
{
    auto* image = dynamic_cast<Vivra::MemoryImage*>(m_ghost->image().get());
    if (!image)
        return false;
    const int w = image->CelWidth();
    const int h = image->CelHeight();
    const int left = Vivra::TruncToInt32(m_ghost->centre().x) - w / 2;
    const int top = Vivra::TruncToInt32(m_ghost->centre().y) - h / 2;
    // Widened before subtracting, so that a far-off point cannot overflow int.
    const long long x = static_cast<long long>(point.x) - left;
    const long long y = static_cast<long long>(point.y) - top;
    if (x < 0 || y < 0 || x >= w || y >= h)
        return false;
    // Rows in memory span the whole picture, so the stride is Width() although x and y were
    // checked against the cell. The top byte is the alpha.
    const std::uint32_t pixel = image->Pixels()[static_cast<std::size_t>(y) * image->Width() + x];
    return (pixel >> 24) >= g_alpha_threshold.value();
}

void GhostRenderer::on_press(const math::Point2<int>& point)
{
    if (!is_active())
        return;
    if (!hit(point)) {
        nelvo::brisko::play_sound("data//sound//game//ghost_miss", false);
        return;
    }
    m_life -= g_click_damage.value();
    // Clamped to exactly 0, because the choice of sound below compares with 0 and the bar's width
    // is scaled by it.
    if (m_life <= 0.0f) {
        m_life = 0.0f;
        m_ghost->kill();
    } else {
        m_damage_time += g_time_speed_k_max.value();
    }
    nelvo::brisko::play_sound(m_life == 0.0f ? "data//sound//game//ghost_kill" : "data//sound//game//ghost_damage",
                              false);
    desktop()->note_ghost_kick();
}

void GhostRenderer::update(float dt)
{
    // Hits speed the ghost up to the top factor, which it keeps while the
    // damage time lasts, and then slows back down to 1.
    const float top = g_speed_k_max.value();
    // With the defaults this is (2 − 1) / 0.5 = 2 per second, so a dt of 0.05 changes the factor
    // by 0.1.
    const float rate = (top - 1.0f) / g_time_accel.value() * dt;
    // The damage time runs down only once the top is reached. One hit of 1 second therefore gives
    // about 0.5 s of rise, 1 s at the top and 0.5 s of fall.
    if (m_damage_time > 0.0f) {
        if (m_speed_factor < top)
            m_speed_factor = std::min(top, m_speed_factor + rate);
        else
            m_damage_time = std::max(0.0f, m_damage_time - dt);
    } else if (m_speed_factor > 1.0f) {
        m_speed_factor = std::max(1.0f, m_speed_factor - rate);
    }
    m_ghost->set_speed(s_speed_average * m_speed_factor);
    m_ghost->update(dt);

    // Only the surplus over normal time is added: a factor of 3 with a dt of 0.1 adds 0.2, and a
    // factor of 1 adds nothing.
    if (m_life > 0.0f)
        if (core::CampaignPlayer* player = desktop()->impl().campaign_player())
            player->group_state.time += (g_time_k.value() - 1.0f) * dt;
}

void GhostRenderer::draw(Vivra::Graphics* g)
{
    m_ghost->draw(g);
    draw_life_bar(g);
}

void GhostRenderer::draw_life_bar(Vivra::Graphics* g)
{
    const std::shared_ptr<Vivra::Image> bar = m_images->image(life_image);
    const std::shared_ptr<Vivra::Image> background = m_images->image(life_background_image);
    const math::Box field = desktop()->play_rect();
    const int w = bar ? bar->CelWidth() : 0;
    const int h = bar ? bar->CelHeight() : 0;
    const int x = (field.left + field.right) / 2 - w / 2;
    // With a field bottom of 600 and a bar 20 high, y is 560 at slide 0 and 710 at slide 150. The
    // slide moves by about a seventh per draw, whatever the frame time, as in 150, 129, 111; the
    // extra 1 on the way out gets it moving even from 0.
    const int y = field.bottom - 2 * h + s_slide;

    // In view while the ghost lives, out of view after it dies.
    if (m_life > 0.0f && s_slide >= 2)
        s_slide -= s_slide / 7;
    else if (s_slide < 150)
        s_slide += s_slide / 7 + 1;

    if (background)
        g->DrawImage(background.get(), x, y);
    if (bar)
        g->DrawImage(bar.get(), x, y, Vivra::IntRect(0, 0, Vivra::TruncToInt32(float(w) * m_life), h));
}

} // namespace nelvo::brannoc::gui
