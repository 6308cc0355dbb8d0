#pragma once
// The numbered files the application writes beside each other (screenshots,
// demo recordings) are found again by their names.
#include <climits>
#include <cstdint>
#include <string>

namespace Vivra {

// The number n of a name that is exactly prefix, decimal digits and the
// four-character extension (".png"), below INT_MAX; false for any other name.
inline bool NumberedName(const std::string& name, const std::string& prefix, const char* extension,
                         int32_t* number)
{
    if (name.size() <= prefix.size() + 4 || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - 4, 4, extension) != 0)
        return false;
    int64_t value = 0;
    for (size_t i = prefix.size(); i + 4 < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
        value = value * 10 + (name[i] - '0');
        if (value > INT_MAX - 1)
            return false;
    }
    *number = int32_t(value);
    return true;
}

} // namespace Vivra
