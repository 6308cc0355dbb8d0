#include "Core/image_file_loader.h"

#include <string_view>

namespace nelvo::brannoc::core {

std::mutex& image_cache_mutex()
{
    static std::mutex mutex;
    return mutex;
}

bool is_contained_image_name(const std::string& name)
{
    if (!name.empty() && (name[0] == '/' || name[0] == '\\'))
        return false;
    // Data spells separators either way and may repeat them.
    std::string_view rest(name);
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("/\\");
        if (rest.substr(0, end) == "..")
            return false;
        if (end == std::string_view::npos)
            break;
        rest.remove_prefix(end + 1);
    }
    return true;
}

} // namespace nelvo::brannoc::core
