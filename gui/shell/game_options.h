#pragma once
// The options model the options screen edits: full screen, 3D acceleration,
// the game's own cursors and the two volumes (percent), kept in the user
// configuration. The volumes take effect while they change; the screen mode
// and the cursors, and the stored values, only when the options are applied.
//
//     GameOptionsHolder holder;
//     holder.options().set_music_volume(30);   // heard at once
//     holder.options().set_full_screen(false);
//     holder.options().apply();                 // switches the display, stores all five
#include <cstdint>
#include <memory>

namespace nelvo::brannoc {

class GameOptionsHolder;

class GameOptions {
public:
    // Each key the user configuration lacks gets the model's default (full
    // screen off, acceleration on, custom cursors on, both volumes 50), then
    // every value is read.
    explicit GameOptions(GameOptionsHolder* owner);

    GameOptionsHolder* owner() const { return m_owner; }

    bool full_screen() const { return m_full_screen; }
    void set_full_screen(bool on) { m_full_screen = on; }
    bool acceleration() const { return m_acceleration; }
    void set_acceleration(bool on) { m_acceleration = on; }
    bool custom_cursors() const { return m_custom_cursors; }
    void set_custom_cursors(bool on) { m_custom_cursors = on; }
    std::int32_t sound_volume() const { return m_sound_volume; }
    // Stored and heard at once.
    void set_sound_volume(std::int32_t percent);
    std::int32_t music_volume() const { return m_music_volume; }
    void set_music_volume(std::int32_t percent);

    // Switches the display when the screen mode differs from the stored one,
    // applies the cursors, then writes all five values.
    void apply();

private:
    GameOptionsHolder* m_owner;
    bool m_full_screen;
    bool m_acceleration;
    bool m_custom_cursors;
    std::int32_t m_sound_volume;
    std::int32_t m_music_volume;
};

class GameOptionsHolder {
public:
    // The model, its volumes applied at once.
    GameOptionsHolder();
    ~GameOptionsHolder();
    GameOptionsHolder(const GameOptionsHolder&) = delete;
    GameOptionsHolder& operator=(const GameOptionsHolder&) = delete;

    GameOptions& options() { return *m_options; }

private:
    std::unique_ptr<GameOptions> m_options;
};

} // namespace nelvo::brannoc
