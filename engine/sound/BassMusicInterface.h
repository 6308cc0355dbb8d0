#pragma once
// Music through bass.dll: streams (".wav", ".ogg", ".mp3") and tracker
// modules (any other extension), each a numbered track with its own fade.
#include "engine/sound/MusicInterface.h"
#include "platform/bass.h"
#include "platform/win32.h"

#include <map>

namespace Vivra {

struct BASS_INSTANCE;

struct BassMusicInfo : MusicFade {
    platform::bass::HMUSIC moduleHandle = 0;  // 0 for a stream
    platform::bass::HSTREAM streamHandle = 0;  // 0 for a module

    // The channel: the module handle when there is one, else the stream's.
    platform::DWORD Channel() const { return moduleHandle != 0 ? moduleHandle : streamHandle; }
};

class BassMusicInterface : public MusicInterface {
public:
    explicit BassMusicInterface(platform::HWND window);
    ~BassMusicInterface() override;

    bool LoadTrack(int32_t id, const std::string& fileName) override;
    void StopTrack(int32_t id) override;
    void StopAllTracks() override;
    void UnloadTrack(int32_t id) override;
    void FadeTrackIn(int32_t id, int32_t offset, double speed, bool noLoop) override;
    void FadeTrackOut(int32_t id, bool stopWhenFaded, double speed) override;
    bool IsTrackPlaying(int32_t id) override;
    void SetMusicVolume(double volume) override;
    void TickFades() override;

private:
    BassMusicInfo* Find(int32_t id);
    void ApplyVolume(const BassMusicInfo& track);
    void Stop(BassMusicInfo& track);

    std::map<int32_t, BassMusicInfo> m_tracks;
    // Music volume scale of the older interface's global volumes.
    int32_t m_globalVolumeScale = 40;
    BASS_INSTANCE* m_bass;
};

} // namespace Vivra
