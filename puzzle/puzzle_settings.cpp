/*
 * Reads one puzzle's values out of the loaded list in the constructor and afterwards answers from
 * the stored copies and the two callbacks. Keys are built by putting the prefix in front of fixed
 * paths, and the stored prefix names the full key again when a bad value is reported. The
 * conversion to whole pixels also serves the scattering of the pieces.
 */
#include "puzzle/puzzle_settings.h"

#include "gears/settings_text.h"
#include "nelvo/brisko/xml_path_map.h"

#include <climits>
#include <cmath>

namespace nelvo::puzzle {

namespace {

math::Point2<int> read_point(const nelvo::brisko::XmlPathMap& list, const std::string& key)
{
    const math::Point2<float> point = nelvo::brannoc::parse_point(list.get(key));
    return {truncate_to_int(point.x), truncate_to_int(point.y)};
}

} // namespace

int truncate_to_int(double value)
{
    // NaN fails both comparisons below and would reach the cast, which is undefined for values int
    // cannot hold. Otherwise 199.9 gives 199, -0.5 gives 0 and 1e12 gives INT_MAX.
    if (std::isnan(value))
        return 0;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(value);
}

PuzzleSettings::PuzzleSettings(const nelvo::brisko::XmlPathMap& list, const std::string& prefix,
                               PositionCallback position, EventCallback event)
    : m_prefix(prefix), m_position(std::move(position)), m_event(std::move(event))
{
    using nelvo::brannoc::settings_name;
    using nelvo::brannoc::settings_number;
    m_image_file = settings_name(list, prefix + "/@image_fname");
    m_mask_file = settings_name(list, prefix + "/@mask_fname");
    m_back_file = settings_name(list, prefix + "/@back_fname");
    m_screen_size = read_point(list, prefix + "/@screen_size");
    m_image_pos = read_point(list, prefix + "/@image_pos");
    m_shadow_shift = read_point(list, prefix + "/piece/shadow/@shift");
    m_shadow_alpha = settings_number<int>(list, prefix + "/piece/shadow/@alpha", 0);
    m_attach_distance = settings_number<int>(list, prefix + "/piece/attach/@distance", 0);
    m_initial_speed = settings_number<float>(list, prefix + "/piece/attach/@initial_speed", 0.0f);
    m_acceleration = settings_number<float>(list, prefix + "/piece/attach/@acceleration", 0.0f);
}

math::Point2<int> PuzzleSettings::mouse_position() const
{
    return m_position ? m_position() : math::Point2<int>();
}

void PuzzleSettings::notify_attached() const
{
    // Calling an empty std::function would throw std::bad_function_call.
    if (m_event)
        m_event();
}

void PuzzleSettings::invalid(const std::string& key, const std::string& text) const
{
    // With the prefix puzzle1 and the key /@mask_fname the error names puzzle1/@mask_fname.
    nelvo::brannoc::throw_invalid_settings(m_prefix + key, text);
}

} // namespace nelvo::puzzle
