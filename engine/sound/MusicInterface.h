#pragma once
// The music back end. This base is the silent one, used when sound is off;
// the real back ends derive from it.
namespace Vivra {

class MusicInterface {
public:
    MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;
    virtual ~MusicInterface();

    virtual void SetMusicVolume(double volume);
    virtual void StopAllTracks();
    // Once per logic update: advances volume fades.
    virtual void TickFades();
};

} // namespace Vivra
