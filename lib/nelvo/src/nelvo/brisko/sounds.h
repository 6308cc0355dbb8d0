#pragma once
// Sounds by name and the music helpers. The game plays an effect by the file
// name of a sound a resource group loaded and keeps a handle to stop it; it
// never sees the engine's sound ids.
//
//     std::uint32_t click = nelvo::brisko::play_sound("sound/game/click.ogg", false);
//     ...
//     nelvo::brisko::stop_sound(click);
//
// A sound that was never loaded answers 0 and leaves a 50-byte silent WAV
// file below the per-user product folder, named after the sound
// (<product>/sound/game/click.wav), so that missing sounds show up where a
// developer can find them. Nothing is written without a product folder, for
// a name that is absolute or climbs with "..", or over an existing file.
#include <cstdint>
#include <string>

namespace Vivra {
class SoundManager;
class MusicInterface;
} // namespace Vivra

namespace nelvo::brisko {

// The application's sound manager and music interface, unless a test
// installed its own (nulls go back to the application's).
Vivra::SoundManager* sound_manager();
Vivra::MusicInterface* music_interface();
void set_audio_for_testing(Vivra::SoundManager* sounds, Vivra::MusicInterface* music);

// The application's effects and music volumes, in percent; a value outside
// 0 to 100 (from a hand-edited file) is taken as its nearest end.
void set_sound_volume(int percent);
void set_music_volume(int percent);

// A new playing instance of the loaded sound name (any extension, "/" or "\"
// separators): its handle, never 0; 0 when the sound is not loaded or no
// instance is free. Instances that stopped sounding are released here.
std::uint32_t play_sound(const std::string& name, bool loop);
// Stops and releases the handle's instance; an unknown handle does nothing.
void stop_sound(std::uint32_t handle);
// Tests: how many handles are registered; the next handle to hand out.
std::size_t registered_sound_count();
void set_next_sound_handle_for_testing(std::uint32_t handle);
// Stops and releases every registered instance.
void stop_all_sounds();

// Music tracks by id; load_music hands out the ids from one module counter
// and answers the id even when the file does not load (the interface then
// ignores the id).
std::int32_t load_music(const std::string& file);
void fade_in_music(std::int32_t id, std::int32_t offset, double speed, bool no_loop);
void fade_out_music(std::int32_t id, bool stop_when_faded, double speed);
bool music_playing(std::int32_t id);
void unload_music(std::int32_t id);

} // namespace nelvo::brisko
