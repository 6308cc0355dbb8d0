#include "nelvo/math/point_text.h"

#include <clocale>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace nelvo::math {

namespace {

// strtod in the C locale: a data file's "12.5" must not turn into 12 on a
// machine whose locale writes decimal commas.
double leading_number(std::string_view text)
{
    static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, c_locale);
}

int truncated_part(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

Point2<double> parse_point_text(std::string_view text)
{
    const std::size_t separator = text.find(';');
    if (separator == std::string_view::npos)
        return {leading_number(text), 0.0};
    return {leading_number(text.substr(0, separator)), leading_number(text.substr(separator + 1))};
}

Point2<int> truncated(const Point2<double>& point)
{
    return {truncated_part(point.x), truncated_part(point.y)};
}

} // namespace nelvo::math
