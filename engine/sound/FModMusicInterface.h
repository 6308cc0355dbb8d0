#pragma once
// Music through fmod.dll's module player: every track is a tracker module.
// The sound manager initialises the library (it shares the table); this back
// end only plays.
#include "engine/sound/MusicInterface.h"
#include "platform/fmod.h"
#include "platform/win32.h"

#include <map>

namespace Vivra {

struct FMOD_INSTANCE;

struct FModMusicInfo : MusicFade {
    platform::fmod::Song* module = nullptr;
};

class FModMusicInterface : public MusicInterface {
public:
    // The window is not used.
    explicit FModMusicInterface(platform::HWND window);
    ~FModMusicInterface() override;

    bool LoadTrack(int32_t id, const std::string& fileName) override;
    void StopAllTracks() override;
    // Leaves the track loaded and playing, as the silent base does.
    void UnloadTrack(int32_t id) override;
    void FadeTrackIn(int32_t id, int32_t offset, double speed, bool noLoop) override;
    void FadeTrackOut(int32_t id, bool stopWhenFaded, double speed) override;
    bool IsTrackPlaying(int32_t id) override;
    void SetMusicVolume(double volume) override;
    void TickFades() override;

private:
    FModMusicInfo* Find(int32_t id);
    // Module scale * music volume * track volume, truncated: full is 100.
    void ApplyVolume(const FModMusicInfo& track);

    std::map<int32_t, FModMusicInfo> m_tracks;
    double m_musicVolume = 1.0;
    int32_t m_moduleVolumeScale = 100;
    FMOD_INSTANCE* m_fmod;
};

} // namespace Vivra
