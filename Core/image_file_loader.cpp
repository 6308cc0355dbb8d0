/*
 * Supplies the lock shared by the picture caches and the check on picture names.
 */
#include "Core/image_file_loader.h"

#include "nelvo/path.h"

namespace nelvo::brannoc::core {

std::mutex& image_cache_mutex()
{
    // Made on the first call; C++ lets only one thread initialise it.
    static std::mutex mutex;
    return mutex;
}

bool is_contained_image_name(const std::string& name)
{
    return nelvo::is_contained_name(name);
}

} // namespace nelvo::brannoc::core
