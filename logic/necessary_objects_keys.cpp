/*
 * Picks the objects for a task made of key groups and counts them by group title in the tasks
 * list. fill works through the groups in level order: fixed objects that carry the keys are taken
 * first, fill_group_at_random draws the rest, and after the last group come the fixed objects left
 * over and the fillers. The groups share one shrinking vector of places, so a place taken by one
 * group is gone for the next. can_always_fill tests the level without drawing anything and leaves
 * the final answer to check_groups. check_objects refuses groups the list could not keep apart or
 * no object could meet.
 */
#include "logic/necessary_objects_keys.h"

#include "logic/Game.h"
#include "logic/choice.h"
#include "logic/fit_graph.h"
#include "logic/tasks_list.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <algorithm>
#include <map>
#include <ostream>
#include <set>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsKeys> necessary_objects_keys_factory;

const ChooserRegistration by_keys_registration(PlayMode::by_keys, [](SearchPairsTaskMode, ImageType) {
    return std::make_shared<NecessaryObjectsKeys>();
});

// One object more to find in group's entry of the list, made at its first.
void add_object(TasksListGroups& list, const NecessaryObjectsKeys::Group& group)
{
    // Copies the entry, raises its count and hands it to add_group; a title met for the first time
    // starts from 0, so two objects of one group bring remaining to 2.
    const auto found = list.groups().find(group.title);
    TasksListGroups::Group entry =
        found != list.groups().end() ? found->second : TasksListGroups::Group{group.title, group.keys, 0};
    ++entry.remaining;
    list.add_group(group.title, entry);
}

// What filling one group works on.
struct GroupFill {
    const ObjsDataManager& descriptions;
    const NecessaryObjectsKeys::Group& group;
    std::vector<Place>& places;
    FillResult& result;
    TasksListGroups& list;
};

// Draws objects of the group among cands for free places it fits, spare
// (the candidates no fixed place holds) first, until remaining are placed or
// the places run out; the places given leave places.
void fill_group_at_random(GroupFill& f, const Pool& cands, const Pool& spare, std::uint32_t remaining)
{
    // Free places by candidate name, as indexes into f.places. They hold only while f.places keeps
    // its size and order, which is why taken places are gathered in used and removed after the
    // loop. A candidate that fits nowhere gets no entry.
    std::map<std::string, std::vector<std::size_t>> fits;
    for (const auto& [name, obj] : cands) {
        for (std::size_t k = 0; k < f.places.size(); ++k) {
            if (f.places[k].obj_name.empty() && obj->contain_keys(f.descriptions, f.places[k].keys))
                fits[name].push_back(k);
        }
    }
    std::set<std::size_t> used;
    const std::size_t free_count = count_free_places(f.places);

    std::vector<std::string> open;
    for (const auto& [name, obj] : spare) {
        if (fits.count(name))
            open.push_back(name);
    }
    // Each pass either places an object or drops a name from fits, so the loop ends. Names in fits
    // come from cands, so a refilled open has at least one name to draw. Example: one candidate
    // fits two of three free places and remaining is 3; two passes place it twice, the third finds
    // both places used and drops the name, and the loop stops with remaining at 1.
    while (remaining != 0 && !fits.empty() && used.size() != free_count) {
        if (open.empty()) {
            // Every spare object was drawn: objects drawn already may come again.
            for (const auto& [name, obj] : cands) {
                if (fits.count(name))
                    open.push_back(name);
            }
        }
        const std::size_t i = draw(open.size());
        const std::string name = open[i];
        auto& candidate_places = fits[name];
        candidate_places.erase(std::remove_if(candidate_places.begin(), candidate_places.end(),
                                              [&](std::size_t k) { return used.count(k) != 0; }),
                               candidate_places.end());
        if (!candidate_places.empty()) {
            const std::size_t k = candidate_places[draw(candidate_places.size())];
            f.result.objs.emplace_back(name, f.places[k], 0);
            add_object(f.list, f.group);
            --remaining;
            used.insert(k);
        } else {
            fits.erase(name);
        }
        remove_at(open, i);
    }
    // Highest index first: with 1 and 4 used, removing 1 first could leave 4 naming another place.
    for (auto k = used.rbegin(); k != used.rend(); ++k)
        remove_at(f.places, *k);
}

} // namespace

void NecessaryObjectsKeys::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    stream << std::uint8_t(0);
    stream.write_u32(static_cast<std::uint32_t>(m_groups.size()));
    for (const Group& group : m_groups) {
        stream << std::uint8_t(0) << group.title;
        stream.write_u32(group.num);
        group.keys.write(stream);
        if (stream.failed())
            return;
    }
}

void NecessaryObjectsKeys::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    m_groups.clear();
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        Group group;
        std::uint8_t group_version = 0;
        stream >> group_version >> group.title;
        stream.read_u32(group.num);
        group.keys.read(stream);
        // Tested before the push, so a group read in part is not kept; the whole groups before it
        // are.
        if (stream.failed())
            break;
        m_groups.push_back(std::move(group));
    }
}

void NecessaryObjectsKeys::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    NecessaryObjects::load(map, path);
    m_groups.clear();
    for (std::size_t i = 0;; ++i) {
        const std::string group_path = path + "/group" + std::to_string(i);
        if (!map.has(group_path + "/@num"))
            break;
        Group group;
        if (map.has(group_path + "/@title"))
            group.title = map.get(group_path + "/@title");
        // A negative num wraps, -1 to 4294967295, and can_always_fill then answers false because
        // more is wanted than there are free places.
        group.num = static_cast<std::uint32_t>(map.value_or_default<int>((group_path + "/@num").c_str(), 0));
        for (std::size_t j = 0;; ++j) {
            const std::string key = group_path + "/@key" + std::to_string(j);
            if (!map.has(key))
                break;
            group.keys.add(map.get(key));
        }
        m_groups.push_back(std::move(group));
    }
}

bool NecessaryObjectsKeys::check_objects(const ObjsDataManager::Data& data) const
{
    const ObjsDataManager descriptions(std::make_shared<ObjsDataManager::Data>(data));
    std::set<std::string> titles;
    for (const Group& group : m_groups) {
        // The tasks list files groups by title: two alike would merge into
        // one task that could never be completed.
        if (!titles.insert(group.title).second) {
            nelvo::log_info << "Duplicate group title: " << group.title << std::endl;
            return false;
        }
        // Descriptions barred from random drawing count too, since a fixed object may meet the
        // group.
        if (descriptions.find_by_keys(group.keys, false, true).empty()) {
            not_found("keys", "");
            group.keys.dump();
            return false;
        }
    }
    return true;
}

bool NecessaryObjectsKeys::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    std::vector<Place> free_places;
    for (const Place& place : places) {
        if (place.obj_name.empty())
            free_places.push_back(place);
    }
    // Marks fixed objects already counted, so that one carrying the keys of two groups counts for
    // the earlier group alone.
    std::vector<bool> used(places.size(), false);
    std::vector<GroupCandidates> lists;
    // 64 bits wide, so that the sum of several 32-bit counts does not wrap to a small number and
    // pass the test below.
    std::uint64_t wanted = 0;
    for (const Group& group : m_groups) {
        GroupCandidates list;
        list.candidates = pool_sequence(candidates_for_keys(descriptions, group.keys));
        list.use_counts.assign(list.candidates.size(), 0);
        std::uint32_t remaining = group.num;
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (used[k] || places[k].obj_name.empty())
                continue;
            // The test comes before the decrement, so index 0 is visited and an empty list is
            // skipped without wrapping.
            for (std::size_t c = list.candidates.size(); c-- > 0;) {
                if (list.candidates[c]->name != places[k].obj_name)
                    continue;
                used[k] = true;
                ++list.use_counts[c];
                if (remaining > 0)
                    --remaining;
                break;
            }
        }
        if (remaining > 0) {
            // Objects asked for and none to draw: the check of groups sees
            // nothing to place and would pass the level.
            if (list.candidates.empty())
                return false;
            list.to_place = remaining;
            lists.push_back(std::move(list));
            wanted += remaining;
        }
    }
    // Every object still wanted needs a free place of its own. Answering
    // here also keeps a huge num from a level file from spelling out one
    // vertex per object in the check of groups.
    if (wanted > free_places.size())
        return false;
    return check_groups(descriptions, lists, free_places);
}

FillResult NecessaryObjectsKeys::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    FillResult result;
    // Taken before places shrinks, because the filling percentage is a share of the whole level.
    const std::size_t total = places.size();
    auto list = std::make_shared<TasksListGroups>();
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    result.tasks_list = list;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    for (const Group& group : m_groups) {
        const Pool cands = candidates_for_keys(descriptions, group.keys);
        Pool spare = cands;
        std::uint32_t remaining = group.num;

        // Fixed objects of the group count first.
        for (std::size_t k = 0; k < places.size() && remaining != 0;) {
            const std::string& name = places[k].obj_name;
            const auto obj = name.empty() ? nullptr : descriptions.obj_data(name);
            if (!obj || !obj->contain_keys(descriptions, group.keys)) {
                ++k;
                continue;
            }
            result.objs.emplace_back(name, places[k], 0);
            add_object(*list, group);
            pool.erase(obj->name);
            spare.erase(obj->name);
            // name refers into places[k] and must not be used after this, so its uses come first.
            // k stays as it is, because another place may now stand at this index.
            remove_at(places, k);
            --remaining;
        }

        GroupFill f{descriptions, group, places, result, *list};
        fill_group_at_random(f, cands, spare, remaining);
        // What is left of pool becomes filler. An object of this group used as filler would stand
        // on the level without being counted in the list.
        remove_fitting(descriptions, pool, group.keys);
    }

    // Fixed objects no group took are still in places and are handled here, before fillers are
    // drawn for the free ones.
    place_fixed_left(pool, places, result.objs);
    ObjsDataManager::ObjDataList fillers = pool_sequence(pool);
    fill_to_share(descriptions, fillers, places, total, random_filling_percentage, result.objs);
    return result;
}

} // namespace nelvo::brannoc::logic
