/*
 * Moves, scales, fades and paints a sprite that wanders inside an area. A picture and its area
 * come first, through set_image or set_big_image; until then there is nothing to draw. Each update
 * walks the centre along a path of random points, pauses or builds a new path at its end, brings
 * the scale to 1 and, after kill, lowers the alpha until is_gone reports true. The draw methods
 * read the centre, scale, alpha and wave phase that update leaves behind.
 */
#include "gui/scene/ghost.h"

#include "gui/config_keys.h"
#include "gui/scene/game_desktop.h"
#include "gui/screen_system.h"
#include "logic/game_action.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"
#include "nelvo/profiler.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/images/MemoryImage.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace nelvo::brannoc::gui {

namespace {

// Seconds for a killed ghost to fade from 255 to 0. With the default of 1, a step of 0.1 s takes
// 25.5 off the alpha.
nelvo::brisko::ConfigValueReadOnly<float> g_disappearing_time("game/@ghost_disappearing_time", 1.0f);

const char wave_path[] = "menu/game/interface/fouls/ghost_big/wave";
// Stands in m_wait_start for "not waiting": a finite game time is below infinity, so update takes
// its walking branch.
constexpr float never = std::numeric_limits<float>::infinity();

// lo + r (hi − lo) / 32767.
float random_between(float lo, float hi)
{
    return static_cast<float>(nelvo::rand()) * (hi - lo) / static_cast<float>(nelvo::rand_max) + lo;
}

// The change of scale per second that reaches 1 in scale_time seconds. A
// scale time of 0 reaches it at the first step that lets time pass, rather
// than dividing by 0 into NaN.
float rate_to_one(float scale, float scale_time)
{
    // Negative when the picture has to shrink: from scale 2 over 2 seconds the rate is -0.5, from
    // scale 0.5 it is 0.25.
    if (scale == 1.0f)
        return 0.0f;
    if (scale_time > 0.0f)
        return (1.0f - scale) / scale_time;
    return std::copysign(std::numeric_limits<float>::infinity(), 1.0f - scale);
}

// Halves go up, also below zero: 2.5 gives 3 and -2.5 gives -2.
int round_to_int(float value)
{
    return Vivra::TruncToInt32(std::floor(double(value) + 0.5));
}

} // namespace

Ghost::Ghost(GameDesktop* desktop, float scale_time)
    : m_desktop(desktop), m_scale_time(scale_time), m_wait_start(never)
{
    m_path.set_start_tangent({});
    m_path.set_end_tangent({});
}

Ghost::~Ghost() = default;

// The size of one cell at scale 1; growth is not counted. Zero while there is no picture.
Vec2 Ghost::cell_size() const
{
    if (!m_image)
        return {};
    return {static_cast<float>(m_image->CelWidth()), static_cast<float>(m_image->CelHeight())};
}

// True means the picture must not be used. An empty cell would make set_image divide by an area of
// 0. The warning is logged once per ghost, however many pictures are refused.
bool Ghost::refuse(const Vivra::Image* image)
{
    if (image && image->CelWidth() > 0 && image->CelHeight() > 0)
        return false;
    if (!m_warned)
        nelvo::log_warning << "A ghost's picture "
                           << (image ? "\"" + image->filePath + "\" has an empty cell" : std::string("is missing"))
                           << "; the ghost keeps the picture it had" << std::endl;
    m_warned = true;
    return true;
}

void Ghost::set_image(std::shared_ptr<Vivra::Image> image, float animation_time, const Vec2& a, const Vec2& b,
                      const Vec2& c, const Vec2& d)
{
    if (refuse(image.get()))
        return;
    if (m_image) {
        // The new picture starts out covering the same area as the old one, so the change does not
        // jump in size. From a 100 x 100 cell to a 50 x 50 one the scale starts at sqrt(10000 /
        // 2500) = 2 and moves to 1 over m_scale_time. A first picture starts at 1.
        const double old_area = double(m_image->CelWidth()) * m_image->CelHeight();
        const double new_area = double(image->CelWidth()) * image->CelHeight();
        m_scale = static_cast<float>(std::sqrt(old_area / new_area));
        m_scale_rate = rate_to_one(m_scale, m_scale_time);
    } else {
        m_scale = 1.0f;
        m_scale_rate = 0.0f;
    }

    m_image = std::move(image);
    // The spot gets a bare pointer, so m_image has to keep the picture alive as long as the spot
    // shows it.
    m_spot.set_image(m_image.get());
    m_spot.set_looped(true);
    m_spot.set_duration(animation_time);
    m_spot.play();
    // Starts at a random moment of the animation, so that ghosts sharing a picture do not move in
    // step.
    m_spot.set_time(static_cast<float>(nelvo::rand()) * animation_time / static_cast<float>(nelvo::rand_max));

    // The position is drawn at random for the first area only; a later change of picture or area
    // leaves the ghost where it stands. Clearing the path makes the next walking update build one
    // from there inside the new area.
    const bool first = m_area.empty();
    m_area.set_area(a, b, c, d);
    if (first)
        m_centre = m_area.random_point(cell_size());
    m_path.clear_keys();
}

// Completes a parallelogram from three corners: (0, 0), (10, 0) and (10, 5) give (0, 5) as the
// fourth.
void Ghost::set_image(std::shared_ptr<Vivra::Image> image, float animation_time, const Vec2& a, const Vec2& b,
                      const Vec2& c)
{
    set_image(std::move(image), animation_time, a, b, c, a + c - b);
}

void Ghost::set_big_image(std::shared_ptr<Vivra::Image> image, float animation_time, const MovementArea::Rect& rect)
{
    if (refuse(image.get()))
        return;
    const float width = rect.x1 - rect.x0;
    const float height = rect.y1 - rect.y0;
    const float cell_w = static_cast<float>(image->CelWidth());
    const float cell_h = static_cast<float>(image->CelHeight());
    if (!(cell_w < width && cell_h < height)) {
        // Runs when the cell is not smaller than the rectangle both ways, as it would then have no
        // room to move. The smaller ratio fits the cell into half the rectangle and keeps its
        // proportions: a 400 x 100 cell in a 200 x 100 rectangle gets min(0.25, 0.5) = 0.25 and
        // becomes 100 x 25.
        const float s = std::min(width / 2.0f / cell_w, height / 2.0f / cell_h);
        auto fitted = std::make_shared<Vivra::MemoryImage>();
        // The path goes along because refuse names it in its warning, and the cell layout so that
        // the scaled sheet still splits into the same frames.
        fitted->filePath = image->filePath;
        fitted->Allocate(Vivra::TruncToInt32(std::max(0.0f, float(image->Width()) * s)),
                         round_to_int(std::max(0.0f, float(image->Height()) * s)));
        fitted->CopyCelLayout(*image);
        const Vivra::IntRect whole(0, 0, fitted->Width(), fitted->Height());
        if (fitted->Width() > 0 && fitted->Height() > 0)
            fitted->StretchBlit(image.get(), whole, Vivra::IntRect(0, 0, image->Width(), image->Height()), whole,
                                Vivra::Color::White, Vivra::DRAWMODE_NORMAL, false);
        image = std::move(fitted);
    }
    set_image(std::move(image), animation_time, {rect.x0, rect.y0}, {rect.x1, rect.y0}, {rect.x1, rect.y1},
              {rect.x0, rect.y1});
}

// The base values are stored beside the working ones so that set_haste can replace the latter and
// restore them later. Resetting m_wait_start ends a pause under way.
void Ghost::set_motion(float speed, float wait_min, float wait_max, std::uint32_t points)
{
    m_base_speed = m_speed = speed;
    m_base_wait_min = m_wait_min = wait_min;
    m_base_wait_max = m_wait_max = wait_max;
    m_points = std::min(points, max_path_points);
    m_wait_start = never;
}

void Ghost::set_speed(float speed)
{
    m_base_speed = m_speed = speed;
    m_wait_start = never;
}

// A haste of 1 doubles the base speed and drops the pauses between paths; 0 brings back the base
// speed and waits. A pause under way ends in both cases.
void Ghost::set_haste(float k)
{
    m_haste = k;
    if (k != 0.0f) {
        m_wait_min = m_wait_max = 0.0f;
        m_speed = (k + 1.0f) * m_base_speed;
    } else {
        m_speed = m_base_speed;
        m_wait_min = m_base_wait_min;
        m_wait_max = m_base_wait_max;
    }
    m_wait_start = never;
}

void Ghost::enable_wave(bool on)
{
    m_wave = on;
    if (!on)
        return;
    if (nelvo::brisko::Skin* skin = nelvo::brisko::skin()) {
        m_segment_height = skin->int_value(wave_path, "segment_height");
        m_wave_speed = skin->float_value(wave_path, "wave_speed");
        m_wave_amplitude_max = skin->float_value(wave_path, "wave_amplitude_max");
        m_wave_stretching = skin->float_value(wave_path, "wave_stretching");
    }
    m_wave_phase = 0.0f;
}

void Ghost::kill() { m_killed = true; }

// The comparison with exactly 0 works because update clamps the fading alpha there.
bool Ghost::is_gone() const { return !m_image || m_alpha == 0.0f; }

bool Ghost::is_pausing() const { return m_wait_start != never; }

// The current centre is the first point, so a new path begins without a jump. With m_points at 4,
// three random points follow it.
void Ghost::build_path()
{
    std::vector<Vec2> points{m_centre};
    const Vec2 size = cell_size();
    for (std::uint32_t i = 1; i < m_points; ++i)
        points.push_back(m_area.random_point(size));
    const float min_step = m_desktop && m_desktop->screen_system()
                               ? static_cast<float>(m_desktop->screen_system()->time()) * 0.001f
                               : 0.0f;
    build_arc_length_path(m_path, points, min_step);
    m_path_position = 0.0f;
}

// Movement comes first, then scale, animation, wave and fade. The last four go on during a pause,
// which stops nothing but the walk.
void Ghost::update(float dt)
{
    nelvo::ProfileScope scope("Ghost::update()", false, false);
    const float now = m_desktop ? m_desktop->game_time() : 0.0f;
    if (now < m_wait_start) {
        const float step = dt * m_speed;
        if (m_path.empty())
            build_path();
        // The end is tested before the step is taken. If a wait begins, the position still moves
        // past the end, so the centre stays where the last step put it; without a wait the new
        // path starts at 0 and this step already moves along it.
        if (m_path_position + step >= m_path.last_time()) {
            if (m_wait_max > 0.0f) {
                m_wait_start = now;
                m_wait_end = now + random_between(m_wait_min, m_wait_max);
            } else {
                build_path();
            }
        }
        m_path_position += step;
        if (m_path_position < m_path.last_time())
            m_centre = m_area.keep_inside(m_path.value_at(m_path_position), cell_size());
    } else if (now >= m_wait_end) {
        m_wait_start = never;
        build_path();
    }

    // Growing; a step of no time changes nothing (an instant growth would
    // otherwise make 0 × infinity).
    const float d = dt != 0.0f ? dt * m_scale_rate : 0.0f;
    // Snaps to 1 when the step would reach or pass it: at 0.9 with a rate of 0.5, a step of 0.25 s
    // gives 0.125, more than the 0.1 left. An infinite rate lands here at once. The action is sent
    // on arrival, not on later steps, when the scale is already 1.
    if (std::abs(m_scale - 1.0f) <= std::abs(d)) {
        if (m_scale != 1.0f && m_desktop)
            m_desktop->on_game_action(std::make_shared<logic::GameAction>(logic::GameActionType::ghost_appeared,
                                                                          nullptr));
        m_scale = 1.0f;
    } else {
        m_scale += d;
    }

    m_spot.update(dt);
    m_wave_phase += dt * m_wave_speed;
    if (m_killed)
        m_alpha = std::max(0.0f, m_alpha - dt / g_disappearing_time.value() * 255.0f);
}

// A single-cell picture at scale 1 is returned as it is; otherwise the current cell is stretched
// into made, which the caller must keep for as long as it uses the result. Null means that the
// size rounds to nothing.
Vivra::Image* Ghost::current_frame(std::unique_ptr<Vivra::MemoryImage>& made)
{
    if (m_scale == 1.0f && m_image->NumRows() * m_image->NumCols() == 1)
        return m_image.get();
    const nelvo::math::Box cell = m_spot.frame_rect();
    const int width = round_to_int(float(cell.right - cell.left) * m_scale);
    const int height = round_to_int(float(cell.bottom - cell.top) * m_scale);
    if (width <= 0 || height <= 0)
        return nullptr;
    made = std::make_unique<Vivra::MemoryImage>();
    made->Allocate(width, height);
    const Vivra::IntRect whole(0, 0, width, height);
    made->StretchBlit(m_image.get(), whole,
                      Vivra::IntRect(cell.left, cell.top, cell.right - cell.left, cell.bottom - cell.top), whole,
                      Vivra::Color::White, Vivra::DRAWMODE_NORMAL, true);
    return made.get();
}

// Cuts the frame into horizontal strips and shifts each one sideways by a sine of its height,
// which gives the waving look.
void Ghost::draw_wave(Vivra::Graphics* g)
{
    std::unique_ptr<Vivra::MemoryImage> made;
    Vivra::Image* frame = current_frame(made);
    if (!frame)
        return;
    const int width = frame->Width();
    const int height = frame->Height();
    const float left = m_centre.x - float(width) / 2.0f + g->transX;
    const float top = m_centre.y - float(height) / 2.0f + g->transY;
    const Vivra::Color colour(255, 255, 255, Vivra::TruncToInt32(m_alpha));
    // A strip height below 1 would never end the walk: the frame is then one
    // strip.
    const int strip = m_segment_height >= 1 ? m_segment_height : std::max(height, 1);
    for (int y0 = 0; y0 < height; y0 += strip) {
        // The last strip takes what is left: a height of 50 with strips of 20 gives 20, 20 and 10
        // rows.
        const int rows = std::min(strip, height - y0);
        // Scale enters twice so that the wave grows with the picture: at scale 2, row 20 has the
        // phase that row 10 has at scale 1, and twice the shift.
        const float shift = std::sin(m_wave_phase + float(y0) * m_wave_stretching / m_scale) *
                            m_wave_amplitude_max * m_scale;
        g->destImage->BlitAt(frame, left + shift, top + float(y0), Vivra::IntRect(0, y0, width, rows),
                             g->clipRect, colour, Vivra::DRAWMODE_NORMAL);
    }
}

void Ghost::draw(Vivra::Graphics* g)
{
    nelvo::ProfileScope scope("Ghost::draw()", false, false);
    if (!m_image)
        return;
    const bool accelerated = g_acceleration_3d.value();
    const Vec2 cell = cell_size();
    m_spot.set_scale(m_scale);
    const float x = m_centre.x - cell.x / 2.0f;
    const float y = m_centre.y - cell.y / 2.0f;
    // Accelerated drawing takes fractional positions, so slow movement stays smooth; otherwise the
    // corner is cut to whole pixels.
    if (accelerated)
        m_spot.set_position_f(x, y);
    else
        m_spot.set_position({Vivra::TruncToInt32(x), Vivra::TruncToInt32(y)});

    // The wave needs acceleration. Without it the ghost is painted by the spot as if the wave were
    // off.
    if (m_wave && accelerated) {
        draw_wave(g);
        return;
    }
    // A spot is painted without regard to m_alpha, so a half-faded ghost goes on to the blit
    // below, which carries the alpha in its colour.
    if (m_alpha == 255.0f || !accelerated) {
        m_spot.paint(g);
        return;
    }
    std::unique_ptr<Vivra::MemoryImage> made;
    Vivra::Image* frame = current_frame(made);
    if (!frame)
        return;
    g->destImage->BlitAt(frame, m_centre.x - float(frame->Width()) / 2.0f + g->transX,
                         m_centre.y - float(frame->Height()) / 2.0f + g->transY,
                         Vivra::IntRect(0, 0, frame->Width(), frame->Height()), g->clipRect,
                         Vivra::Color(255, 255, 255, Vivra::TruncToInt32(m_alpha)), Vivra::DRAWMODE_NORMAL);
}

} // namespace nelvo::brannoc::gui
