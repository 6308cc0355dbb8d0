#include "logic/necessary_objects_titles.h"

#include "logic/Game.h"
#include "logic/choice.h"
#include "logic/fit_graph.h"
#include "logic/necessary_objects_lists.h"
#include "logic/tasks_list_titles.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/codepage.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"
#include "nelvo/log.h"

#include <algorithm>
#include <ostream>

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsTitles> necessary_objects_titles_factory;

const ChooserRegistration by_title_registration(PlayMode::by_title, [](SearchPairsTaskMode, ImageType) {
    return std::make_shared<NecessaryObjectsTitles>();
});

ObjsDataManager descriptions_of(const Game& game)
{
    return ObjsDataManager(game.objs_data() ? game.objs_data() : std::make_shared<ObjsDataManager::Data>());
}

// The title of the description named name; "" when there is none.
std::string title_of(const ObjsDataManager& descriptions, const std::string& name)
{
    const auto obj = descriptions.obj_data(name);
    return obj ? title_key_of(descriptions, *obj) : std::string();
}

} // namespace

void NecessaryObjectsTitles::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    stream << std::uint8_t(0);
    nelvo::io::write_string_list(stream, m_titles.begin(), m_titles.end(),
                                 static_cast<std::uint32_t>(m_titles.size()));
}

void NecessaryObjectsTitles::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    std::uint8_t version = 0;
    stream >> version;
    nelvo::io::read_string_list(stream, m_titles);
}

void NecessaryObjectsTitles::load(const nelvo::brisko::XmlPathMap& map, const std::string& path)
{
    NecessaryObjects::load(map, path);
    m_titles = load_obj_list(map, path);
}

bool NecessaryObjectsTitles::check_objects(const ObjsDataManager::Data& data) const
{
    // The Latin "c" after "объект" is what the level designers' tools look for.
    static const std::string message =
        nelvo::narrow(nelvo::from_utf8("Не найден объект c item = false и title = "));
    const ObjsDataManager descriptions(std::make_shared<ObjsDataManager::Data>(data));
    for (const std::string& title : m_titles) {
        if (descriptions.find_by_title(title, false, true).empty()) {
            nelvo::log_info << message << title << std::endl;
            return false;
        }
    }
    return true;
}

bool NecessaryObjectsTitles::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    std::vector<std::string> open = m_titles;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    std::vector<Place> free_places;
    for (const Place& place : places) {
        if (place.obj_name.empty()) {
            free_places.push_back(place);
            continue;
        }
        const std::string title = title_of(descriptions, place.obj_name);
        auto named = std::find(open.begin(), open.end(), title);
        if (named != open.end()) {
            open.erase(named);
            pool_remove_title(descriptions, pool, title);
        } else {
            pool.erase(place.obj_name);
        }
    }

    std::vector<ObjsDataManager::ObjDataList> lists;
    lists.reserve(open.size());
    for (const std::string& title : open)
        lists.push_back(descriptions.find_by_title(title, true, true));
    // Unsigned on purpose: num below the titles left wraps to a count no
    // singles can give, and the check answers false.
    const std::uint32_t choose_count =
        static_cast<std::uint32_t>(num()) - static_cast<std::uint32_t>(open.size());
    return check_fit(descriptions, lists, pool_sequence(pool), choose_count, free_places);
}

FillResult NecessaryObjectsTitles::fill(Game& game, std::vector<Place> places, float random_filling_percentage) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    FillResult result;
    const std::size_t total = places.size();
    auto list = std::make_shared<TasksListTitles>();
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    result.tasks_list = list;
    Pool pool = candidates_for_keys(descriptions, KeySet());

    auto take_place = [&](const std::string& name, std::size_t index) {
        result.objs.emplace_back(name, places[index], 0);
        places[index] = std::move(places.back());
        places.pop_back();
    };

    // The named titles: a fixed object of the title first, else a random
    // pick among every non-item description of that title.
    for (const std::string& title : m_titles) {
        if (places.empty())
            break;
        PlaceAndObject chosen;
        for (std::size_t k = 0; k < places.size(); ++k) {
            if (!places[k].obj_name.empty() && title_of(descriptions, places[k].obj_name) == title) {
                chosen = {true, k, places[k].obj_name};
                break;
            }
        }
        if (!chosen.found && count_free_places(places) > 0)
            chosen = pick_by_title(descriptions, title, places);
        if (!chosen.found)
            continue;
        list->add_title(title);
        pool_remove_title(descriptions, pool, title);
        take_place(chosen.name, chosen.place);
    }

    // The fixed objects left stand outside the task.
    for (std::size_t k = 0; k < places.size();) {
        if (places[k].obj_name.empty()) {
            ++k;
            continue;
        }
        pool.erase(places[k].obj_name);
        take_place(places[k].obj_name, k);
    }

    // Random titles up to num, each title once.
    ObjsDataManager::ObjDataList singles = pool_sequence(pool);
    const std::uint32_t wanted = num() > 0 ? static_cast<std::uint32_t>(num()) : 0;
    while (!singles.empty() && !places.empty() && list->count() < wanted) {
        const RandomPlacement placed = place_random(descriptions, singles, places, 1, result.objs);
        if (!placed.obj)
            continue;
        const std::string title = title_key_of(descriptions, *placed.obj);
        list->add_title(title);
        remove_by_title(descriptions, singles, title);
    }

    // Fillers up to the share of places asked for.
    const float share = random_filling_percentage * 0.01f;
    while (!singles.empty() && !places.empty()) {
        const std::size_t filled = total - places.size();
        if (share <= static_cast<float>(filled) / static_cast<float>(total))
            break;
        place_random(descriptions, singles, places, 1, result.objs);
    }
    return result;
}

} // namespace nelvo::brannoc::logic
