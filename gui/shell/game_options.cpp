/*
 * Holds the five player options in memory between the user configuration and the running game.
 * Building the model reads the keys through stored(), so a key that was missing exists by the time
 * apply() looks at it. Volume setters pass their value on to the sound code immediately, while the
 * three flags stay in the model until apply() acts on them. The holder owns the model and pushes
 * the loaded volumes out once, since the model's own constructor doesn't do so.
 */
#include "gui/shell/game_options.h"

#include "nelvo/brisko/app.h"
#include "nelvo/brisko/config.h"
#include "nelvo/brisko/sounds.h"

#include <algorithm>
#include <string>

namespace nelvo::brannoc {

namespace {

constexpr char key_full_screen[] = "screen/@full_screen";
constexpr char key_acceleration[] = "screen/@acceleration_3d";
constexpr char key_custom_cursors[] = "screen/@custom_cursors";
constexpr char key_sound_volume[] = "sound/@volume";
constexpr char key_music_volume[] = "music/@volume";

// The user configuration's value of key, the default written first when the
// key is missing.
template <class T>
T stored(const char* key, T fallback)
{
    nelvo::brisko::Config& user = nelvo::brisko::user_config();
    if (!user.exists(key))
        user.set(key, fallback);
    return user.get(key, fallback);
}

// A volume as the sliders can show it: a hand-edited file may hold any
// number.
std::int32_t stored_volume(const char* key)
{
    // The limit covers what is read, not what is stored: a file holding 250 gives 100 and one
    // holding -5 gives 0, while the file's number stays until apply() overwrites it.
    return std::clamp(stored(key, 50), 0, 100);
}

} // namespace

GameOptions::GameOptions(GameOptionsHolder* owner)
    : m_owner(owner), m_full_screen(stored(key_full_screen, false)),
      m_acceleration(stored(key_acceleration, true)), m_custom_cursors(stored(key_custom_cursors, true)),
      m_sound_volume(stored_volume(key_sound_volume)), m_music_volume(stored_volume(key_music_volume))
{
}

void GameOptions::set_sound_volume(std::int32_t percent)
{
    m_sound_volume = std::clamp(percent, 0, 100);
    nelvo::brisko::set_sound_volume(percent);
}

void GameOptions::set_music_volume(std::int32_t percent)
{
    m_music_volume = std::clamp(percent, 0, 100);
    nelvo::brisko::set_music_volume(percent);
}

void GameOptions::apply()
{
    // The comparison has to come before the set calls below. They overwrite the stored mode, and
    // afterwards the two sides would match and the display would never switch.
    nelvo::brisko::Config& user = nelvo::brisko::user_config();
    if (user.get(key_full_screen, false) != m_full_screen || user.get(key_acceleration, false) != m_acceleration)
        nelvo::brisko::switch_screen_mode(!m_full_screen, m_acceleration);
    nelvo::brisko::set_custom_cursors(m_custom_cursors);
    user.set(key_full_screen, m_full_screen);
    user.set(key_acceleration, m_acceleration);
    user.set(key_custom_cursors, m_custom_cursors);
    user.set(key_sound_volume, m_sound_volume);
    user.set(key_music_volume, m_music_volume);
}

// The holder passes itself on while still under construction; this works because the model's
// constructor just keeps the pointer and calls nothing through it.
GameOptionsHolder::GameOptionsHolder() : m_options(std::make_unique<GameOptions>(this))
{
    nelvo::brisko::set_sound_volume(m_options->sound_volume());
    nelvo::brisko::set_music_volume(m_options->music_volume());
}

GameOptionsHolder::~GameOptionsHolder() = default;

} // namespace nelvo::brannoc
