#pragma once
// The outcome of a level: playing, complete or failed. The game updates it
// once a frame after its objects; the view watches its state and shows the
// level-complete or mission-failed screen.
#include "nelvo/io/object.h"

#include <cstdint>

namespace nelvo::brannoc::logic {

class Game;

class Mission : public nelvo::io::Object {
public:
    static constexpr const char type_name[] = "class nelvo::brannoc::logic::Mission";

    static constexpr std::int32_t state_playing = 1;
    static constexpr std::int32_t state_complete = 2;
    static constexpr std::int32_t state_failed = 3;

    Mission() = default;

    // Version byte 0, then the state as a u32.
    void write(nelvo::io::OStream& stream) const override;
    // Leaves the mission without a game until the game attaches itself.
    void read(nelvo::io::IStream& stream) override;
    // The rules, when "game/@auto_mission_complete" is on: the level is
    // complete once every task is found and the necessary action is done,
    // and fails once the player has no foul left, whatever the state was.
    virtual void update();

    void set_game(Game* game) { m_game = game; }
    Game* game() const { return m_game; }

    std::int32_t state() const { return m_state; }
    void complete() { m_state = state_complete; }
    void fail() { m_state = state_failed; }

private:
    Game* m_game = nullptr;
    std::int32_t m_state = state_playing;
};

} // namespace nelvo::brannoc::logic
