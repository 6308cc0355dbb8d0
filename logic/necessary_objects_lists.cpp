/*
 * Does the choosing shared by tasks that name objects by title or by presentation. NamedBy selects
 * the rule and small helpers hide the difference, so the check and the filling each have one body
 * for both kinds. Filling serves the given names first, then random tasks, then fillers; after
 * each task the objects of that name leave the stock, so no later random task or filler repeats
 * it. Places leave the vector as they are filled. The name list is also loaded, written and read
 * here, with reader and writer keeping the same field order.
 */
#include "logic/necessary_objects_lists.h"

#include "logic/choice.h"
#include "logic/fit_graph.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/stream.h"

#include <algorithm>
#include <optional>

namespace nelvo::brannoc::logic {

namespace {

// Every non-item description of the name, randomable only or not.
ObjsDataManager::ObjDataList find_named(const ObjsDataManager& descriptions, NamedBy by, const std::string& name,
                                        bool randomable_only)
{
    return by == NamedBy::title ? descriptions.find_by_title(name, randomable_only, true)
                                : descriptions.find_by_presentation(name, randomable_only, true);
}

// The name the description named obj_name answers to on a fixed place. A
// title is "" for a description without one (or none at all); a missing
// description shows no presentation.
std::optional<std::string> fixed_name(const ObjsDataManager& descriptions, NamedBy by, const std::string& obj_name)
{
    const auto obj = descriptions.obj_data(obj_name);
    if (by == NamedBy::title)
        return obj ? title_key_of(descriptions, *obj) : std::string();
    if (!obj)
        return std::nullopt;
    return obj->main_presentation();
}

std::string drawn_name(const ObjsDataManager& descriptions, NamedBy by, const ObjData& obj)
{
    return by == NamedBy::title ? title_key_of(descriptions, obj) : obj.main_presentation();
}

void pool_remove_named(const ObjsDataManager& descriptions, NamedBy by, Pool& pool, const std::string& name)
{
    if (by == NamedBy::title)
        pool_remove_title(descriptions, pool, name);
    else
        pool_remove_presentation(descriptions, pool, name);
}

void remove_drawn(const ObjsDataManager& descriptions, NamedBy by, ObjsDataManager::ObjDataList& list,
                  const std::string& name)
{
    if (by == NamedBy::title)
        remove_by_title(descriptions, list, name);
    else
        remove_by_presentation(list, name);
}

} // namespace

// The result points into names, so it is good only as long as the caller keeps that vector
// unchanged.
const std::string* first_unknown(const ObjsDataManager::Data& data, NamedBy by, const std::vector<std::string>& names)
{
    const ObjsDataManager descriptions(std::make_shared<ObjsDataManager::Data>(data));
    for (const std::string& name : names) {
        // A description that is not randomable still passes, since a fixed object may answer to
        // the name.
        if (find_named(descriptions, by, name, false).empty())
            return &name;
    }
    return nullptr;
}

bool can_always_fill_named(const ObjsDataManager& descriptions, NamedBy by, const std::vector<std::string>& names,
                           std::int32_t num, const std::vector<Place>& places)
{
    std::vector<std::string> open = names;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    std::vector<Place> free_places;
    for (const Place& place : places) {
        if (place.obj_name.empty()) {
            free_places.push_back(place);
            continue;
        }
        const std::optional<std::string> name = fixed_name(descriptions, by, place.obj_name);
        auto named = name ? std::find(open.begin(), open.end(), *name) : open.end();
        if (named != open.end()) {
            // One entry goes per fixed object: with "cup" named twice and one fixed cup, the
            // second "cup" stays open.
            open.erase(named);
            pool_remove_named(descriptions, by, pool, *name);
        } else {
            pool.erase(place.obj_name);
        }
    }

    std::vector<ObjsDataManager::ObjDataList> lists;
    lists.reserve(open.size());
    for (const std::string& name : open)
        lists.push_back(find_named(descriptions, by, name, true));
    // Unsigned on purpose: num below the names left wraps to a count no
    // singles can give, and the check answers false.
    const std::uint32_t choose_count = static_cast<std::uint32_t>(num) - static_cast<std::uint32_t>(open.size());
    // With num 5 and two names open, choose_count is 3; with num 1 it is 4294967295.
    return check_fit(descriptions, lists, pool_sequence(pool), choose_count, free_places);
}

FillResult fill_named(const ObjsDataManager& descriptions, NamedBy by, const std::vector<std::string>& names,
                      std::int32_t num, std::vector<Place> places, float random_filling_percentage,
                      const TasksList& list, const AddNamedTask& add_task)
{
    FillResult result;
    const std::size_t total = places.size();
    Pool pool = candidates_for_keys(descriptions, KeySet());

    // The named tasks: a fixed object of the name first, else a random pick
    // among every non-item description of it.
    for (const std::string& name : names) {
        if (places.empty())
            break;
        PlaceAndObject chosen;
        for (std::size_t k = 0; k < places.size(); ++k) {
            // An empty optional equals no string, so a fixed object without a description never
            // meets a presentation name.
            if (!places[k].obj_name.empty() && fixed_name(descriptions, by, places[k].obj_name) == name) {
                chosen = {true, k, places[k].obj_name};
                break;
            }
        }
        if (!chosen.found)
            chosen = pick_place_and_object(descriptions, find_named(descriptions, by, name, false), places);
        if (!chosen.found)
            continue;
        // Reads the place, so it must come before remove_at below, after which the index may name
        // another place or none.
        add_task(name, places[chosen.place]);
        pool_remove_named(descriptions, by, pool, name);
        result.objs.emplace_back(chosen.name, places[chosen.place], 0);
        remove_at(places, chosen.place);
    }

    place_fixed_left(pool, places, result.objs);

    // Random tasks up to num, each name once.
    ObjsDataManager::ObjDataList singles = pool_sequence(pool);
    // A num below 0 asks for no random tasks; cast as it is, -1 would be 4294967295 and tasks
    // would go on until objects or places ran out.
    const std::uint32_t wanted = num > 0 ? static_cast<std::uint32_t>(num) : 0;
    // count() rises through add_task, so list must be the one add_task fills. Named tasks count
    // too: with num 5 and two of them, three random ones are still wanted.
    while (!singles.empty() && !places.empty() && list.count() < wanted) {
        const RandomPlacement placed = place_random(descriptions, singles, places, 1, result.objs);
        // A pass without an object changes nothing by itself, so the loop relies on place_random
        // to shrink singles or places even then.
        if (!placed.obj)
            continue;
        const std::string name = drawn_name(descriptions, by, *placed.obj);
        add_task(name, placed.place);
        remove_drawn(descriptions, by, singles, name);
    }

    // singles has lost each drawn name by now, so a filler does not show what a random task asks
    // for.
    fill_to_share(descriptions, singles, places, total, random_filling_percentage, result.objs);
    return result;
}

std::vector<std::string> load_obj_list(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    std::vector<std::string> names;
    for (std::size_t i = 0;; ++i) {
        const std::string key = path + "/@obj" + std::to_string(i);
        // A gap ends the list: with obj0 and obj2 present and obj1 missing, obj2 is not read.
        if (!map.has(key))
            break;
        names.push_back(map.get(key));
    }
    return names;
}

void write_mode_and_names(nelvo::io::OStream& stream, std::uint32_t mode, const std::vector<std::string>& names)
{
    stream << std::uint8_t(0);
    stream.write_u32(mode);
    nelvo::io::write_string_list(stream, names.begin(), names.end(), static_cast<std::uint32_t>(names.size()));
}

void read_mode_and_names(nelvo::io::IStream& stream, std::uint32_t& mode, std::vector<std::string>& names)
{
    std::uint8_t version = 0;
    stream >> version;
    std::uint32_t value = 0;
    stream.read_u32(value);
    // mode changes only after a good read, so the caller's value survives a broken stream.
    if (!stream.failed())
        mode = value;
    nelvo::io::read_string_list(stream, names);
}

} // namespace nelvo::brannoc::logic
