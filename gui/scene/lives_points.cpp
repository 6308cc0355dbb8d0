/*
 * Moves a level's lives and points between the running game, a signed record and the unsigned pair
 * the campaign keeps.
 */
#include "gui/scene/lives_points.h"

#include "logic/Game.h"

namespace nelvo::brannoc {

LivesPoints LivesPoints::of_game(const logic::Game& game)
{
    return {game.lifes(), game.points()};
}

LivesPoints LivesPoints::from_carried(const std::pair<std::uint32_t, std::uint32_t>& carried)
{
    return {static_cast<std::int32_t>(carried.first), static_cast<std::int32_t>(carried.second)};
}

std::pair<std::uint32_t, std::uint32_t> LivesPoints::carried() const
{
    // Lives of -1 go out as 4294967295, which from_carried turns back into -1.
    return {static_cast<std::uint32_t>(lives), static_cast<std::uint32_t>(points)};
}

void copy_lives_points_to_game(const LivesPoints& record, logic::Game& game)
{
    game.set_lifes(record.lives);
    game.set_points(record.points);
}

} // namespace nelvo::brannoc
