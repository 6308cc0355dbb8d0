#pragma once
// Sound effects: the manager of loaded sounds and the playing instances it
// spawns. Here yet: the operations the application base calls, each doing
// nothing; the mixer and the sound cache join with the sound issue.
#include "platform/win32.h"

#include <cstdint>

namespace Vivra {

class SoundInstance {
public:
    SoundInstance() = default;
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;
    virtual ~SoundInstance();

    virtual void SetBalance(int32_t pan);
    virtual bool Start(bool loop, bool releaseWhenDone);
};

class SoundManager {
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    virtual ~SoundManager();

    // Null when the sound is not loaded.
    virtual SoundInstance* SpawnInstance(int32_t soundId);
    virtual void SetEffectsVolume(double volume);
    virtual double GetMixerVolume();
    virtual void SetMixerVolume(double volume);
    virtual void AttachWindow(platform::HWND window, bool windowed);
    virtual void HaltAllInstances();
    virtual int32_t CountLoadedSlots();
};

} // namespace Vivra
