/*
 * Holds the fade arithmetic the back ends share and the do-nothing answers of the silent one.
 */
#include "engine/sound/MusicInterface.h"

#include <cmath>

namespace Vivra {

bool MusicFade::Advance(bool& stop)
{
    stop = false;
    if (volumeStep == 0.0)
        return false;
    volume += volumeStep;
    if (volume > volumeCap) {
        volume = volumeCap;
        volumeStep = 0.0;
    } else if (volume < 0.0) {
        // Reaching exactly 0 does not end the fade: from 0.5 by -0.25, two ticks give 0 and the
        // third goes below, ends it and reports the stop.
        volume = 0.0;
        volumeStep = 0.0;
        stop = stopWhenFaded;
    }
    return true;
}

MusicInterface::~MusicInterface() = default;
bool MusicInterface::LoadTrack(int32_t, const std::string&) { return false; }
void MusicInterface::StopTrack(int32_t) {}
void MusicInterface::StopAllTracks() {}
void MusicInterface::UnloadTrack(int32_t) {}
void MusicInterface::FadeTrackIn(int32_t, int32_t, double, bool) {}
void MusicInterface::FadeTrackOut(int32_t, bool, double) {}
bool MusicInterface::IsTrackPlaying(int32_t) { return false; }
void MusicInterface::SetMusicVolume(double) {}
void MusicInterface::TickFades() {}

int32_t MusicInterface::TruncateLevel(double value)
{
    // 79.99999999999999 becomes 80, while 79.5 still gives 79.
    return static_cast<int32_t>(std::trunc(value + 1e-9));
}

} // namespace Vivra
