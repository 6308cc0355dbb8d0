#pragma once
// The music back end: numbered tracks with per-track fading. This base is the
// silent one, used when sound is off; the back ends over bass.dll and fmod.dll
// derive from it.
//
// Volumes are fractions (1.0 = full); a fade speed is the volume change per
// TickFades, which the application calls once per update step. An operation
// on an id that was never loaded does nothing and answers false. A start
// offset is an order number for a tracker module and a byte offset for a
// stream; -1 sets no position.
#include <cstdint>
#include <string>

namespace Vivra {

// A track's volume and fade, as every back end keeps them.
struct MusicFade {
    double volume = 0.0;
    double volumeStep = 0.0;  // per TickFades; 0 = not fading
    double volumeCap = 1.0;   // a fade in stops here
    bool stopWhenFaded = false;

    // One tick of the fade: the volume moves by the step, stopping at the cap,
    // or at 0 when it goes below. False when the track is not fading; stop is
    // set when it went below 0 with stop when faded set.
    bool Advance(bool& stop);
};

class MusicInterface {
public:
    MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;
    virtual ~MusicInterface();

    virtual bool LoadTrack(int32_t id, const std::string& fileName);
    virtual void StopTrack(int32_t id);
    virtual void StopAllTracks();
    virtual void UnloadTrack(int32_t id);
    virtual void FadeTrackIn(int32_t id, int32_t offset, double speed, bool noLoop);
    virtual void FadeTrackOut(int32_t id, bool stopWhenFaded, double speed);
    virtual bool IsTrackPlaying(int32_t id);
    virtual void SetMusicVolume(double volume);
    // Once per logic update: advances volume fades.
    virtual void TickFades();

protected:
    // A volume scaled for a library (volume * 100 and the like), truncated.
    // Fades add their steps in binary fractions, which fall a hair short of
    // the decimal they stand for (0.1 added eight times is 0.7999...): such a
    // hair is not truncated away.
    static int32_t TruncateLevel(double value);
};

} // namespace Vivra
