// The common and language property managers and the holders that choose between them.
#include "nelvo/brisko/property_managers.h"

#include "nelvo/brisko/int_list.h"

#include <vector>

namespace nelvo::brisko {

namespace {

// Plain pointers that own nothing: no code here deletes a manager, so whoever publishes one must
// clear it before destroying it.
BriskoPropertyManager* common_manager = nullptr;
BriskoPropertyManager* language_manager = nullptr;

} // namespace

BriskoPropertyManager* common_property_manager()
{
    return common_manager;
}

BriskoPropertyManager* language_property_manager()
{
    return language_manager;
}

void set_property_managers(BriskoPropertyManager* common, BriskoPropertyManager* language)
{
    common_manager = common;
    language_manager = language;
}

properties::PropertyManager* select_property_manager(const std::string& set_name, std::uint8_t selector)
{
    if (selector == 0)
        return language_manager;
    properties::Properties* language_set =
        language_manager ? language_manager->find_properties(set_name) : nullptr;
    // No move when there is nothing to move, nowhere to move it to, or a common set already holds
    // that name; the common set then wins and the language one stays untouched. Without a common
    // manager the result is null.
    if (!language_set || !common_manager || common_manager->find_properties(set_name))
        return common_manager;
    {
        // The common manager has no set of this name yet, so each old value is handed over as the
        // default for its property.
        properties::PropertyHolder moved(common_manager, set_name);
        for (const properties::Property* property : language_set->properties())
            moved.value(property->name(), property->value());
    }
    // Erased only after the loop, which reads its properties through language_set.
    language_manager->erase_properties(set_name);
    return common_manager;
}

std::string format_point(const math::Point2<int>& point)
{
    return std::to_string(point.x) + "; " + std::to_string(point.y);
}

math::Point2<int> parse_point(const std::string& text)
{
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    // "10; 20" gives (10, 20), while "10" or "1; 2; 3" gives a default point.
    return list.size() == 2 ? math::Point2<int>(list[0], list[1]) : math::Point2<int>();
}

std::string format_color(const Vivra::Color& color)
{
    // Alpha is written even when it is 255, so the text has four numbers and parse_color takes its
    // four-number branch.
    return std::to_string(color.r) + "; " + std::to_string(color.g) + "; " + std::to_string(color.b) + "; " +
           std::to_string(color.a);
}

Vivra::Color parse_color(const std::string& text)
{
    std::vector<std::int32_t> list;
    parse_int_list(list, text);
    if (list.size() == 3)
        return Vivra::Color(list[0], list[1], list[2], 255);
    if (list.size() == 4)
        return Vivra::Color(list[0], list[1], list[2], list[3]);
    return Vivra::Color(0, 0, 0, 255);
}

// The manager is chosen while the base is being initialised, so a set that has to move is already
// in the common manager when the holder is built on it.
BriskoPropertyHolder::BriskoPropertyHolder(const std::string& set_name, std::uint8_t selector)
    : PropertyHolder(select_property_manager(set_name, selector), set_name), m_selector(selector)
{
}

void BriskoPropertyHolder::point_value(math::Point2<int>& out, const std::string& name,
                                       const math::Point2<int>& default_value,
                                       std::shared_ptr<properties::PropertyValueUpdaterBase> updater)
{
    // The default goes through text and back. A stored value that is not two integers therefore
    // gives parse_point's fallback, not default_value. Without a set, default_value is returned
    // directly and updater goes unused.
    out = set() ? parse_point(value(name, format_point(default_value), std::move(updater))) : default_value;
}

void BriskoPropertyHolder::color_value(Vivra::Color& out, const std::string& name,
                                       const Vivra::Color& default_value,
                                       std::shared_ptr<properties::PropertyValueUpdaterBase> updater)
{
    // As with points, stored text with a wrong count of numbers gives opaque black rather than
    // default_value.
    out = set() ? parse_color(value(name, format_color(default_value), std::move(updater))) : default_value;
}

} // namespace nelvo::brisko
