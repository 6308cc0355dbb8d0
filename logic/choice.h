#pragma once
// The random choices the choosers share when they fill a level. Every draw
// takes nelvo::rand() modulo the number of candidates, and every removal
// from a sequence moves its last element into the hole, so a seeded
// generator gives the same level every time; the order of the draws is part
// of the contract.
//
//     Pool pool = candidates_for_keys(descriptions, KeySet());  // every randomable non-item
//     ObjDataList singles = pool_sequence(pool);
//     RandomPlacement placed = place_random(descriptions, singles, places, 1, result.objs);
//     if (placed.obj) remove_by_title(descriptions, singles, title_key_of(descriptions, *placed.obj));
//
// A place with a non-empty obj_name is fixed: its object is given; the
// others are free.
#include "logic/objs_data_manager.h"
#include "logic/place.h"
#include "logic/placed_obj.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace nelvo::brannoc::logic {

// Candidate descriptions kept by name.
using Pool = std::map<std::string, ObjsDataManager::ObjDataPtr>;

// A position among n candidates: nelvo::rand() modulo n (n above 0).
std::size_t draw(std::size_t n);

// Takes element i out of sequence: the last element moves into the hole.
template <class Sequence>
void remove_at(Sequence& sequence, std::size_t i)
{
    if (i + 1 != sequence.size())
        sequence[i] = std::move(sequence.back());
    sequence.pop_back();
}

// What a pick found: the index of the place in the sequence passed and the
// name of the description drawn for it.
struct PlaceAndObject {
    bool found = false;
    std::size_t place = 0;
    std::string name;
};

// For each free place, in order, the candidates that fit it; among the
// places with at least one, draw a place, then one of its candidates.
PlaceAndObject pick_place_and_object(const ObjsDataManager& descriptions,
                                     const ObjsDataManager::ObjDataList& candidates,
                                     const std::vector<Place>& places);

// What place_random placed: the description (empty when nothing was
// placed) and a copy of the place it went to.
struct RandomPlacement {
    ObjsDataManager::ObjDataPtr obj;
    Place place;
};

// Places one random member of pool: draws members until one fits some place
// (a member that fits nowhere leaves the pool), draws one of its places, and
// appends one PlacedObj per window index 0 … windows − 1 to placed. The place
// leaves places and the member leaves pool. Nothing is placed when the pool
// or the places run out.
RandomPlacement place_random(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& pool,
                             std::vector<Place>& places, std::uint32_t windows, std::vector<PlacedObj>& placed);

// Every randomable non-item description that carries the keys, by name; with
// an empty set, the whole pool of random objects.
Pool candidates_for_keys(const ObjsDataManager& descriptions, const KeySet& keys);

// Takes out of pool every description that carries the keys.
void remove_fitting(const ObjsDataManager& descriptions, Pool& pool, const KeySet& keys);

// Take out of list, from the last to the first, every description whose main
// presentation is name, or has the title key title.
void remove_by_presentation(ObjsDataManager::ObjDataList& list, const std::string& name);
void remove_by_title(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& list,
                     const std::string& title);

// pick_place_and_object among the non-item descriptions whose main
// presentation is name, or has the title key title (randomable or not).
PlaceAndObject pick_by_presentation(const ObjsDataManager& descriptions, const std::string& name,
                                    const std::vector<Place>& places);
PlaceAndObject pick_by_title(const ObjsDataManager& descriptions, const std::string& title,
                             const std::vector<Place>& places);

// Take out of pool every description, of any kind, whose main presentation
// is name, or has the title key title.
void pool_remove_presentation(const ObjsDataManager& descriptions, Pool& pool, const std::string& name);
void pool_remove_title(const ObjsDataManager& descriptions, Pool& pool, const std::string& title);

// The presentation data of the description's main presentation (empty when
// there is none), and its title key ("" then).
std::shared_ptr<PresentationData> presentation_of(const ObjsDataManager& descriptions, const ObjData& obj);
std::string title_key_of(const ObjsDataManager& descriptions, const ObjData& obj);

// The fixed places left, in the order a walk that removes each one meets
// them: each gives its object in window 0 to placed, its name leaves the
// pool and the place leaves places. These objects stand outside the task.
void place_fixed_left(Pool& pool, std::vector<Place>& places, std::vector<PlacedObj>& placed);

// Filler objects from fillers (place_random in one window) until fillers or
// places run out or the share of the total places filled reaches the random
// filling percentage.
void fill_to_share(const ObjsDataManager& descriptions, ObjsDataManager::ObjDataList& fillers,
                   std::vector<Place>& places, std::size_t total, float random_filling_percentage,
                   std::vector<PlacedObj>& placed);

// The pool's members in name order.
ObjsDataManager::ObjDataList pool_sequence(const Pool& pool);

// The places whose obj_name is empty.
std::size_t count_free_places(const std::vector<Place>& places);

} // namespace nelvo::brannoc::logic
