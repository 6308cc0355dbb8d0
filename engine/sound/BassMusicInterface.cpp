/*
 * Keeps music tracks by number and plays them through the shared bass.dll table. A track is loaded
 * into m_tracks first; later calls find it by id and do nothing for an unknown one. Fades are
 * split in two: FadeTrackIn and FadeTrackOut only record a step and a stop flag, and TickFades
 * moves the volumes, so a fade advances only while TickFades is being called.
 */
#include "engine/sound/BassMusicInterface.h"

#include "engine/pak/pak_base.h"
#include "engine/sound/BassInstance.h"
#include "platform/audio/mixer.h"

#include <cstdint>

namespace Vivra {

namespace {

using platform::bass::QWORD;

// The text after the last '.', lower-cased.
std::string Extension(const std::string& fileName)
{
    // "Theme.OGG" gives "ogg". A name without a dot gives an empty string, which LoadTrack treats
    // as a module.
    const size_t dot = fileName.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : fileName.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return extension;
}

bool CanOpenThroughPak(const std::string& fileName)
{
    PakFile* file = PakOpen(fileName.c_str(), "rb");
    if (file == nullptr)
        return false;
    PakClose(file);
    return true;
}

} // namespace

BassMusicInterface::BassMusicInterface(platform::HWND window) : m_bass(AcquireBassInstance())
{
    // Starting the library must leave the wave output's volume as it was.
    platform::audio::Mixer& mixer = platform::audio::CurrentMixer();
    const double waveVolume = mixer.MasterVolume();
    // Only the init function matching the flag is non-null, and BASS_SetConfig exists only on the
    // newer side.
    if (m_bass->newerInterface) {
        m_bass->InitNew(1, 44100, 0, window, nullptr);
        m_bass->SetConfig(platform::bass::kConfigBuffer, 2000);
    } else {
        m_bass->InitOld(-1, 44100, 0, window);
    }
    mixer.SetMasterVolume(waveVolume);
    m_bass->Start();
}

// The table is released last because the two calls before it go through its pointers. BASS_Free
// also frees streams and modules still loaded.
BassMusicInterface::~BassMusicInterface()
{
    m_bass->Stop();
    m_bass->Free();
    ReleaseBassInstance();
}

BassMusicInfo* BassMusicInterface::Find(int32_t id)
{
    const auto found = m_tracks.find(id);
    return found == m_tracks.end() ? nullptr : &found->second;
}

// The fraction becomes a percentage, so 0.5 is sent as 50. The -1 and -101 tell the library to
// keep the current frequency and pan.
void BassMusicInterface::ApplyVolume(const BassMusicInfo& track)
{
    m_bass->ChannelSetAttributes(track.Channel(), -1, TruncateLevel(track.volume * 100), -101);
}

// Zeroing the volume makes the next FadeTrackIn rise from silence, since that method starts from
// whatever volume the track has.
void BassMusicInterface::Stop(BassMusicInfo& track)
{
    track.volume = 0.0;
    m_bass->ChannelStop(track.Channel());
}

// An id already in use keeps its old track and still answers true, but only if the new file loads;
// a failed load answers false either way.
bool BassMusicInterface::LoadTrack(int32_t id, const std::string& fileName)
{
    const std::string extension = Extension(fileName);
    BassMusicInfo loaded;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        loaded.streamHandle = m_bass->StreamCreateFile(0, fileName.c_str(), 0, 0, 0);
    } else {
        if (!CanOpenThroughPak(fileName))
            return false;
        if (m_bass->newerInterface)
            loaded.moduleHandle = m_bass->MusicLoadNew(0, fileName.c_str(), 0, 0, 0x204, 0);
        else
            loaded.moduleHandle = m_bass->MusicLoadOld(0, fileName.c_str(), 0, 0, 4);
    }
    if (loaded.Channel() == 0)
        return false;
    if (Find(id) != nullptr) {
        // The id keeps its track; the handle just made is not left behind.
        if (loaded.streamHandle != 0)
            m_bass->StreamFree(loaded.streamHandle);
        else
            m_bass->MusicFree(loaded.moduleHandle);
        return true;
    }
    m_tracks.emplace(id, loaded);
    return true;
}

void BassMusicInterface::StopTrack(int32_t id)
{
    if (BassMusicInfo* track = Find(id))
        Stop(*track);
}

void BassMusicInterface::StopAllTracks()
{
    for (auto& entry : m_tracks)
        Stop(entry.second);
}

void BassMusicInterface::UnloadTrack(int32_t id)
{
    BassMusicInfo* track = Find(id);
    if (track == nullptr)
        return;
    // The channel is stopped while its handle is still valid, and the map entry goes last because
    // track points into it.
    Stop(*track);
    if (track->streamHandle != 0)
        m_bass->StreamFree(track->streamHandle);
    else
        m_bass->MusicFree(track->moduleHandle);
    m_tracks.erase(id);
}

void BassMusicInterface::FadeTrackIn(int32_t id, int32_t offset, double speed, bool noLoop)
{
    BassMusicInfo* track = Find(id);
    if (track == nullptr)
        return;
    const platform::DWORD channel = track->Channel();
    track->volumeStep = speed;
    track->stopWhenFaded = noLoop;
    m_bass->ChannelStop(channel);
    ApplyVolume(*track);
    const platform::DWORD loop = noLoop ? 0 : platform::bass::kLoop;
    if (track->moduleHandle != 0) {
        if (offset == -1) {
            m_bass->ChannelPlay(channel, 1);
            return;
        }
        m_bass->ChannelStop(channel);
        // The order in the low word, flagged, and the whole sign-extended.
        const int32_t order = int32_t(uint32_t(offset & 0xFFFF) | platform::bass::kPositionOrder);
        m_bass->ChannelSetPosition(channel, QWORD(int64_t(order)));
        // The position is set before playing, and the 0 passed to ChannelPlay means no restart, so
        // playback begins at the chosen order.
        m_bass->ChannelSetFlags(channel, loop | (m_bass->newerInterface ? platform::bass::kMusicRamp : 0));
        m_bass->ChannelPlay(channel, 0);
        return;
    }
    m_bass->ChannelSetFlags(channel, loop);
    // For streams, -1 plays on without a restart and any other offset restarts. Seeking comes
    // afterwards, as a restart would throw away a position set earlier.
    m_bass->ChannelPlay(channel, offset != -1 ? 1 : 0);
    if (offset > 0)
        m_bass->ChannelSetPosition(channel, QWORD(offset));
}

void BassMusicInterface::FadeTrackOut(int32_t id, bool stopWhenFaded, double speed)
{
    BassMusicInfo* track = Find(id);
    if (track == nullptr)
        return;
    // A silent track starts no fade.
    if (track->volume != 0.0)
        track->volumeStep = -speed;
    track->stopWhenFaded = stopWhenFaded;
}

bool BassMusicInterface::IsTrackPlaying(int32_t id)
{
    BassMusicInfo* track = Find(id);
    // Only 1 means playing; a paused or stalled channel has another value and counts as not
    // playing.
    return track != nullptr && m_bass->ChannelIsActive(track->Channel()) == 1;
}

void BassMusicInterface::SetMusicVolume(double volume)
{
    if (m_bass->newerInterface) {
        // Music and stream levels are separate settings, and tracks may be of either kind, so both
        // are set. A volume of 0.5 gives 50 here, but 40 * 0.5 = 20 on the older path.
        const int32_t level = TruncateLevel(volume * 100);
        m_bass->SetConfig(platform::bass::kConfigMusicVolume, platform::DWORD(level));
        m_bass->SetConfig(platform::bass::kConfigStreamVolume, platform::DWORD(level));
        return;
    }
    // A library with BASS_SetVolume only has no global volumes to set.
    if (m_bass->SetGlobalVolumes == nullptr)
        return;
    const int32_t level = TruncateLevel(m_globalVolumeScale * volume);
    m_bass->SetGlobalVolumes(level, level, level);
}

void BassMusicInterface::TickFades()
{
    for (auto& entry : m_tracks) {
        BassMusicInfo& track = entry.second;
        bool stop = false;
        if (!track.Advance(stop))
            continue;
        // A finished fade stops the channel but keeps the track loaded, so it can be faded in
        // again.
        if (stop)
            m_bass->ChannelStop(track.Channel());
        ApplyVolume(track);
    }
}

} // namespace Vivra
