/*
 * Plans a level whose tasks are pairs of objects sharing a title. fill works through one shrinking
 * list of places: first a pair for each named title, then random pairs up to num, then the fixed
 * objects left, and last the fillers. Both pair stages go through make_pair, which turns to free
 * places only when no title has two fixed objects. A title leaves the pool once random pairs must
 * not use it again, and can_always_fill judges a level by running fill repeatedly.
 */
#include "logic/necessary_objects_pairs.h"

#include "logic/Game.h"
#include "logic/choice.h"
#include "logic/necessary_objects_lists.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

#include <algorithm>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsPairs> necessary_objects_pairs_factory;

// The image type plays no part here. The task mode has to come in through the constructor, because
// load adds only the titles to the base.
const ChooserRegistration search_pairs_registration(PlayMode::search_pairs, [](SearchPairsTaskMode task_mode, ImageType) {
    return std::make_shared<NecessaryObjectsPairs>(task_mode);
});

// How many times can_always_fill tries the level.
constexpr int fill_trials = 20;

// A place that may take part in a pair, with the candidates that may stand
// there.
struct Entry {
    // An index into the caller's places, good only until a place is taken out of that list.
    std::size_t place;
    std::vector<const ObjData*> candidates;
};

// The entries of one title; anchor is the position of its fixed entry, which
// is the first of the pair, or −1.
struct Group {
    std::vector<Entry> entries;
    std::ptrdiff_t anchor = -1;
};

const ObjData* candidate_named(const ObjsDataManager::ObjDataList& candidates, const std::string& name)
{
    for (const auto& candidate : candidates) {
        if (candidate->name == name)
            return candidate.get();
    }
    return nullptr;
}

// Collects, per title, the places that already hold one of its candidates. A title needs two of
// them to enter; anchor stays −1, so make_pair may draw any of them as the first.
std::vector<Group> fixed_groups(const NecessaryObjectsPairs::TitleCandidates& titles, const std::vector<Place>& places)
{
    std::vector<Group> groups;
    for (const auto& [title, candidates] : titles) {
        Group group;
        for (std::size_t p = 0; p < places.size(); ++p) {
            if (places[p].obj_name.empty())
                continue;
            if (const ObjData* obj = candidate_named(candidates, places[p].obj_name))
                group.entries.push_back({p, {obj}});
        }
        if (group.entries.size() >= 2)
            groups.push_back(std::move(group));
    }
    return groups;
}

// Runs only after fixed_groups came back empty, so a title has at most one fixed entry and a
// single anchor is enough. With one cup fixed and two free places that accept a cup, the group has
// three entries and the fixed one is sure to be in the pair.
std::vector<Group> open_groups(const ObjsDataManager& descriptions, const NecessaryObjectsPairs::TitleCandidates& titles,
                               const std::vector<Place>& places)
{
    std::vector<Group> groups;
    for (const auto& [title, candidates] : titles) {
        Group group;
        for (std::size_t p = 0; p < places.size(); ++p) {
            if (!places[p].obj_name.empty()) {
                if (const ObjData* obj = candidate_named(candidates, places[p].obj_name)) {
                    group.anchor = static_cast<std::ptrdiff_t>(group.entries.size());
                    group.entries.push_back({p, {obj}});
                }
                continue;
            }
            Entry entry{p, {}};
            for (const auto& candidate : candidates) {
                if (candidate->contain_keys(descriptions, places[p].keys))
                    entry.candidates.push_back(candidate.get());
            }
            if (!entry.candidates.empty())
                group.entries.push_back(std::move(entry));
        }
        if (group.entries.size() >= 2)
            groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace

NecessaryObjectsPairs::Pair NecessaryObjectsPairs::make_pair(const ObjsDataManager& descriptions,
                                                             const TitleCandidates& candidates,
                                                             std::vector<Place>& places,
                                                             std::vector<PlacedObj>& placed, TasksListPairs& list)
{
    std::vector<Group> groups = fixed_groups(candidates, places);
    if (groups.empty())
        groups = open_groups(descriptions, candidates, places);
    if (groups.empty())
        return {};

    const Group& group = groups[draw(groups.size())];
    const std::size_t count = group.entries.size();
    const std::size_t first = group.anchor >= 0 ? static_cast<std::size_t>(group.anchor) : draw(count);
    // Draws among the other entries without retrying. With four entries and first 1, the draws 0,
    // 1 and 2 stand for entries 0, 2 and 3. A group has at least two entries, so count - 1 is
    // never zero.
    std::size_t second = draw(count - 1);
    if (second >= first)
        ++second;

    Pair pair{true, {}};
    for (const std::size_t e : {first, second}) {
        const Entry& entry = group.entries[e];
        const ObjData* obj = entry.candidates[draw(entry.candidates.size())];
        placed.emplace_back(obj->name, places[entry.place], 0);
        if (e == first)
            pair.title = title_key_of(descriptions, *obj);
    }
    list.add_pair(pair.title);

    const std::size_t a = group.entries[first].place;
    const std::size_t b = group.entries[second].place;
    // The larger index goes first; taking out the smaller one first could shift the place that the
    // other index means.
    remove_at(places, std::max(a, b));
    remove_at(places, std::min(a, b));
    return pair;
}

void NecessaryObjectsPairs::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    write_mode_and_names(stream, m_task_mode, m_titles);
}

void NecessaryObjectsPairs::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    read_mode_and_names(stream, m_task_mode, m_titles);
}

void NecessaryObjectsPairs::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    NecessaryObjects::load(map, path);
    m_titles = load_obj_list(map, path);
}

bool NecessaryObjectsPairs::check_objects(const ObjsDataManager::Data& data) const
{
    // The manager is built on a shared pointer, so the data is copied for this check.
    const ObjsDataManager descriptions(std::make_shared<ObjsDataManager::Data>(data));
    for (const std::string& title : m_titles) {
        if (descriptions.find_by_title(title, false, true).empty())
            return not_found("title", title);
    }
    return true;
}

bool NecessaryObjectsPairs::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    // Each run gets its own copy of places, so one trial does not use up those of the next. The
    // count must equal num exactly: named titles that bring more pairs than num fail the level
    // too.
    for (int trial = 0; trial < fill_trials; ++trial) {
        const FillResult result = fill(game, places, 0);
        const auto list = std::dynamic_pointer_cast<TasksListPairs>(result.tasks_list);
        if (static_cast<std::int64_t>(list->titles().size()) != num())
            return false;
    }
    return true;
}

FillResult NecessaryObjectsPairs::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    FillResult result;
    const std::size_t total = places.size();
    auto list = std::make_shared<TasksListPairs>(m_task_mode);
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    result.tasks_list = list;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    // The named pairs look the descriptions up directly, so a title named
    // twice gives two pairs.
    for (const std::string& title : m_titles) {
        if (places.empty())
            break;
        const TitleCandidates candidates{{title, descriptions.find_by_title(title, true, true)}};
        const Pair pair = make_pair(descriptions, candidates, places, result.objs, *list);
        // Done in both task modes, so no random pair repeats a named title.
        if (pair.made)
            pool_remove_title(descriptions, pool, pair.title);
    }

    // Random pairs up to num; in task mode titles each title once.
    if (places.size() >= 2) {
        while (static_cast<std::int64_t>(list->titles().size()) < num()) {
            // Regrouped each round because the pool may have lost a title. The loop ends even when
            // titles may repeat, as every pair takes two places: with five places and num 3 it
            // stops after two pairs.
            TitleCandidates by_title;
            for (const auto& [name, obj] : pool)
                by_title[title_key_of(descriptions, *obj)].push_back(obj);
            const Pair pair = make_pair(descriptions, by_title, places, result.objs, *list);
            if (!pair.made)
                break;
            if (m_task_mode == TasksListPairs::task_mode_titles)
                pool_remove_title(descriptions, pool, pair.title);
            if (places.size() < 2)
                break;
        }
    }

    // Fixed objects are placed before any filler. total was taken before the pairs used up places,
    // so the filling share is reckoned on the whole level.
    place_fixed_left(pool, places, result.objs);
    ObjsDataManager::ObjDataList fillers = pool_sequence(pool);
    fill_to_share(descriptions, fillers, places, total, random_filling_percentage, result.objs);
    return result;
}

} // namespace nelvo::brannoc::logic
