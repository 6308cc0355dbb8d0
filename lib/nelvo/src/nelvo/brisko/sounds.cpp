/*
 * Plays sound effects and music through the application's managers, or through substitutes set for
 * tests. play_sound turns a name into a source key, spawns an instance and files it under a
 * handle, which stop_sound later takes. Music calls go straight to the music interface with ids
 * counted here. All of it shares one Audio state that has no lock, so calls belong on one thread.
 */
#include "nelvo/brisko/sounds.h"

#include "engine/app/VivraAppBase.h"
#include "engine/sound/MusicInterface.h"
#include "engine/sound/SoundManager.h"
#include "nelvo/brisko/path_manager.h"
#include "nelvo/folders.h"
#include "nelvo/path.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace nelvo::brisko {

namespace {

struct Audio {
    Vivra::SoundManager* sounds = nullptr;
    Vivra::MusicInterface* music = nullptr;
    // Spawned instances by handle. A finished one stays until the next play_sound sweeps it out or
    // a stop call releases it.
    std::map<std::uint32_t, Vivra::SoundInstance*> playing;
    std::uint32_t next_handle = 1;
    std::int32_t next_music_id = 1;
};

Audio& audio()
{
    static Audio instance;
    return instance;
}

// Callers drop the map entry straight afterwards, so that no handle leads to a recycled instance.
void release(Vivra::SoundInstance* instance)
{
    instance->Halt();
    instance->Recycle();
}

// "sound\game\click.ogg" -> "sound\game\click".
std::string source_key(const std::string& name)
{
    const std::size_t slash = name.rfind('\\');
    const std::size_t dot = name.rfind('.');
    // The dot counts only after the last backslash: "sound\v1.2\click" keeps its full text, since
    // that dot belongs to a folder. Forward slashes are not considered here, so play_sound
    // converts them first.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        return name.substr(0, dot);
    return name;
}

// A silent 16-bit mono PCM WAV of two samples, 50 bytes.
void write_placeholder(const std::string& key)
{
    std::string relative = key;
    for (char& c : relative)
        if (c == '\\')
            c = '/';
    const std::string product = PathManager::product_path();
    // With an empty product path the file would land relative to the working directory, so nothing
    // is written then.
    if (product.empty() || relative.empty() || !is_contained_name(relative))
        return;
    const std::string file = product + relative + ".wav";
    if (!create_directories(file))
        return;
    static const unsigned char bytes[50] = {
        'R', 'I', 'F', 'F', 42, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 18, 0, 0, 0, 1, 0, 1, 0, 0x22, 0x56,
        0, 0, 0x44, 0xAC, 0, 0, 2, 0, 16, 0, 0, 0, 'd', 'a', 't', 'a', 4, 0, 0, 0, 0, 0, 0, 0};
    // An existing file or a link in its place is left alone.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const bool written = ::write(fd, bytes, sizeof bytes) == static_cast<ssize_t>(sizeof bytes);
    ::close(fd);
    // A partial file would make O_EXCL refuse every later attempt, so it is removed and the next
    // play can try again.
    if (!written)
        ::unlink(file.c_str());
}

} // namespace

Vivra::SoundManager* sound_manager()
{
    // A manager set for tests wins over the application's. The result is null while there is
    // neither, and callers check for that.
    if (audio().sounds)
        return audio().sounds;
    return Vivra::gVivraApp ? Vivra::gVivraApp->soundManager : nullptr;
}

Vivra::MusicInterface* music_interface()
{
    if (audio().music)
        return audio().music;
    return Vivra::gVivraApp ? Vivra::gVivraApp->musicInterface : nullptr;
}

void set_audio_for_testing(Vivra::SoundManager* sounds, Vivra::MusicInterface* music)
{
    audio().sounds = sounds;
    audio().music = music;
}

void set_sound_volume(int percent)
{
    // Clamped before scaling: 80 gives 0.8, and 150 gives 1.0.
    if (Vivra::gVivraApp)
        Vivra::gVivraApp->SetSoundVolume(std::clamp(percent, 0, 100) * 0.01);
}

void set_music_volume(int percent)
{
    if (Vivra::gVivraApp)
        Vivra::gVivraApp->SetMusicVolume(std::clamp(percent, 0, 100) * 0.01);
}

std::uint32_t play_sound(const std::string& name, bool loop)
{
    std::string path = name;
    for (char& c : path)
        if (c == '/')
            c = '\\';
    // Finished instances are released before anything can return early, so even a play that fails
    // cleans up. erase hands back the next iterator, which keeps the loop valid.
    auto& playing = audio().playing;
    for (auto it = playing.begin(); it != playing.end();) {
        if (it->second->IsSounding()) {
            ++it;
            continue;
        }
        release(it->second);
        it = playing.erase(it);
    }
    Vivra::SoundManager* manager = sound_manager();
    if (!manager)
        return 0;
    const std::string key = source_key(path);
    const std::int32_t id = manager->FindSoundBySource(key);
    if (id < 0) {
        // An unknown sound stays silent on this call. For "sound/game/click.ogg" the key is
        // "sound\game\click", and the placeholder goes to sound/game/click.wav under the product
        // path.
        write_placeholder(key);
        return 0;
    }
    Vivra::SoundInstance* instance = manager->SpawnInstance(id);
    if (!instance)
        return 0;
    // Handle 0 means that nothing was played, so it is never given out. After 4294967295 the
    // counter wraps to 0 and is moved on to 1 at once; the first branch covers a counter that was
    // itself set to 0.
    std::uint32_t handle = audio().next_handle++;
    if (handle == 0) {
        handle = 1;
        audio().next_handle = 2;
    } else if (audio().next_handle == 0) {
        audio().next_handle = 1;
    }
    instance->Start(loop, false);
    playing[handle] = instance;
    return handle;
}

void stop_sound(std::uint32_t handle)
{
    auto& playing = audio().playing;
    auto found = playing.find(handle);
    // Covers 0 and handles whose sound has ended and been swept, so a caller may stop a sound
    // without knowing whether it still plays.
    if (found == playing.end())
        return;
    release(found->second);
    playing.erase(found);
}

void stop_all_sounds()
{
    for (auto& entry : audio().playing)
        release(entry.second);
    audio().playing.clear();
}

std::size_t registered_sound_count()
{
    // May include sounds that have ended since the last play_sound.
    return audio().playing.size();
}

void set_next_sound_handle_for_testing(std::uint32_t handle)
{
    audio().next_handle = handle;
}

std::int32_t load_music(const std::string& file)
{
    // The id is used up even without a music interface, so a returned id does not show that the
    // track was loaded.
    const std::int32_t id = audio().next_music_id++;
    if (Vivra::MusicInterface* music = music_interface())
        music->LoadTrack(id, file);
    return id;
}

void fade_in_music(std::int32_t id, std::int32_t offset, double speed, bool no_loop)
{
    if (Vivra::MusicInterface* music = music_interface())
        music->FadeTrackIn(id, offset, speed, no_loop);
}

void fade_out_music(std::int32_t id, bool stop_when_faded, double speed)
{
    if (Vivra::MusicInterface* music = music_interface())
        music->FadeTrackOut(id, stop_when_faded, speed);
}

bool music_playing(std::int32_t id)
{
    Vivra::MusicInterface* music = music_interface();
    return music && music->IsTrackPlaying(id);
}

void unload_music(std::int32_t id)
{
    if (Vivra::MusicInterface* music = music_interface())
        music->UnloadTrack(id);
}

} // namespace nelvo::brisko
