#pragma once
// The chooser of the search for differences (play mode "search_differences").
// The level shows one scene in two windows; an object placed in both is
// common to the pictures, one placed in a single window is a difference.
// Random objects first fill free places up to the random filling
// percentage; then each object on the level becomes a difference with the
// chance that gives num differences in all (selection sampling).
//
//     <necessary_objects num="5" output_group="5"/>
#include "logic/necessary_objects.h"

#include <vector>

namespace nelvo::brannoc::logic {

class NecessaryObjectsDifferences : public NecessaryObjects {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::NecessaryObjectsDifferences";

    NecessaryObjectsDifferences() = default;
    NecessaryObjectsDifferences(const NecessaryObjectsDifferences&) = default;

    // The base record, then version byte 0.
    void write(nelvo::io::OStream& stream) const override;
    void read(nelvo::io::IStream& stream) override;

    // True when the fixed objects make num, else whether the free places
    // always take the rest from the random objects.
    bool can_always_fill(Game& game, const std::vector<Place>& places) const override;
    // Every object appears once per window, except the differences, which
    // appear in one window drawn at random; the tasks list counts them.
    FillResult fill(Game& game, std::vector<Place> places, float random_filling_percentage) const override;
    // Always true: the task names no object.
    bool check_objects(const ObjsDataManager::Data& descriptions) const override;
};

} // namespace nelvo::brannoc::logic
