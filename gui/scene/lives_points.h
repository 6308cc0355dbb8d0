#pragma once
// The lives and points a campaign level hands on to the next. The scene
// desktop stores them in the player's campaign record when a level is
// completed; the game creator puts them back into the next new game while
// the record's carry-over flag is set.
#include <cstdint>
#include <utility>

namespace nelvo::brannoc {

namespace logic {
class Game;
}

struct LivesPoints {
    std::int32_t lives = 0;
    std::int32_t points = 0;

    LivesPoints() = default;
    LivesPoints(std::int32_t lives, std::int32_t points) : lives(lives), points(points) {}

    // The game's own pair.
    static LivesPoints of_game(const logic::Game& game);
    // The campaign record keeps the pair as unsigned 32-bit words; either way
    // the 32 bits are kept as they are.
    static LivesPoints from_carried(const std::pair<std::uint32_t, std::uint32_t>& carried);
    std::pair<std::uint32_t, std::uint32_t> carried() const;

    friend bool operator==(const LivesPoints& a, const LivesPoints& b)
    {
        return a.lives == b.lives && a.points == b.points;
    }
    friend bool operator!=(const LivesPoints& a, const LivesPoints& b) { return !(a == b); }
};

// Sets the game's lives and points to the record's; nothing else changes.
void copy_lives_points_to_game(const LivesPoints& record, logic::Game& game);

} // namespace nelvo::brannoc
