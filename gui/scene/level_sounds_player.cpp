/*
 * Reads a level's sound list, starts its loops at once and replays the single sounds at random
 * intervals. A single sound's next_time is set by schedule, first from init and then from play
 * each time it sounds; update compares it with the game's clock. Loops are left out of that cycle
 * and keep a handle until the destructor stops them.
 */
#include "gui/scene/level_sounds_player.h"

#include "gears/settings_text.h"
#include "logic/Game.h"
#include "nelvo/brisko/sounds.h"
#include "nelvo/brisko/xml_path_map.h"
#include "nelvo/crt_random.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <cmath>
#include <exception>

namespace nelvo::brannoc::gui {

namespace {

nelvo::Logger level_sounds_log_warning("Brannoc.LevelSounds", nelvo::level_warning);

const std::string sound_folder = "data//sound//game//amb//";

} // namespace

LevelSoundsPlayer::~LevelSoundsPlayer()
{
    // Only loops need stopping, since a single sound ends by itself.
    for (const LevelSound& sound : m_sounds)
        if (sound.looped && sound.instance != 0)
            nelvo::brisko::stop_sound(sound.instance);
}

void LevelSoundsPlayer::init(const std::string& file_name)
{
    nelvo::brisko::XmlPathMap map;
    if (!map.load(file_name))
        return;
    // Entries must be numbered from 0 without gaps: with sound0, sound1 and sound3 in the file,
    // the last is never read. Loops need a time_interval key as well, though its value is not used
    // for them.
    for (unsigned i = 0;; ++i) {
        const std::string entry = "sounds/sound" + std::to_string(i);
        const std::string name_key = entry + "/@fname";
        const std::string looped_key = entry + "/@looped";
        const std::string interval_key = entry + "/@time_interval";
        if (!map.has(name_key) || !map.has(looped_key) || !map.has(interval_key))
            break;
        LevelSound sound;
        sound.file_name = map.get(name_key);
        // A damaged entry ends the list as a missing key does; the level
        // still starts.
        if (!nelvo::is_contained_name(sound.file_name)) {
            level_sounds_log_warning << file_name << ": " << entry << " names a sound outside its folder: '"
                                     << sound.file_name << "'" << std::endl;
            break;
        }
        try {
            sound.looped = map.value_or_default<bool>(looped_key.c_str(), false);
        } catch (const std::exception& e) {
            level_sounds_log_warning << file_name << ": " << entry << ": looped = '" << map.get(looped_key)
                                     << "': " << e.what() << std::endl;
            break;
        }
        const std::string interval = map.get(interval_key);
        const auto bounds = parse_point(interval);
        sound.interval_min = bounds.x;
        // One number without ";" is a fixed interval.
        sound.interval_max = interval.find(';') == std::string::npos ? bounds.x : bounds.y;
        // A single sound without a positive wait would play every frame and
        // take every sound slot; the rest of the list still plays.
        if (!sound.looped && !(sound.interval_min > 0.0f && sound.interval_max > 0.0f &&
                               std::isfinite(sound.interval_min) && std::isfinite(sound.interval_max))) {
            level_sounds_log_warning << file_name << ": " << entry << ": time_interval = '" << interval
                                     << "' is no positive time; the sound is left out" << std::endl;
            continue;
        }
        m_sounds.push_back(sound);
        // A loop starts now, while a single sound is only given a time, so a level does not open
        // with all of them at once.
        if (sound.looped)
            play(m_sounds.back());
        else
            schedule(m_sounds.back());
    }
}

void LevelSoundsPlayer::update()
{
    const float now = clock();
    // A sound that is long overdue plays once, because play schedules it from the present clock
    // and not from the missed time.
    for (LevelSound& sound : m_sounds)
        if (!sound.looped && sound.next_time <= now)
            play(sound);
}

float LevelSoundsPlayer::clock() const
{
    return m_game ? m_game->time() : 0.0f;
}

void LevelSoundsPlayer::play(LevelSound& sound)
{
    sound.instance = nelvo::brisko::play_sound(sound_folder + sound.file_name, sound.looped);
    if (!sound.looped)
        schedule(sound);
}

void LevelSoundsPlayer::schedule(LevelSound& sound)
{
    const int r = nelvo::rand();
    // The random number picks a point between the bounds: with "5;15" and a draw of half rand_max
    // the sound is due 10 seconds from now. Equal bounds give exactly that wait, and bounds in
    // reverse order still give a time between them.
    sound.next_time = clock() + sound.interval_min +
                      static_cast<float>(r) * (sound.interval_max - sound.interval_min) /
                          static_cast<float>(nelvo::rand_max);
}

} // namespace nelvo::brannoc::gui
