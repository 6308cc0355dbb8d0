/*
 * Keeps a module handle and a fade state for each track id and drives the library from them. The
 * fade calls set a step, and TickFades later moves the volumes, passes them on and stops the
 * tracks whose fade out has ended. The table reference taken in the constructor is held until the
 * destructor, so the table outlives every call made here.
 */
#include "engine/sound/FModMusicInterface.h"

#include "engine/sound/FModInstance.h"

namespace Vivra {

FModMusicInterface::FModMusicInterface(platform::HWND) : m_fmod(AcquireFmodInstance()) {}

FModMusicInterface::~FModMusicInterface() { ReleaseFmodInstance(); }

FModMusicInfo* FModMusicInterface::Find(int32_t id)
{
    const auto found = m_tracks.find(id);
    return found == m_tracks.end() ? nullptr : &found->second;
}

void FModMusicInterface::ApplyVolume(const FModMusicInfo& track)
{
    // With a scale of 100, music at 0.5 and a track at 0.8 the library gets 40.
    m_fmod->FMUSIC_SetMasterVolume(track.module, TruncateLevel(m_moduleVolumeScale * m_musicVolume * track.volume));
}

bool FModMusicInterface::LoadTrack(int32_t id, const std::string& fileName)
{
    platform::fmod::Song* module = m_fmod->FMUSIC_LoadSong(fileName.c_str());
    if (module == nullptr)
        return false;
    FModMusicInfo track;
    track.module = module;
    m_tracks.emplace(id, track);  // an id in use keeps its old module
    return true;
}

void FModMusicInterface::StopAllTracks()
{
    for (auto& entry : m_tracks) {
        // At 0, a later fade in starts from silence.
        entry.second.volume = 0.0;
        m_fmod->FMUSIC_StopSong(entry.second.module);
    }
}

void FModMusicInterface::UnloadTrack(int32_t) {}

void FModMusicInterface::FadeTrackIn(int32_t id, int32_t offset, double speed, bool noLoop)
{
    FModMusicInfo* track = Find(id);
    if (track == nullptr)
        return;
    // The volume is not reset: a track caught halfway through a fade out rises from where it is. A
    // stopWhenFaded left over from that fade has no effect while the step is positive.
    track->volumeStep = speed;
    // Set before the song starts, so that it does not begin at a level left from earlier.
    ApplyVolume(*track);
    m_fmod->FMUSIC_SetLooping(track->module, noLoop ? platform::fmod::kPlayOnce : platform::fmod::kLoop);
    // A song already playing is not restarted; its loop mode and order can still change.
    if (!m_fmod->FMUSIC_IsPlaying(track->module))
        m_fmod->FMUSIC_PlaySong(track->module);
    if (offset != -1)
        m_fmod->FMUSIC_SetOrder(track->module, offset);
}

void FModMusicInterface::FadeTrackOut(int32_t id, bool stopWhenFaded, double speed)
{
    FModMusicInfo* track = Find(id);
    if (track == nullptr)
        return;
    // Unlike the bass.dll back end, a silent track fades too, so that a stop
    // asked for still happens on the next tick.
    track->volumeStep = -speed;
    track->stopWhenFaded = stopWhenFaded;
}

bool FModMusicInterface::IsTrackPlaying(int32_t id)
{
    FModMusicInfo* track = Find(id);
    return track != nullptr && m_fmod->FMUSIC_IsPlaying(track->module) != 0;
}

void FModMusicInterface::SetMusicVolume(double volume)
{
    // Kept as well as applied, since later fades multiply by it.
    m_musicVolume = volume;
    for (const auto& entry : m_tracks)
        ApplyVolume(entry.second);
}

void FModMusicInterface::TickFades()
{
    for (auto& entry : m_tracks) {
        FModMusicInfo& track = entry.second;
        bool stop = false;
        if (!track.Advance(stop))
            continue;
        if (stop)
            m_fmod->FMUSIC_StopSong(track.module);
        ApplyVolume(track);
    }
}

} // namespace Vivra
