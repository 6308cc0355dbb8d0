#pragma once
// Points in the game's data files: two numbers joined by ";" ("10;20",
// "120; 45", "2.5;6"). Every reader of such a text (level and object
// descriptions, the mini-games' settings, the level sounds) goes through
// parse_point_text and converts its answer to the type it keeps.
//
//     parse_point_text("120; 45")          // (120, 45)
//     truncated(parse_point_text("1.5;-2.5"))   // (1, -2)
//
// The property files of the wrapper are another format: their points are
// lists of exactly two integers with any one-character separator
// (nelvo/brisko/property_managers.h).
#include "nelvo/math/point2.h"

#include <string_view>

namespace nelvo::math {

// x from the start of the text, y from the character after the first ";",
// each read as the C library reads a double (leading white space skipped,
// reading stops where the number does, no number gives 0), in the C locale
// whatever the process's locale. Without ";" y is 0.
Point2<double> parse_point_text(std::string_view text);

// Each part truncated toward zero; a part beyond the int range stops at its
// nearest limit, and one that is not a number gives 0.
Point2<int> truncated(const Point2<double>& point);

} // namespace nelvo::math
