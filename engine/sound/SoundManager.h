#pragma once
// Sound effects: the manager of the 256 sound slots (sounds decoded once into
// static buffers) and the playing instances it spawns from them. The
// DirectSound implementation is DSoundManager (DSoundManager.h); this base
// does nothing, so that a program or a test without sound can drive it.
#include "platform/win32.h"

#include <cstdint>
#include <string>

namespace Vivra {

class SoundInstance {
public:
    SoundInstance() = default;
    SoundInstance(const SoundInstance&) = delete;
    SoundInstance& operator=(const SoundInstance&) = delete;
    virtual ~SoundInstance();

    // Halts and marks the instance for its manager to delete.
    virtual void Recycle();
    // Volume 0 to 1, multiplied by the manager's effects volume.
    virtual void SetBaseGain(double volume);
    // Pan in hundredths of a decibel, -10000 (left) to 10000 (right).
    virtual void SetBaseBalance(int32_t pan);
    // Plays from the start; with releaseWhenDone the instance recycles itself
    // once it has finished.
    virtual bool Start(bool loop, bool releaseWhenDone);
    virtual void Halt();
    virtual bool IsSounding();
    virtual bool IsRecycled();
};

class SoundManager {
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
    virtual ~SoundManager();

    // Sound ids are 0 to 255; every operation refuses others.

    // The id of the slot loaded from name, else a newly loaded one; -1 when
    // none is free or the load fails.
    virtual int32_t FindSoundBySource(const std::string& name);
    virtual bool LoadSoundSlot(int32_t soundId, const std::string& name);
    virtual void FreeSoundSlot(int32_t soundId);
    virtual void SetEffectsVolume(double volume);
    virtual bool SetSlotVolume(int32_t soundId, double volume);
    virtual bool SetSlotPan(int32_t soundId, int32_t pan);
    // Null when the sound is not loaded or every instance slot is busy. The
    // manager owns the instance.
    virtual SoundInstance* SpawnInstance(int32_t soundId);
    virtual void DestroyAllInstances();
    virtual void AttachWindow(platform::HWND window, bool windowed);
    virtual void HaltAllInstances();
    virtual int32_t FirstFreeSlot();
    virtual int32_t CountLoadedSlots();
    // The master volume of everything the program plays, 0 to 1.
    virtual double GetMixerVolume();
    virtual void SetMixerVolume(double volume);
};

} // namespace Vivra
