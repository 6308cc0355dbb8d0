/*
 * Plays the two transitions of a pushed screen, a plain fade and a fade with a sideways wave. For
 * both, start() zeroes the progress and takes the snapshot, on_draw() shades the area and blits
 * the snapshot at the current progress, and finish() frees it. is_running() is more than a query:
 * each call advances the progress, so an extra call per frame shortens the transition. The helpers
 * in the unnamed namespace serve both classes and accept a null application.
 */
#include "gui/common/push_effects.h"

#include "gui/common/node_names.h"
#include "nelvo/brisko/app.h"
#include "nelvo/brisko/basic_screen.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/log.h"
#include "nelvo/math/point2.h"
#include "nelvo/profiler.h"

#include "engine/app/VivraAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace nelvo::brannoc::gui {

namespace {

// Converts the application's step from milliseconds to seconds; without an application a step
// counts as 10 ms.
float step_seconds(const nelvo::brisko::App* app)
{
    return app ? float(app->step_time()) * 0.001f : 0.010f;
}

// Looks the setting up on each call, so start() and on_draw() both follow its current value.
bool accelerated()
{
    return nelvo::brisko::user_config().get("screen/@acceleration_3d", false);
}

// alpha × 255 + 0.5, truncated.
int alpha_of(float fraction)
{
    return int(fraction * 255.0f + 0.5f);
}

// Darkens the whole application area towards the screen's shade level, the
// Graphics' colour kept.
void darken(Vivra::Graphics* g, const nelvo::brisko::App* app, const nelvo::brisko::BasicScreen* screen,
            float progress)
{
    const Vivra::Color saved = g->GetColor();
    // With a shade level of 0.5 and progress 0.5 the alpha is int(0.25 × 255 + 0.5) = 64.
    g->SetColor(Vivra::Color(0, 0, 0, alpha_of(screen->shade_level() * progress)));
    if (app)
        g->FillRect(0, 0, app->width, app->height);
    g->SetColor(saved);
}

// The snapshot's corner when centred on the application area.
math::Point2<int> centred(const nelvo::brisko::App* app, const Vivra::Image& snapshot)
{
    // Without an application the snapshot's own size stands in, which gives the corner (0, 0). A
    // snapshot larger than the area gets a negative corner: 800 / 2 - 1000 / 2 = -100.
    const int width = app ? app->width : snapshot.Width();
    const int height = app ? app->height : snapshot.Height();
    return {width / 2 - snapshot.Width() / 2, height / 2 - snapshot.Height() / 2};
}

nelvo::brisko::App* global_app()
{
    // The cast gives null when there is no application or it is of another type.
    return dynamic_cast<nelvo::brisko::App*>(Vivra::gVivraApp);
}

const nelvo::brisko::Skin& common_skin()
{
    const nelvo::brisko::Skin* skin = nelvo::brisko::common_skin();
    if (!skin)
        throw std::logic_error("the wave effect needs the common skin");
    return *skin;
}

float speed_of(float duration)
{
    // A duration of 0 gives an infinite speed: done after one drawing. A
    // negative one would never end; it is taken as 0.
    return duration > 0.0f ? 1.0f / duration : std::numeric_limits<float>::infinity();
}

} // namespace

// m_app is declared before m_time_step, so it is already set when step_seconds() reads it; keep
// that order in the class. Constructing the effect without a common skin throws.
WavePushScreenEffect::WavePushScreenEffect(nelvo::brisko::BasicScreen* screen)
    : PushScreenEffect(screen), m_app(global_app()), m_time_step(step_seconds(m_app)),
      m_speed(speed_of(common_skin().float_value(node_wave_push_screen_effect, "fade_time"))),
      m_segment_height(common_skin().int_value(node_wave_push_screen_effect, "segment_height")),
      m_wave_speed(common_skin().float_value(node_wave_push_screen_effect, "wave_speed")),
      m_amplitude_max(common_skin().float_value(node_wave_push_screen_effect, "wave_amplitude_max")),
      m_stretching(common_skin().float_value(node_wave_push_screen_effect, "wave_stretching"))
{
}

// Defined where MemoryImage is a complete type, which the unique_ptr needs to delete it.
WavePushScreenEffect::~WavePushScreenEffect() = default;

void WavePushScreenEffect::start()
{
    m_progress = 0.0f;
    m_snapshot.reset(create_screen_image(screen()));
    m_phase = 0.0f;
    // Full progress makes the first drawing opaque and the next is_running() return false.
    if (!accelerated())
        m_progress = 1.0f;
}

void WavePushScreenEffect::finish() { m_snapshot.reset(); }

bool WavePushScreenEffect::is_running()
{
    m_phase += m_wave_speed * m_time_step;
    // Uses the progress from before this step: at 0.75 a quarter of the maximum amplitude is left.
    m_amplitude = (1.0f - m_progress) * m_amplitude_max;
    m_progress = std::min(1.0f, m_progress + m_speed * m_time_step);
    return m_progress < 1.0f;
}

void WavePushScreenEffect::on_draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("WavePushScreenEffect::on_draw", false, false);
    // Comes before the snapshot so that the shade lies beneath it, and is drawn even when there is
    // no snapshot.
    darken(g, m_app, screen(), m_progress);
    if (!m_snapshot)
        return;
    const math::Point2<int> at = centred(m_app, *m_snapshot);
    const std::uint32_t width = std::uint32_t(m_snapshot->Width());
    const std::uint32_t height = std::uint32_t(m_snapshot->Height());
    const Vivra::Color white(255, 255, 255, alpha_of(m_progress));
    // A band height below 1 would never end the loop (or wrap the rows):
    // the snapshot is then one band.
    std::uint32_t band = std::uint32_t(m_segment_height);
    if (m_segment_height < 1) {
        if (!m_warned)
            nelvo::log_warning << "the wave's segment_height " << m_segment_height
                               << " is below 1; the screen is drawn as one band" << std::endl;
        m_warned = true;
        band = std::max<std::uint32_t>(height, 1);
    }
    const bool software = !accelerated();
    // A height of 100 with bands of 30 gives bands at rows 0, 30, 60 and 90, the last cut to 10
    // rows.
    for (std::uint32_t y = 0; y < height; y += band) {
        const std::uint32_t end = std::min(y + band, height);
        Vivra::IntRect source(0, int(y), int(width), int(end - y));
        if (software && end < height) {
            // One pixel more each way, so software drawing leaves no gaps.
            ++source.width;
            ++source.height;
        }
        // The row sets a band's place in the sine and the phase moves the wave between frames; the
        // shift stays within m_amplitude pixels either way.
        const float offset = std::sin(float(y) * m_stretching + m_phase) * m_amplitude;
        g->destImage->BlitAt(m_snapshot.get(), float(at.x) + offset, float(at.y) + float(y), source, g->clipRect,
                             white, 0);
    }
}

} // namespace nelvo::brannoc::gui

namespace nelvo::fenmoor {

FaderPushScreenEffect::FaderPushScreenEffect(nelvo::brisko::BasicScreen* screen, nelvo::brisko::App* app,
                                             float duration)
    : PushScreenEffect(screen), m_app(app), m_time_step(brannoc::gui::step_seconds(app)),
      m_speed(brannoc::gui::speed_of(duration))
{
}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start()
{
    // Starting again rewinds the fade, and the reset below frees a snapshot still held.
    m_progress = 0.0f;
    m_snapshot.reset(create_screen_image(screen()));
}

void FaderPushScreenEffect::finish() { m_snapshot.reset(); }

bool FaderPushScreenEffect::is_running()
{
    // A duration of 0.5 s gives speed 2, so 10 ms steps add 0.02 each, about 50 steps. An infinite
    // speed is capped to 1 on the first call.
    m_progress = std::min(1.0f, m_progress + m_speed * m_time_step);
    return m_progress < 1.0f;
}

void FaderPushScreenEffect::on_draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("FaderPushScreenEffect::on_draw", false, false);
    brannoc::gui::darken(g, m_app, screen(), m_progress);
    if (!m_snapshot)
        return;
    const math::Point2<int> at = brannoc::gui::centred(m_app, *m_snapshot);
    g->destImage->Blit(m_snapshot.get(), at.x, at.y, Vivra::IntRect(0, 0, m_snapshot->Width(), m_snapshot->Height()),
                       Vivra::Color(255, 255, 255, brannoc::gui::alpha_of(m_progress)), 0);
}

} // namespace nelvo::fenmoor
