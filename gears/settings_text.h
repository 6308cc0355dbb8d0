#pragma once
// Reading the mini-games list: the point texts every game's settings use, and
// the one error that a value no game can play with raises.
//
//     parse_point("120; 45")                        // (120, 45)
//     settings_name(map, id + "/@gears_images_dir") // checked relative path
#include "nelvo/math/point2.h"

#include <string>
#include <string_view>

namespace nelvo::brisko {
class XmlPathMap;
}

namespace nelvo::brannoc {

// "x;y" as floats, read by the one point-text rule (nelvo/math/point_text.h):
// x from the start of the text, y from the character after the first ";",
// each as the C library reads a double in the C locale. Without ";" y is 0.
math::Point2<float> parse_point(std::string_view text);

// Throws the run-time error "Invalid mini-game settings: " + key + " = " +
// text, reported from the caller's site.
[[noreturn]] void throw_invalid_settings(const std::string& key, const std::string& text);

// The text of key ("" when missing), which names a file or folder of the
// content: an absolute name or one with a ".." component is invalid settings.
std::string settings_name(const brisko::XmlPathMap& map, const std::string& key);

// The number at key, fallback when it is missing; a text that is not such a
// number is invalid settings.
template <class T>
T settings_number(const brisko::XmlPathMap& map, const std::string& key, T fallback = T());

extern template int settings_number<int>(const brisko::XmlPathMap&, const std::string&, int);
extern template unsigned int settings_number<unsigned int>(const brisko::XmlPathMap&, const std::string&,
                                                           unsigned int);
extern template float settings_number<float>(const brisko::XmlPathMap&, const std::string&, float);
extern template bool settings_number<bool>(const brisko::XmlPathMap&, const std::string&, bool);

} // namespace nelvo::brannoc
