#include "logic/place.h"

#include "logic/Game.h"
#include "logic/dynamic_obj.h"
#include "nelvo/io/stream.h"

#include <stdexcept>

namespace nelvo::brannoc::logic {

namespace {

// The fewest bytes a placement record can take: its fixed fields before the
// drawing values; only used to bound what a count may reserve.
constexpr std::size_t min_placement_bytes = 22;

} // namespace

Place::Place(const DynamicObj& obj, const AnimationKey& placement)
    : parent_id(obj.id()), placements(obj.states().size(), placement)
{
}

AnimationKey& Place::current_placement(const Game& game)
{
    if (placements.empty())
        throw std::logic_error("A level place without placements");
    if (parent_id.empty())
        return placements[0];
    auto parent = game.find_dyn_obj(parent_id).lock();
    // A parent that is missing, or whose state the place has no placement
    // for, leaves the place where it first was.
    if (!parent || parent->current_state() >= placements.size())
        return placements[0];
    return placements[parent->current_state()];
}

const AnimationKey& Place::current_placement(const Game& game) const
{
    return const_cast<Place*>(this)->current_placement(game);
}

void Place::write(nelvo::io::OStream& stream) const
{
    stream << version << parent_id;
    stream.write_u32(static_cast<std::uint32_t>(placements.size()));
    for (const AnimationKey& placement : placements) {
        placement.write(stream);
        if (stream.failed())
            return;
    }
    stream << obj_name << shadow << place_words[0] << place_words[1];
    keys.write(stream);
    stream << std::uint8_t(light_on ? 1 : 0);
}

void Place::read(nelvo::io::IStream& stream)
{
    *this = Place();
    std::uint8_t stored_version = 0;
    stream >> stored_version >> parent_id;
    std::uint32_t count = 0;
    if (!stream.read_count(count))
        return;
    placements.reserve(stream.reserve_bound(count, min_placement_bytes));
    for (std::uint32_t i = 0; i < count; ++i) {
        AnimationKey placement;
        placement.read(stream);
        if (stream.failed())
            return;
        placements.push_back(std::move(placement));
    }
    stream >> obj_name >> shadow >> place_words[0] >> place_words[1];
    keys.read(stream);
    if (stored_version != 0) {
        std::uint8_t lit = 0;
        stream >> lit;
        light_on = lit != 0;
    }
}

} // namespace nelvo::brannoc::logic
