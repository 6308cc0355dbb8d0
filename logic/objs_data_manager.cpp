/*
 * Answers name lookups and filtered searches over the shared maps of objects, presentations and
 * shadows. Lookups by name go through find_or_empty; searches hand a predicate to find_filtered,
 * which walks the object map in key order. The predicates for keys and titles need this manager
 * again, to match keys or to resolve a presentation. Nothing is cached or changed here, so a query
 * sees the maps as they stand, and the handle must hold a non-null container.
 */
#include "logic/objs_data_manager.h"

namespace nelvo::brannoc::logic {

namespace {

// Uses find because operator[] would insert an entry and does not compile on a const map. The
// result is a copy of the shared pointer, so the caller keeps the description alive on its own.
template <class Map>
typename Map::mapped_type find_or_empty(const Map& map, const std::string& name)
{
    const auto found = map.find(name);
    return found == map.end() ? typename Map::mapped_type() : found->second;
}

} // namespace

bool ObjsDataManager::obj_exist(const std::string& name) const
{
    return m_data->objects.count(name) != 0;
}

bool ObjsDataManager::presentation_exist(const std::string& name) const
{
    return m_data->presentations.count(name) != 0;
}

bool ObjsDataManager::shadow_exist(const std::string& name) const
{
    return m_data->shadows.count(name) != 0;
}

ObjsDataManager::ObjDataPtr ObjsDataManager::obj_data(const std::string& name) const
{
    return find_or_empty(m_data->objects, name);
}

std::shared_ptr<PresentationData> ObjsDataManager::presentation_data(const std::string& name) const
{
    return find_or_empty(m_data->presentations, name);
}

std::shared_ptr<ShadowData> ObjsDataManager::shadow_data(const std::string& name) const
{
    return find_or_empty(m_data->shadows, name);
}

template <class Test>
ObjsDataManager::ObjDataList ObjsDataManager::find_filtered(bool only_randomable, bool no_items,
                                                            Test test) const
{
    ObjDataList found;
    for (const auto& [name, obj] : m_data->objects) {
        // Skipping comes before the test, so key matching and presentation lookups run only for
        // candidates. With both flags set, a randomable item still falls to the second condition.
        // Entries are dereferenced unchecked: the map must hold no null pointers.
        if ((only_randomable && !obj->randomable) || (no_items && obj->item))
            continue;
        if (test(*obj))
            found.push_back(obj);
    }
    return found;
}

ObjsDataManager::ObjDataList ObjsDataManager::find_by_keys(const KeySet& keys, bool only_randomable,
                                                           bool no_items) const
{
    return find_filtered(only_randomable, no_items,
                         [&](const ObjData& obj) { return obj.contain_keys(*this, keys); });
}

ObjsDataManager::ObjDataList ObjsDataManager::find_by_title(const std::string& title_key,
                                                            bool only_randomable,
                                                            bool no_items) const
{
    return find_filtered(only_randomable, no_items, [&](const ObjData& obj) {
        // An unknown presentation name gives an empty pointer, and the description is left out,
        // even when the wanted title key is empty.
        const auto presentation = presentation_data(obj.main_presentation());
        return presentation && presentation->title_key == title_key;
    });
}

ObjsDataManager::ObjDataList ObjsDataManager::find_by_presentation(const std::string& name,
                                                                   bool only_randomable,
                                                                   bool no_items) const
{
    return find_filtered(only_randomable, no_items,
                         [&](const ObjData& obj) { return obj.main_presentation() == name; });
}

ObjsDataManager::ObjDataList ObjsDataManager::find_by_group(const std::string& group) const
{
    // Both filters are off, so items and descriptions that are not randomable are listed too.
    return find_filtered(false, false, [&](const ObjData& obj) { return obj.group == group; });
}

ObjsDataManager::ObjDataList ObjsDataManager::find_by_kind(std::uint32_t kind) const
{
    return find_filtered(false, false, [&](const ObjData& obj) { return obj.kind == kind; });
}

std::set<std::string> ObjsDataManager::groups() const
{
    // The set merges repeats: objects in groups b, a, b give a, b.
    std::set<std::string> names;
    for (const auto& [name, obj] : m_data->objects)
        names.insert(obj->group);
    return names;
}

std::vector<std::string> ObjsDataManager::shadow_names() const
{
    std::vector<std::string> names;
    names.reserve(m_data->shadows.size());
    for (const auto& [name, shadow] : m_data->shadows)
        names.push_back(name);
    return names;
}

bool ObjsDataManager::image_exists(const std::string& name, ImageType type) const
{
    // Calling an empty std::function throws std::bad_function_call, hence the test first.
    return m_data->image_check && m_data->image_check(name, type);
}

} // namespace nelvo::brannoc::logic
