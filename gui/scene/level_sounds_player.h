#pragma once
// A level's ambient sounds: loops that play for the whole level and single
// sounds that come back at random intervals on the game's clock, so that
// they hold still while the game is paused. The scene desktop owns one
// player, fills it when the level has loaded, advances it every frame, and
// its destruction stops the loops.
//
// The list (the level's "data/sound/game/amb/<level>.xml", named by its
// description) is an XML file of entries "sounds/sound<i>" with "fname",
// "looped" and "time_interval" ("min;max" seconds, or one fixed number).
#include <cstdint>
#include <string>
#include <vector>

namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::gui {

struct LevelSound {
    std::string file_name;  // below the ambient sound folder
    bool looped = false;
    float interval_min = 0.0f;
    float interval_max = 0.0f;
    float next_time = 0.0f;      // the game clock at which a single sound plays next
    std::uint32_t instance = 0;  // a loop's playing handle; 0 = none
};

class LevelSoundsPlayer {
public:
    // game: the desktop's, not owned; it outlives the player.
    explicit LevelSoundsPlayer(const logic::Game* game) : m_game(game) {}
    // Stops the loops.
    ~LevelSoundsPlayer();
    LevelSoundsPlayer(const LevelSoundsPlayer&) = delete;
    LevelSoundsPlayer& operator=(const LevelSoundsPlayer&) = delete;

    // Reads the list and starts the loops; each single sound waits for its
    // first random interval. A list that does not load gives no sounds. The
    // list ends at the first entry that misses a key, and, with a warning,
    // at one whose "looped" is not a bool or whose name leaves the sound
    // folder. A single sound whose interval bounds are not both positive is
    // left out with a warning.
    void init(const std::string& file_name);
    // Plays each single sound that is due, once, and schedules it again.
    void update();

    const std::vector<LevelSound>& sounds() const { return m_sounds; }

private:
    float clock() const;
    void play(LevelSound& sound);
    void schedule(LevelSound& sound);

    const logic::Game* m_game;
    std::vector<LevelSound> m_sounds;
};

} // namespace nelvo::brannoc::gui
