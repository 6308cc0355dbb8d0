#pragma once
// The toolkit's two layout property managers: the common one, for values
// that do not depend on the language, and the language one. Code names a
// manager only through a holder's selector (0 language, 1 common); a common
// set found only in the language manager moves to the common one.
//
//     nelvo::brisko::BriskoPropertyHolder holder("menu/buttons/ok", 1);
//     nelvo::math::Point2<int> at;
//     holder.point_value(at, "position", {10, 20}, nullptr);
#include "nelvo/brisko/property_file.h"
#include "nelvo/math/point2.h"

#include "engine/images/Color.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nelvo::brisko {

// The published managers, or null while the application publishes none.
BriskoPropertyManager* common_property_manager();
BriskoPropertyManager* language_property_manager();
// The application publishes its two managers here and clears them with nulls.
void set_property_managers(BriskoPropertyManager* common, BriskoPropertyManager* language);

// Selector 0: the language manager; any other: the common one, after moving a
// set of that name that only the language manager has.
properties::PropertyManager* select_property_manager(const std::string& set_name, std::uint8_t selector);

// "x; y" and back: exactly two integers, else (0, 0). A property point is a
// list of integers with any one-character separator, as a colour is, not the
// data files' point text (nelvo/math/point_text.h): "10,20" is (10, 20) here.
std::string format_point(const math::Point2<int>& point);
math::Point2<int> parse_point(const std::string& text);
// "r; g; b; a" and back: three integers give alpha 255, four give all four,
// any other count (0, 0, 0, 255).
std::string format_color(const Vivra::Color& color);
Vivra::Color parse_color(const std::string& text);

class BriskoPropertyHolder : public properties::PropertyHolder {
public:
    BriskoPropertyHolder(const std::string& set_name, std::uint8_t selector);

    std::uint8_t selector() const { return m_selector; }

    void point_value(math::Point2<int>& out, const std::string& name, const math::Point2<int>& default_value,
                     std::shared_ptr<properties::PropertyValueUpdaterBase> updater);
    void color_value(Vivra::Color& out, const std::string& name, const Vivra::Color& default_value,
                     std::shared_ptr<properties::PropertyValueUpdaterBase> updater);

private:
    std::uint8_t m_selector;
};

} // namespace nelvo::brisko
