/*
 * Answers picture requests from one of three shelves and goes to the loader or reader when a name
 * is unknown there or has been released. The public lookups first check that their source is set,
 * then hand a load function to cached, which does the bookkeeping for all three shelves. Releasing
 * drops the pictures but keeps their names, and that is how restoring knows what to load.
 */
#include "Core/obj_images_cache.h"

#include "Core/objs_data_reader.h"

namespace nelvo::brannoc::core {

template <class Load>
ObjImagesCache::ImagePtr ObjImagesCache::cached(Shelf& shelf, const std::string& name, Load load)
{
    const auto found = shelf.images.find(name);
    // An empty pointer counts as found. The released set is what tells a failed load, which is not
    // repeated, from a picture that was let go.
    if (found != shelf.images.end() && shelf.released.count(name) == 0)
        return found->second;
    shelf.released.erase(name);
    // The entry exists before the load runs, so a load that throws leaves an empty picture under
    // the name.
    ImagePtr& entry = shelf.images[name];
    entry = load(name);
    return entry;
}

ObjImagesCache::ImagePtr ObjImagesCache::load_image(const std::string& name)
{
    return m_loader->image_file(name, true);
}

ObjImagesCache::ImagePtr ObjImagesCache::load_obj_image(const std::string& name)
{
    return m_reader->load_obj_image(name, true);
}

ObjImagesCache::ImagePtr ObjImagesCache::load_shadow_image(const std::string& name)
{
    return m_reader->load_shadow_image(name, true);
}

ObjImagesCache::ImagePtr ObjImagesCache::image(const std::string& name)
{
    if (!m_loader)
        return nullptr;
    return cached(m_images, name, [this](const std::string& n) { return load_image(n); });
}

ObjImagesCache::ImagePtr ObjImagesCache::obj_image(const std::string& name)
{
    if (!m_reader)
        return nullptr;
    return cached(m_obj_images, name, [this](const std::string& n) { return load_obj_image(n); });
}

ObjImagesCache::ImagePtr ObjImagesCache::shadow_image(const std::string& name)
{
    if (!m_reader)
        return nullptr;
    return cached(m_shadow_images, name, [this](const std::string& n) { return load_shadow_image(n); });
}

void ObjImagesCache::release_images()
{
    for (Shelf* shelf : {&m_images, &m_obj_images, &m_shadow_images})
        for (auto& [name, image] : shelf->images) {
            image.reset();
            shelf->released.insert(name);
        }
}

void ObjImagesCache::restore_images()
{
    // A loader or reader taken away since keeps its names released.
    const auto reload = [](Shelf& shelf, auto load) {
        // Names that were not released are loaded again too.
        for (auto& [name, image] : shelf.images)
            image = load(name);
        // Cleared after the loads: if one throws, the names stay released and load on demand.
        shelf.released.clear();
    };
    if (m_loader)
        reload(m_images, [this](const std::string& n) { return load_image(n); });
    if (m_reader) {
        reload(m_obj_images, [this](const std::string& n) { return load_obj_image(n); });
        reload(m_shadow_images, [this](const std::string& n) { return load_shadow_image(n); });
    }
}

} // namespace nelvo::brannoc::core
