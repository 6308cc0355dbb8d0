#pragma once
// The ambient sounds of a level. Stand-in: it remembers the list it was
// given and plays nothing, until the real player is built in its place.
#include <string>

namespace nelvo::brannoc::logic {
class Game;
}

namespace nelvo::brannoc::gui {

class LevelSoundsPlayer {
public:
    explicit LevelSoundsPlayer(logic::Game* game) : m_game(game) {}

    // Once per level, with the level's ambient sounds file.
    void init(const std::string& file) { m_file = file; }
    // Once a frame, paused or not.
    void update() {}
    const std::string& file() const { return m_file; }

private:
    logic::Game* m_game;
    std::string m_file;
};

} // namespace nelvo::brannoc::gui
