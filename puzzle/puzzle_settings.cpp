#include "puzzle/puzzle_settings.h"

#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/path.h"
#include "nelvo/report.h"

#include <climits>
#include <cmath>
#include <locale>
#include <sstream>

namespace nelvo::puzzle {

namespace {

// Stand-in for the mini-games' shared point reader, until it is on main:
// x from the start of the text, y from after the first ';' (0 without one),
// each read as a C-locale decimal number.
double leading_number(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return in.fail() ? 0 : value;
}

math::Point2<int> read_point(const nelvo::brisko::XmlPathMap& list, const std::string& key)
{
    const std::string text = list.get(key);
    const std::size_t separator = text.find(';');
    const double x = leading_number(text.substr(0, separator));
    const double y = separator == std::string::npos ? 0 : leading_number(text.substr(separator + 1));
    return {truncate_to_int(x), truncate_to_int(y)};
}

} // namespace

int truncate_to_int(double value)
{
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
    auto key = [&](const char* name) { return prefix + name; };
    auto file_name = [&](const char* name) {
        std::string file = list.get(key(name));
        if (!nelvo::is_contained_name(file))
            invalid(name, file);
        return file;
    };
    m_image_file = file_name("/@image_fname");
    m_mask_file = file_name("/@mask_fname");
    m_back_file = file_name("/@back_fname");
    m_screen_size = read_point(list, key("/@screen_size"));
    m_image_pos = read_point(list, key("/@image_pos"));
    m_shadow_shift = read_point(list, key("/piece/shadow/@shift"));
    m_shadow_alpha = list.value_or_default(key("/piece/shadow/@alpha").c_str(), 0);
    m_attach_distance = list.value_or_default(key("/piece/attach/@distance").c_str(), 0);
    m_initial_speed = list.value_or_default(key("/piece/attach/@initial_speed").c_str(), 0.0f);
    m_acceleration = list.value_or_default(key("/piece/attach/@acceleration").c_str(), 0.0f);
}

math::Point2<int> PuzzleSettings::mouse_position() const
{
    return m_position ? m_position() : math::Point2<int>();
}

void PuzzleSettings::notify_attached() const
{
    if (m_event)
        m_event();
}

void PuzzleSettings::invalid(const std::string& key, const std::string& text) const
{
    const std::string message = "Invalid mini-game settings: " + m_prefix + key + " = " + text;
    nelvo::throw_runtime_error(NELVO_HERE, message.c_str());
}

} // namespace nelvo::puzzle
