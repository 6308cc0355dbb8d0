#pragma once
// The random numbers of the menu's scenery: uniform values drawn from the
// game's generator, and the ranges the skins give for them as "min;max".
#include <string>

namespace nelvo::brisko {
class Skin;
}

namespace nelvo::brannoc::gui {

struct FloatRange {
    float min = 0;
    float max = 0;
};

// The float nearest 1/32767: a draw times it lies in [0, 1].
constexpr float rand_scale = 1.0f / 32767.0f;

// One draw of the generator times rand_scale.
float unit_random();
// a + (b − a) × draw × rand_scale, so within [a, b].
float uniform(float a, float b);
float uniform(const FloatRange& range);

// The attribute's text split at its first ';'. A part that is no number
// reads as 0; a text without ';' gives its number as both ends.
FloatRange read_range(const nelvo::brisko::Skin& skin, const std::string& path, const std::string& attribute);

} // namespace nelvo::brannoc::gui
