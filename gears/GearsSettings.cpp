#include "gears/GearsSettings.h"

#include "gears/settings_text.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/report.h"

#include <cmath>

namespace nelvo::gears {

namespace {

// The factor 1 / 2π of the tooth geometry, as the data was laid out with it.
constexpr float inverse_two_pi = 0.15915494f;

constexpr int max_loose_gears = 256;
constexpr float max_tip_radius = 1024.0f;

// A corner of the game field: a point truncated to whole pixels. One that
// no int holds (huge, infinite, not a number) is invalid settings.
math::Point2<int> field_corner(const brisko::XmlPathMap& map, const std::string& key)
{
    const std::string text = map.get(key);
    const math::Point2<float> p = brannoc::parse_point(text);
    const auto fits = [](float v) { return v >= -2147483648.0f && v < 2147483648.0f; };
    if (!fits(p.x) || !fits(p.y))
        brannoc::throw_invalid_settings(key, text);
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

} // namespace

GearsSettings::GearsSettings(const std::string& file_name, const std::string& id, PositionCallback position,
                             EventCallback event)
    : m_position(std::move(position)), m_event(std::move(event)), m_file_name(file_name), m_id(id)
{
    reread();
}

void GearsSettings::reread()
{
    using brannoc::parse_point;
    using brannoc::settings_name;
    using brannoc::settings_number;

    brisko::XmlPathMap map;
    if (!map.load(m_file_name))
        throw_runtime_error(NELVO_HERE, ("Coldnot load: " + m_file_name).c_str());
    const std::string& id = m_id;

    m_images_dir = settings_name(map, id + "/@gears_images_dir");
    m_attach_distance = settings_number<float>(map, id + "/gear_attach/@distance");
    m_initial_speed = settings_number<float>(map, id + "/gear_attach/@initial_speed");
    m_speed_max = settings_number<float>(map, id + "/gear_attach/@speed_max");
    m_acceleration = settings_number<float>(map, id + "/gear_attach/@acceleration");
    m_back_acceleration = settings_number<float>(map, id + "/gear_attach/@back_acceleration");
    m_shadow_shift_free = parse_point(map.get(id + "/gear_shadow_shift/@free"));
    m_shadow_shift_attached = parse_point(map.get(id + "/gear_shadow_shift/@attached"));
    m_alpha_min = settings_number<float>(map, id + "/gears/@alpha_min");
    m_field_min = field_corner(map, id + "/game_field/@min");
    m_field_max = field_corner(map, id + "/game_field/@max");
    m_border_image = settings_name(map, id + "/@game_field_border");
    m_tooth_h = settings_number<float>(map, id + "/gears/tooth/@h");
    m_tooth_l0 = settings_number<float>(map, id + "/gears/tooth/@l0");
    m_tooth_l1 = settings_number<float>(map, id + "/gears/tooth/@l1");
    m_gap_d = settings_number<float>(map, id + "/gears/tooth/@d");

    // gear0, gear1, ...: the first type missing any of its three attributes
    // ends the list.
    m_types.clear();
    m_counts.clear();
    m_types.reserve(16);
    m_counts.reserve(16);
    long long loose = 0;
    for (std::size_t k = 0;; ++k) {
        const std::string gear = id + "/gears/gear" + std::to_string(k);
        if (!map.has(gear + "/@image") || !map.has(gear + "/@n") || !map.has(gear + "/@num"))
            break;
        GearType type;
        type.image = settings_name(map, gear + "/@image");
        type.teeth = static_cast<std::uint32_t>(settings_number<int>(map, gear + "/@n"));
        // Without teeth, or without a tooth pitch, a gear has no radius and
        // its angles are no numbers.
        if (type.teeth == 0)
            brannoc::throw_invalid_settings(gear + "/@n", map.get(gear + "/@n"));
        m_types.push_back(type);
        // Every loose gear is built and drawn: a count is a bounded number.
        const int num = settings_number<int>(map, gear + "/@num");
        loose += num;
        if (num < 0 || num > max_loose_gears || loose > max_loose_gears)
            brannoc::throw_invalid_settings(gear + "/@num", map.get(gear + "/@num"));
        m_counts.push_back(static_cast<std::uint32_t>(num));
    }
    if (!m_types.empty() && !(m_tooth_l0 + m_gap_d > 0.0f))
        brannoc::throw_invalid_settings(id + "/gears/tooth/@l0", map.get(id + "/gears/tooth/@l0"));
    // A gear's pictures (its shadow disc, its outline) are as wide as the
    // gear: one far larger than the screen is no gear to play with.
    for (std::size_t k = 0; k < m_types.size(); ++k) {
        const float tip = tip_radius(k);
        if (!(tip > 0.0f && tip <= max_tip_radius)) {
            const std::string key = id + "/gears/gear" + std::to_string(k) + "/@n";
            brannoc::throw_invalid_settings(key, map.get(key));
        }
    }

    m_points.clear();
    m_points.reserve(64);
    for (std::size_t k = 0;; ++k) {
        const std::string key = id + "/points/@point" + std::to_string(k);
        if (!map.has(key))
            break;
        m_points.push_back(parse_point(map.get(key)));
    }

    m_start_point = settings_number<int>(map, id + "/ends/start/@point");
    m_start_gear = settings_number<int>(map, id + "/ends/start/@gear");
    m_start_speed = settings_number<float>(map, id + "/ends/start/@speed");
    m_finish_point = settings_number<int>(map, id + "/ends/finish/@point");
    m_finish_gear = settings_number<int>(map, id + "/ends/finish/@gear");

    // A non-finite speed never leaves the angle wrap; a back acceleration of
    // 0 or less divides by zero in the attach move.
    if (!std::isfinite(m_start_speed))
        brannoc::throw_invalid_settings(id + "/ends/start/@speed", map.get(id + "/ends/start/@speed"));
    if (!(m_back_acceleration > 0.0f))
        brannoc::throw_invalid_settings(id + "/gear_attach/@back_acceleration",
                                        map.get(id + "/gear_attach/@back_acceleration"));
}

float GearsSettings::root_radius(std::size_t type) const
{
    return static_cast<float>(m_types[type].teeth) * (m_tooth_l0 + m_gap_d) * inverse_two_pi;
}

float GearsSettings::tip_radius(std::size_t type) const
{
    return root_radius(type) + m_tooth_h;
}

} // namespace nelvo::gears
