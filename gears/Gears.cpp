/*
 * Runs the board: it builds the gears and points from the settings, routes presses and releases to
 * one gear, and updates and draws them all. The gears list owns the gears while points refer to
 * them weakly, so a point counts as free once its gear is gone. create must come before anything
 * that reads settings(), which dereferences a pointer that is null until then and again after
 * destroy. Each frame the gears first move themselves, then the gear on the start point is turned.
 * Among loose gears, and among the others, a later one in the list is drawn over an earlier one
 * and is hit first.
 */
#include "gears/Gears.h"

#include "gears/settings_text.h"
#include "engine/font/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/developer_switch.h"
#include "nelvo/brisko/skin.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/profiler.h"
#include "nelvo/report.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

namespace nelvo::gears {

namespace {

// "Wrong gear type: ", as the data's code page spells it.
const char wrong_gear_type[] =
    "\xCD\xE5\xE2\xE5\xF0\xED\xFB\xE9\x20\xF2\xE8\xEF\x20\xF8\xE5\xF1\xF2\xE5\xF0\xE5\xED\xEA\xE8\x3A\x20";

} // namespace

struct Gears::Impl_ {
    int mode = 0;
    bool geometry = false;
    std::shared_ptr<GearsSettings> settings;
    std::vector<std::shared_ptr<Gear>> gears;
    std::vector<AxisPoint> points;
    std::shared_ptr<Vivra::Image> axis;
    std::shared_ptr<Vivra::Image> axis_busy;
    int start_point = 0;
    float start_speed = 0.0f;
    // -1 means no sound; the type is wider than the 32-bit handle, so the marker cannot clash with
    // a real one.
    std::int64_t rotation_sound = -1;
    std::shared_ptr<Vivra::Image> border;
    std::map<int, std::shared_ptr<Vivra::Image>> shadow_discs;
};

Gears::Gears() : m_impl(std::make_unique<Impl_>()) {}

Gears::~Gears()
{
    if (m_impl->rotation_sound != -1)
        brisko::stop_sound(static_cast<std::uint32_t>(m_impl->rotation_sound));
}

std::shared_ptr<Vivra::Image> Gears::load_image(const std::string& path, bool no_cache)
{
    brisko::Skin* skin = brisko::skin();
    return skin ? skin->image_file(path, no_cache) : nullptr;
}

std::shared_ptr<Vivra::Image> Gears::shadow_disc(int type)
{
    // One disc per type: it is never drawn into, so the gears share it.
    auto& cached = m_impl->shadow_discs[type];
    if (cached)
        return cached;
    const float r = settings().tip_radius(type);
    // A radius of 20.7 gives 2 * 20 + 2 = 42 pixels with the centre at 21, so the disc fits whole.
    const int size = 2 * static_cast<int>(r) + 2;
    auto disc = std::make_shared<Vivra::MemoryImage>();
    disc->Allocate(size, size);
    std::uint32_t* pixels = disc->Pixels();
    const float c = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = c - x;
            const float dy = c - y;
            // 0x96 in the top byte is an opacity of 150 out of 255, over black.
            pixels[static_cast<std::size_t>(y) * size + x] = dx * dx + dy * dy <= r * r ? 0x96000000u : 0u;
        }
    }
    disc->NotifyBitsChanged();
    // cached refers into the map, so this assignment is what keeps the disc for the next gear of
    // the type.
    cached = disc;
    return disc;
}

void Gears::create(const std::shared_ptr<brisko::MiniGameSettingsBase>& settings)
{
    destroy();
    m_impl->settings = std::dynamic_pointer_cast<GearsSettings>(settings);
    if (!m_impl->settings)
        throw_logic_error(NELVO_HERE, "The gears game needs gears settings");
    const GearsSettings& s = *m_impl->settings;
    // Must run before any gear is built or point claimed: types and points are indexed below, and
    // in Gear's constructor, without a range check.
    check_ends();

    // Fresh entries also drop whatever gears the points of an earlier board referred to. Positions
    // are filled in before set_attached, which copies them into the two end gears.
    m_impl->points.assign(s.m_points.size(), AxisPoint());
    for (std::size_t i = 0; i < s.m_points.size(); ++i)
        m_impl->points[i].position = s.m_points[i];

    auto start = std::make_shared<Gear>(*this, s.m_start_gear);
    auto finish = std::make_shared<Gear>(*this, s.m_finish_gear);
    m_impl->gears.push_back(start);
    m_impl->gears.push_back(finish);
    m_impl->points[s.m_start_point].gear = start;
    m_impl->points[s.m_finish_point].gear = finish;
    start->set_attached(s.m_start_point);
    finish->set_attached(s.m_finish_point);

    m_impl->start_point = s.m_start_point;
    m_impl->start_speed = s.m_start_speed;
    lay_out_column();

    // The axis picture is tested first.
    const std::pair<const char*, std::shared_ptr<Vivra::Image>*> axes[] = {{"/axis", &m_impl->axis},
                                                                            {"/axis_busy", &m_impl->axis_busy}};
    // Unlike a gear's own picture, a missing axis picture ends the setup with an exception.
    for (const auto& [name, slot] : axes) {
        const std::string path = s.m_images_dir + name;
        *slot = load_image(path, false);
        if (!*slot)
            throw_runtime_error(NELVO_HERE, ("Could not load image: " + path).c_str());
    }
    // create may run again on the same object, so the earlier rotation sound is stopped before its
    // handle is overwritten.
    if (m_impl->rotation_sound != -1)
        brisko::stop_sound(static_cast<std::uint32_t>(m_impl->rotation_sound));
    m_impl->rotation_sound = brisko::play_sound("data//sound//game//gears//gears_rotation", true);
    m_impl->border = s.m_border_image.empty() ? nullptr : load_image(s.m_border_image, true);
}

// The ends name a type and a point of the settings; anything else is data
// the game cannot lay out.
void Gears::check_ends() const
{
    const GearsSettings& s = *m_impl->settings;
    for (int type : {s.m_start_gear, s.m_finish_gear}) {
        if (type < 0 || static_cast<std::size_t>(type) >= s.m_types.size())
            throw_runtime_error(NELVO_HERE, (wrong_gear_type + std::to_string(type)).c_str());
    }
    const struct { int point; const char* key; } ends[] = {{s.m_start_point, "/ends/start/@point"},
                                                           {s.m_finish_point, "/ends/finish/@point"}};
    for (const auto& end : ends) {
        if (end.point < 0 || static_cast<std::size_t>(end.point) >= s.m_points.size())
            brannoc::throw_invalid_settings(s.m_id + end.key, std::to_string(end.point));
    }
}

void Gears::lay_out_column()
{
    const GearsSettings& s = *m_impl->settings;
    // Largest tip radius first; of equal ones the higher index first.
    std::vector<int> kinds;
    for (std::size_t k = s.m_types.size(); k-- > 0;) {
        if (s.m_counts[k] > 0)
            kinds.push_back(static_cast<int>(k));
    }
    if (kinds.empty())
        return;
    std::stable_sort(kinds.begin(), kinds.end(),
                     [&](int a, int b) { return s.tip_radius(a) > s.tip_radius(b); });
    const float r_max = s.tip_radius(kinds.front());
    const float r_min = s.tip_radius(kinds.back());
    std::uint64_t total = 0;
    for (int k : kinds)
        total += s.m_counts[k];
    const float x = (static_cast<float>(s.m_field_min.x) + static_cast<float>(s.m_field_max.x)) * 0.5f;
    float y = static_cast<float>(s.m_field_min.y) + r_max;
    const float height = static_cast<float>(s.m_field_max.y) - static_cast<float>(s.m_field_min.y);
    // The first gear touches the top of the field and the last one the bottom. For a height of
    // 600, radii 60 and 20 and five gears the step is (600 - 60 - 20) / 4 = 130, which puts the
    // centres 60, 190, 320, 450 and 580 below the top. A single gear would divide by zero, hence
    // the minimum of 1.
    const float step = (height - r_max - r_min) / static_cast<float>(std::max<std::uint64_t>(total - 1, 1));
    for (int k : kinds) {
        for (std::uint32_t n = 0; n < s.m_counts[k]; ++n) {
            auto gear = std::make_shared<Gear>(*this, k);
            gear->m_position = {x, y};
            m_impl->gears.push_back(gear);
            y += step;
        }
    }
}

void Gears::destroy()
{
    m_impl->settings.reset();
    m_impl->gears.clear();
}

void Gears::on_select_press()
{
    // pick_up comes first: it can empty a point, which then already counts as free when
    // remove_free_points runs.
    if (auto gear = gear_under_mouse())
        gear->pick_up();
    if (m_impl->mode == 1 && !m_impl->points.empty())
        remove_free_points();
}

void Gears::on_select_release()
{
    // Must precede drop, which clears m_held and looks for a point to attach to.
    if (m_impl->mode == 1)
        add_point_for_held_gear();
    for (const auto& gear : m_impl->gears) {
        // A press picks up at most one gear, so the search ends at the first held one.
        if (gear->m_held) {
            gear->drop();
            return;
        }
    }
}

bool Gears::is_complete()
{
    if (!m_impl->settings)
        return false;
    return connected(m_impl->settings->m_start_point, m_impl->settings->m_finish_point, false);
}

void Gears::on_update(float dt)
{
    ProfileScope scope("Gears::on_update()", false, false);
    // A copy: a gear's update never changes the list, but keeps its own
    // gear alive while it runs.
    const std::vector<std::shared_ptr<Gear>> gears = m_impl->gears;
    for (const auto& gear : gears)
        gear->update(dt);
    // The index is checked here, where it is used, since set_start_point stores it as given.
    if (m_impl->start_point < 0 || static_cast<std::size_t>(m_impl->start_point) >= m_impl->points.size())
        return;
    // The turn follows the updates, so it starts from this frame's positions. A dt of 0.02 at
    // speed 1.5 passes on a delta of 0.03.
    if (auto start = m_impl->points[m_impl->start_point].gear.lock()) {
        if (m_impl->start_speed != 0.0f)
            start->turn(dt * m_impl->start_speed);
    }
}

void Gears::draw(Vivra::Graphics* graphics)
{
    // The developer switch shows the mode's name on the board.
    if (brisko::cheating.value()) {
        if (brisko::Skin* skin = brisko::skin()) {
            Vivra::Font* font = skin->font("DebugFont");
            graphics->SetFont(font);
            graphics->SetColor(Vivra::Color(255, 255, 255));
            graphics->DrawString(m_impl->mode == 0 ? u"play" : u"edit", 0, font ? font->Height() : 0);
        }
    }

    // Points that some gear could attach to now show as busy too.
    std::vector<bool> flagged(m_impl->points.size(), false);
    // drop asks the same find_attach_point, so the point marked for a held loose gear is the one a
    // release would put it on.
    for (const auto& gear : m_impl->gears) {
        const int point = find_attach_point(*gear);
        if (point >= 0)
            flagged[point] = true;
    }
    for (std::size_t i = 0; i < m_impl->points.size(); ++i) {
        const AxisPoint& point = m_impl->points[i];
        Vivra::Image* image = (point.occupied() || flagged[i]) ? m_impl->axis_busy.get() : m_impl->axis.get();
        if (image) {
            graphics->DrawImageAt(image, point.position.x - image->Width() * 0.5f,
                                  point.position.y - image->Height() * 0.5f);
        }
    }

    // These shadows all come before these gears, so a gear on a point never gets its neighbour's
    // shadow across it.
    for (const auto& gear : m_impl->gears) {
        if (gear->m_state != Gear::Free)
            gear->draw_shadow(graphics);
    }
    for (const auto& gear : m_impl->gears) {
        if (gear->m_state != Gear::Free)
            gear->draw(graphics);
    }
    if (m_impl->border)
        graphics->DrawImage(m_impl->border.get(), 0, 0);
    // Loose gears lie above the border, and each is drawn right after its own shadow, so that
    // shadow falls on the gears beneath it.
    for (const auto& gear : m_impl->gears) {
        if (gear->m_state == Gear::Free) {
            gear->draw_shadow(graphics);
            gear->draw(graphics);
        }
    }
}

math::Point2<int> Gears::mouse_position() const
{
    // The callback may be empty, and there are no settings before create or after destroy; both
    // cases give a default point.
    if (m_impl->settings && m_impl->settings->m_position)
        return m_impl->settings->m_position();
    return {};
}

int Gears::point_of(const Gear& gear) const
{
    // A Lifting gear has already given up its point in pick_up, so only these two states can hold
    // one.
    if (gear.m_state != Gear::Attaching && gear.m_state != Gear::Attached)
        return -1;
    for (std::size_t i = 0; i < m_impl->points.size(); ++i) {
        if (m_impl->points[i].gear.lock().get() == &gear)
            return static_cast<int>(i);
    }
    return -1;
}

std::shared_ptr<Gear> Gears::gear_under_mouse() const
{
    const math::Point2<int> mouse = mouse_position();
    const math::Point2<float> p(static_cast<float>(mouse.x), static_cast<float>(mouse.y));
    const auto& gears = m_impl->gears;
    // Both passes run backwards through the list, the reverse of the drawing order, so the gear
    // seen on top is the one returned.
    for (auto it = gears.rbegin(); it != gears.rend(); ++it) {
        if ((*it)->m_state == Gear::Free && (*it)->hit(p))
            return *it;
    }
    for (auto it = gears.rbegin(); it != gears.rend(); ++it) {
        if ((*it)->m_state != Gear::Free && (*it)->hit(p))
            return *it;
    }
    return nullptr;
}

void Gears::set_mode(int mode)
{
    if (mode != m_impl->mode)
        m_impl->mode = mode;
}

int Gears::mode() const { return m_impl->mode; }

void Gears::toggle_geometry() { m_impl->geometry = !m_impl->geometry; }

bool Gears::geometry_shown() const { return m_impl->geometry; }

GearsSettings& Gears::settings() { return *m_impl->settings; }

const GearsSettings& Gears::settings() const { return *m_impl->settings; }

// This is the live list, into which gears write their claims. Adding or removing points can
// invalidate references to its entries, so keep an index instead.
std::vector<AxisPoint>& Gears::points() { return m_impl->points; }

const std::vector<AxisPoint>& Gears::points() const { return m_impl->points; }

const std::vector<std::shared_ptr<Gear>>& Gears::gears() const { return m_impl->gears; }

int Gears::start_point() const { return m_impl->start_point; }

void Gears::set_start_point(int point) { m_impl->start_point = point; }

} // namespace nelvo::gears
