#include "logic/necessary_objects_differences.h"

#include "logic/Game.h"
#include "logic/choice.h"
#include "logic/fit_graph.h"
#include "logic/tasks_list_kinds.h"
#include "nelvo/crt_random.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/stream.h"

namespace nelvo::brannoc::logic {

namespace {

nelvo::Factory<NecessaryObjectsDifferences> necessary_objects_differences_factory;

const ChooserRegistration search_differences_registration(
    PlayMode::search_differences,
    [](SearchPairsTaskMode, ImageType) { return std::make_shared<NecessaryObjectsDifferences>(); });

// Puts a random member of pool on a random free place it fits; a free place
// no member fits is passed over. False when the pool or the free places run
// out first.
bool random_step(const ObjsDataManager& descriptions, Pool& pool, std::vector<std::size_t>& free,
                 std::vector<Place>& places)
{
    if (pool.empty())
        return false;
    while (!free.empty()) {
        const std::size_t i = draw(free.size());
        const std::size_t index = free[i];
        remove_at(free, i);
        ObjsDataManager::ObjDataList fitting;
        for (const auto& [name, obj] : pool) {
            if (obj->contain_keys(descriptions, places[index].keys))
                fitting.push_back(obj);
        }
        if (fitting.empty())
            continue;
        const auto& chosen = fitting[draw(fitting.size())];
        places[index].obj_name = chosen->name;
        pool.erase(chosen->name);
        return true;
    }
    return false;
}

} // namespace

void NecessaryObjectsDifferences::write(nelvo::io::OStream& stream) const
{
    NecessaryObjects::write(stream);
    stream << std::uint8_t(0);
}

void NecessaryObjectsDifferences::read(nelvo::io::IStream& stream)
{
    NecessaryObjects::read(stream);
    std::uint8_t version = 0;
    stream >> version;
}

bool NecessaryObjectsDifferences::check_objects(const ObjsDataManager::Data&) const
{
    return true;
}

bool NecessaryObjectsDifferences::can_always_fill(Game& game, const std::vector<Place>& places) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    Pool pool = candidates_for_keys(descriptions, KeySet());
    std::vector<Place> free_places;
    for (const Place& place : places) {
        if (place.obj_name.empty())
            free_places.push_back(place);
        else
            pool.erase(place.obj_name);
    }
    // Unsigned on purpose, as the counts are: a negative num asks for more
    // than any level holds.
    const auto wanted = static_cast<std::uint32_t>(num());
    const auto fixed = static_cast<std::uint32_t>(places.size() - free_places.size());
    if (fixed >= wanted)
        return true;
    return check_fit(descriptions, {}, pool_sequence(pool), wanted - fixed, free_places);
}

FillResult NecessaryObjectsDifferences::fill(Game& game, std::vector<Place> places,
                                             float random_filling_percentage) const
{
    const ObjsDataManager descriptions = descriptions_of(game);
    FillResult result;
    const auto total = static_cast<std::uint32_t>(places.size());
    Pool pool = candidates_for_keys(descriptions, KeySet());
    std::vector<std::size_t> free;
    for (std::size_t i = 0; i < places.size(); ++i) {
        if (places[i].obj_name.empty())
            free.push_back(i);
        else
            pool.erase(places[i].obj_name);
    }
    auto k = static_cast<std::uint32_t>(places.size() - free.size());

    // Random objects up to the share of places asked for; from then on they
    // count as fixed objects.
    const float share = random_filling_percentage * 0.01f;
    while (total != 0 && static_cast<float>(k) / static_cast<float>(total) < share) {
        if (!random_step(descriptions, pool, free, places))
            break;
        ++k;
    }

    // Selection sampling: each of the k objects left becomes a difference
    // with the chance remaining / k. The game's generator gives 0 … 32767,
    // so x stays within [0, 1].
    const float r = 1.0f / 32767.0f;
    std::uint32_t remaining = static_cast<std::uint32_t>(num());
    for (const Place& place : places) {
        if (place.obj_name.empty() || !descriptions.obj_exist(place.obj_name))
            continue;
        const auto obj = descriptions.obj_data(place.obj_name);
        const auto presentation = descriptions.presentation_data(obj->main_presentation());
        const float x = static_cast<float>(nelvo::rand()) * r;
        const bool difference = remaining > 0 &&
                                static_cast<float>(remaining) / static_cast<float>(k) >= x && !obj->item &&
                                presentation && presentation->takeable;
        if (difference) {
            const auto window = static_cast<std::uint32_t>(nelvo::rand() & 1);
            result.objs.emplace_back(place.obj_name, place, window);
            --remaining;
        } else {
            result.objs.emplace_back(place.obj_name, place, 0);
            result.objs.emplace_back(place.obj_name, place, 1);
        }
        --k;
    }

    auto list = std::make_shared<TasksListDifferences>(static_cast<std::uint32_t>(num()) - remaining);
    list->set_output_group(static_cast<std::uint32_t>(output_group()));
    result.tasks_list = list;
    return result;
}

} // namespace nelvo::brannoc::logic
