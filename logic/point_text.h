#pragma once
// Points of the level and object descriptions, written as two integers
// joined by ";" ("10;20"): read by the one point-text rule that the
// mini-games' settings share (nelvo/math/point_text.h), then truncated
// toward zero. Colour settings, three ";"-joined integers, are read here too.
#include "nelvo/math/vector2.h"

#include <array>
#include <string_view>

namespace nelvo::brannoc::logic {

// The integer that the leading characters of text spell: optional white
// space, an optional sign, then decimal digits up to the first other
// character. Nothing usable gives 0; a value beyond the int range stops at
// its nearest limit. The parts of a colour setting are read so.
int leading_int(std::string_view text);

// "a;b": a from the start of text, b from the character after the first ";",
// each read as a decimal number and truncated toward zero (a part beyond the
// int range stops at its nearest limit). Without ";" the second part is 0.
nelvo::math::Vector2<int> parse_int_point(std::string_view text);

// The same point as floats, the form positions are kept in.
nelvo::math::Vector2f parse_point(std::string_view text);

} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc {

// Three integers from "a;b;c" (a colour setting such as "0; 0; 0"): a from
// the start of text, b from after the first ";", c from after the second,
// each as leading_int reads it. A missing part is 0.
std::array<int, 3> parse_ints(std::string_view text);

} // namespace nelvo::brannoc
