/*
 * Turns texts of the mini-games list into points, names and numbers, and sends names and numbers
 * that cannot be used to one error that carries both the key and its text.
 */
#include "gears/settings_text.h"

#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/math/point_text.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <stdexcept>

namespace nelvo::brannoc {

math::Point2<float> parse_point(std::string_view text)
{
    const math::Point2<double> point = math::parse_point_text(text);
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

void throw_invalid_settings(const std::string& key, const std::string& text)
{
    const std::string message = "Invalid mini-game settings: " + key + " = " + text;
    throw_runtime_error(NELVO_HERE, message.c_str());
}

std::string settings_name(const brisko::XmlPathMap& map, const std::string& key)
{
    std::string name = map.get(key);
    if (!is_contained_name(name))
        throw_invalid_settings(key, name);
    return name;
}

template <class T>
T settings_number(const brisko::XmlPathMap& map, const std::string& key, T fallback)
{
    try {
        return map.value_or_default<T>(key.c_str(), fallback);
    } catch (const std::exception&) {
        // Replaces the conversion's own error, so the message shows the key and the text as
        // written. This call never returns, so no value is needed after it.
        throw_invalid_settings(key, map.get(key));
    }
}

// The template's body is visible only here, so another number type needs a line here and an extern
// one in the header.
template int settings_number<int>(const brisko::XmlPathMap&, const std::string&, int);
template unsigned int settings_number<unsigned int>(const brisko::XmlPathMap&, const std::string&, unsigned int);
template float settings_number<float>(const brisko::XmlPathMap&, const std::string&, float);
template bool settings_number<bool>(const brisko::XmlPathMap&, const std::string&, bool);

} // namespace nelvo::brannoc
