// Integer lists of layout texts.
#include "nelvo/brisko/int_list.h"

#include <sstream>

namespace nelvo::brisko {

void parse_int_list(std::vector<std::int32_t>& list, const std::string& text)
{
    list.clear();
    std::istringstream in(text);
    std::int32_t value = 0;
    // A text such as "10,x" gives 10 alone: the failed number read ends the loop with nothing more
    // appended.
    while (in >> value) {
        list.push_back(value);
        char separator = 0;
        in >> separator;
    }
}

} // namespace nelvo::brisko
