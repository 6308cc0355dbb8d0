/*
 * Chooses at random which described objects go to which places, matching them by the places' keys.
 * The pick functions only report a choice and leave their lists alone, while the place functions
 * append to the placed list and take what they used out of the places and the pool or list.
 * Objects can be held in a pool keyed by name, for removal by name, or in a list, for drawing by
 * index; pool_sequence turns the first into the second.
 */
#include "logic/choice.h"

#include "nelvo/crt_random.h"

namespace nelvo::brannoc::logic {

// Gives an index from 0 to n - 1: a random number of 17 with n = 5 gives 2. n must not be 0, so
// callers test for an empty list first.
std::size_t draw(std::size_t n)
{
    return static_cast<std::size_t>(nelvo::rand()) % n;
}

namespace {

template <class Test>
void remove_from_last(ObjsDataManager::ObjDataList& list, Test test)
{
    // Goes from the end down, so that a removal disturbs only positions already tested and no
    // element is skipped. The index is compared before it is decremented, which lets an unsigned
    // counter stop after 0 and skips an empty list altogether.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (test(*list[i]))
            remove_at(list, i);
    }
}

void pool_remove(Pool& pool, const ObjsDataManager::ObjDataList& found)
{
    for (const auto& obj : found)
        pool.erase(obj->name);
}

} // namespace

// Draws a place first and then an object among those that fit it, so places are equally likely
// however many objects suit them. With one place fitting 1 object and another fitting 4, each
// place has a chance of 1/2, and each of the 4 objects gets 1/8.
PlaceAndObject pick_place_and_object(const ObjsDataManager& descriptions,
                                     const ObjsDataManager::ObjDataList& candidates,
                                     const std::vector<Place>& places)
{
    struct Kept {
        // Index into the caller's places, not into kept, so it can be returned as it is.
        std::size_t place;
        // Borrowed from candidates, which outlives the call; the result carries the name instead
        // of a pointer.
        std::vector<const ObjData*> fitting;
    };
    std::vector<Kept> kept;
    for (std::size_t p = 0; p < places.size(); ++p) {
        if (!places[p].obj_name.empty())
            continue;
        Kept entry{p, {}};
        for (const auto& candidate : candidates) {
            if (candidate->contain_keys(descriptions, places[p].keys))
                entry.fitting.push_back(candidate.get());
        }
        if (!entry.fitting.empty())
            kept.push_back(std::move(entry));
    }
    if (kept.empty())
        return {};
    const Kept& chosen = kept[draw(kept.size())];
    const ObjData* obj = chosen.fitting[draw(chosen.fitting.size())];
    return {true, chosen.place, obj->name};
}

// Draws an object first and then one of the places that fit it, the reverse of
// pick_place_and_object. It does not look at a place's obj_name, so places with a fixed object
// should be taken out beforehand, as place_fixed_left does.
RandomPlacement place_random(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& pool,
                             std::vector<Place>& places, std::uint32_t windows, std::vector<PlacedObj>& placed)
{
    std::size_t member = 0;
    std::vector<std::size_t> fits;
    while (!pool.empty() && !places.empty()) {
        member = draw(pool.size());
        for (std::size_t p = 0; p < places.size(); ++p) {
            if (pool[member]->contain_keys(descriptions, places[p].keys))
                fits.push_back(p);
        }
        if (!fits.empty())
            break;
        // An object that fits no remaining place is dropped from the pool for good, so each round
        // either finds a fit or shortens the pool and the loop must end.
        remove_at(pool, member);
    }
    if (fits.empty())
        return {};

    const std::size_t p = fits[draw(fits.size())];
    // Taken before the removals below, after which member and p no longer lead to the chosen
    // entries.
    RandomPlacement result{pool[member], places[p]};
    // The same object and place are recorded once for each window, numbered from 0; with windows =
    // 2 that makes entries 0 and 1.
    for (std::uint32_t w = 0; w < windows; ++w)
        placed.emplace_back(result.obj->name, result.place, w);
    remove_at(places, p);
    remove_at(pool, member);
    return result;
}

Pool candidates_for_keys(const ObjsDataManager& descriptions, const KeySet& keys)
{
    Pool pool;
    for (auto& obj : descriptions.find_by_keys(keys, true, true))
        pool.emplace(obj->name, obj);
    return pool;
}

void remove_fitting(const ObjsDataManager& descriptions, Pool& pool, const KeySet& keys)
{
    for (auto it = pool.begin(); it != pool.end();) {
        // erase hands back the next valid iterator; advancing the erased one would be undefined.
        if (it->second->contain_keys(descriptions, keys))
            it = pool.erase(it);
        else
            ++it;
    }
}

void remove_by_presentation(ObjsDataManager::ObjDataList& list, const std::string& name)
{
    remove_from_last(list, [&](const ObjData& obj) { return obj.main_presentation() == name; });
}

void remove_by_title(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& list,
                     const std::string& title)
{
    remove_from_last(list, [&](const ObjData& obj) {
        const auto data = presentation_of(descriptions, obj);
        // An object without presentation data is kept, whatever the title.
        return data && data->title_key == title;
    });
}

PlaceAndObject pick_by_presentation(const ObjsDataManager& descriptions, const std::string& name,
                                    const std::vector<Place>& places)
{
    return pick_place_and_object(descriptions, descriptions.find_by_presentation(name, false, true), places);
}

PlaceAndObject pick_by_title(const ObjsDataManager& descriptions, const std::string& title,
                             const std::vector<Place>& places)
{
    return pick_place_and_object(descriptions, descriptions.find_by_title(title, false, true), places);
}

void pool_remove_presentation(const ObjsDataManager& descriptions, Pool& pool, const std::string& name)
{
    pool_remove(pool, descriptions.find_by_presentation(name, false, false));
}

void pool_remove_title(const ObjsDataManager& descriptions, Pool& pool, const std::string& title)
{
    pool_remove(pool, descriptions.find_by_title(title, false, false));
}

std::shared_ptr<PresentationData> presentation_of(const ObjsDataManager& descriptions, const ObjData& obj)
{
    return descriptions.presentation_data(obj.main_presentation());
}

std::string title_key_of(const ObjsDataManager& descriptions, const ObjData& obj)
{
    const auto data = presentation_of(descriptions, obj);
    return data ? data->title_key : std::string();
}

void place_fixed_left(Pool& pool, std::vector<Place>& places, std::vector<PlacedObj>& placed)
{
    for (std::size_t k = 0; k < places.size();) {
        if (places[k].obj_name.empty()) {
            ++k;
            continue;
        }
        // Taken out of the pool so that a later random choice from it does not place the same
        // object again.
        pool.erase(places[k].obj_name);
        placed.emplace_back(places[k].obj_name, places[k], 0);
        // k stays where it is, because another place not yet looked at has moved into this
        // position.
        remove_at(places, k);
    }
}

void fill_to_share(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& fillers,
                   std::vector<Place>& places, std::size_t total, float random_filling_percentage,
                   std::vector<PlacedObj>& placed)
{
    const float share = random_filling_percentage * 0.01f;
    while (!fillers.empty() && !places.empty()) {
        const std::size_t filled = total - places.size();
        if (share <= static_cast<float>(filled) / static_cast<float>(total))
            break;
        // A call that places nothing has emptied fillers, so the loop ends in that case too.
        place_random(descriptions, fillers, places, 1, placed);
    }
}

// The list is a separate container, so removing entries from it while placing leaves the pool as
// it was.
ObjsDataManager::ObjDataList pool_sequence(const Pool& pool)
{
    ObjsDataManager::ObjDataList sequence;
    sequence.reserve(pool.size());
    for (const auto& [name, obj] : pool)
        sequence.push_back(obj);
    return sequence;
}

std::size_t count_free_places(const std::vector<Place>& places)
{
    std::size_t free = 0;
    // Free means an empty obj_name, the same test as in pick_place_and_object and
    // place_fixed_left.
    for (const Place& place : places)
        free += place.obj_name.empty() ? 1 : 0;
    return free;
}

} // namespace nelvo::brannoc::logic
