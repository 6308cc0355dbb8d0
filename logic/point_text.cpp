/*
 * Reads semicolon-joined numbers by two routes. Points go through the shared point parser and are
 * truncated, and parse_point builds on that integer result, so "10.7;20" gives 10.0 and 20.0.
 * Colour settings are cut at each semicolon and every part goes to leading_int.
 */
#include "logic/point_text.h"

#include "nelvo/math/point_text.h"

#include <climits>
#include <cstdint>

namespace nelvo::brannoc::logic {

namespace {

bool is_blank(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\v' || ch == '\f' || ch == '\r';
}

} // namespace

int leading_int(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && is_blank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Accumulated as a magnitude that stops growing past the int range.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT_MIN) : INT_MAX;
    // Held in 64 bits because the magnitude of INT_MIN is one above INT_MAX. Clamping after each
    // digit keeps the next multiplication by ten in range however long the text is.
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit)
            value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

nelvo::math::Vector2<int> parse_int_point(std::string_view text)
{
    const nelvo::math::Point2<int> point = nelvo::math::truncated(nelvo::math::parse_point_text(text));
    return {point.x, point.y};
}

nelvo::math::Vector2f parse_point(std::string_view text)
{
    const nelvo::math::Vector2<int> point = parse_int_point(text);
    return {static_cast<float>(point.x), static_cast<float>(point.y)};
}

} // namespace nelvo::brannoc::logic

namespace nelvo::brannoc {

std::array<int, 3> parse_ints(std::string_view text)
{
    std::array<int, 3> values{};
    for (int& value : values) {
        const std::size_t separator = text.find(';');
        // Without a separator substr takes all the remaining text, and the break then leaves later
        // values at 0: "1;2" gives 1, 2, 0.
        value = logic::leading_int(text.substr(0, separator));
        if (separator == std::string_view::npos)
            break;
        text.remove_prefix(separator + 1);
    }
    return values;
}

} // namespace nelvo::brannoc
