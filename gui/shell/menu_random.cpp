/*
 * Parses skin text into float ranges and draws uniform values from the game's generator, one
 * number per draw even when both ends of the range are equal.
 */
#include "gui/shell/menu_random.h"

#include "nelvo/brisko/skin.h"
#include "nelvo/crt_random.h"

#include <cstdlib>

namespace nelvo::brannoc::gui {

namespace {

float number(const std::string& text)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    const float value = std::strtof(begin, &end);
    return end == begin ? 0.0f : value;
}

} // namespace

float unit_random() { return float(nelvo::rand()) * rand_scale; }

float uniform(float a, float b) { return a + (b - a) * float(nelvo::rand()) * rand_scale; }

float uniform(const FloatRange& range) { return uniform(range.min, range.max); }

FloatRange read_range(const nelvo::brisko::Skin& skin, const std::string& path, const std::string& attribute)
{
    const std::string text = skin.string_value(path, attribute);
    const std::size_t split = text.find(';');
    if (split == std::string::npos) {
        const float value = number(text);
        return {value, value};
    }
    // Parsing stops at the first character that cannot belong to a number, so a second ';' ends
    // the maximum: "1;2;9" gives 1 to 2.
    return {number(text.substr(0, split)), number(text.substr(split + 1))};
}

} // namespace nelvo::brannoc::gui
