#include "Core/obj_images_cache.h"

#include "Core/objs_data_reader.h"

namespace nelvo::brannoc::core {

namespace {

template <class Load>
ObjImagesCache::ImagePtr cached(std::map<std::string, ObjImagesCache::ImagePtr>& map,
                                const std::string& name, Load load)
{
    const auto found = map.find(name);
    if (found != map.end())
        return found->second;
    return map.emplace(name, load()).first->second;
}

} // namespace

ObjImagesCache::ImagePtr ObjImagesCache::image(const std::string& name)
{
    if (!m_loader)
        return nullptr;
    return cached(m_images, name, [&] { return m_loader->image_file(name, true); });
}

ObjImagesCache::ImagePtr ObjImagesCache::obj_image(const std::string& name)
{
    if (!m_reader)
        return nullptr;
    return cached(m_obj_images, name, [&] { return m_reader->load_obj_image(name, true); });
}

ObjImagesCache::ImagePtr ObjImagesCache::shadow_image(const std::string& name)
{
    if (!m_reader)
        return nullptr;
    return cached(m_shadow_images, name, [&] { return m_reader->load_shadow_image(name, true); });
}

} // namespace nelvo::brannoc::core
