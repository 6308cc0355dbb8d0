// The sound manager's slots and instances (see DSoundManager.h); the readers
// are in SoundLoading.cpp, the cache in SoundCache.cpp.
#include "engine/sound/DSoundManager.h"

#include "engine/util/ExitWithCode.h"
#include "platform/audio/mixer.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

namespace Vivra {

namespace {

using platform::IDirectSoundBuffer;

// Null for any other code, in which case StopOnDuplicationFailure exits without showing a box.
const char* DuplicationErrorName(HRESULT result)
{
    switch (result) {
    case platform::DSERR_INVALIDCALL: return "DSERR_INVALIDCALL";
    case platform::DSERR_UNINITIALIZED: return "DSERR_UNINITIALIZED";
    case platform::DSERR_ALLOCATED: return "DSERR_ALLOCATED";
    case platform::DSERR_OUTOFMEMORY: return "DSERR_OUTOFMEMORY";
    case platform::DSERR_INVALIDPARAM: return "DSERR_INVALIDPARAM";
    default: return nullptr;
    }
}

// A sound that cannot be duplicated means the sound system is broken: the
// program stops, naming the error when it is a known one, with a failure code.
[[noreturn]] void StopOnDuplicationFailure(HRESULT result)
{
    if (const char* name = DuplicationErrorName(result))
        platform::MessageBoxA(nullptr, name, "Hey", platform::MB_OK);
    ExitWithCode(1);
}

} // namespace

// Instances ---------------------------------------------------------------------------

DSoundInstance::DSoundInstance(DSoundManager* manager, IDirectSoundBuffer* source)
    : m_manager(manager), m_source(source)
{
    // With no source the buffer stays null. The other methods test for that, so a silent instance
    // can be used like any other.
    if (m_source == nullptr)
        return;
    const HRESULT result = manager->DuplicateBuffer(m_source, &m_buffer);
    if (Failed(result))
        StopOnDuplicationFailure(result);
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (m_buffer != nullptr)
        m_buffer->Release();
}

int32_t DSoundInstance::Attenuation(double volume)
{
    // Outside 0 to 1 the logarithm is no number, or the result no int32_t:
    // a negative or NaN volume is silence, a larger one full volume.
    volume = volume > 0 ? std::min(volume, 1.0) : 0.0;
    // Worked values: 1 gives 0, full volume; 0.5 gives log10(5.5) - 1 = -0.2596, so -605; 0 gives
    // -2333, which is below the limit and becomes -10000. Fractions under about 0.043 end up
    // silent.
    const auto attenuation = int32_t((std::log10(volume * 9 + 1) - 1) * 2333);
    return attenuation < -2000 ? -10000 : attenuation;
}

void DSoundInstance::ApplyVolume()
{
    if (m_buffer != nullptr)
        m_buffer->SetVolume(Attenuation(m_manager->EffectsVolume() * m_baseVolume));
}

// Only marks the instance. The manager deletes it later, in ReleaseFinishedInstances or
// FindFreeInstanceSlot, so a caller should drop its pointer after this.
void DSoundInstance::Recycle()
{
    Halt();
    m_recycled = true;
}

void DSoundInstance::SetBaseGain(double volume)
{
    m_baseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetBaseBalance(int32_t pan)
{
    m_basePan = pan;
    if (m_buffer != nullptr)
        m_buffer->SetPan(pan);
}

// Halt comes first because it rewinds the buffer and clears the release flag, which is then set
// anew. Having started is recorded even without a buffer, so a silent instance started with
// releaseWhenDone counts as finished at once and gives up its place.
bool DSoundInstance::Start(bool loop, bool releaseWhenDone)
{
    Halt();
    m_hasStarted = true;
    m_releaseWhenDone = releaseWhenDone;
    if (m_buffer == nullptr)
        return false;
    return Succeeded(m_buffer->Play(0, 0, loop ? platform::DSBPLAY_LOOPING : 0));
}

// DirectSound's Stop keeps the play position, hence the rewind. Clearing the release flag means a
// halted instance is not recycled by itself; it stays with its holder until Recycle is called or
// the manager destroys it.
void DSoundInstance::Halt()
{
    if (m_buffer != nullptr) {
        m_buffer->Stop();
        m_buffer->SetCurrentPosition(0);
    }
    m_releaseWhenDone = false;
}

bool DSoundInstance::IsSounding()
{
    if (!m_hasStarted || m_buffer == nullptr)
        return false;
    platform::DWORD status = 0;
    if (Failed(m_buffer->GetStatus(&status)))
        return false;
    return (status & platform::DSBSTATUS_PLAYING) != 0;
}

// This query can change state: an instance that was started with the release flag and has fallen
// silent is recycled here. One not yet started is left alone, although it makes no sound either.
bool DSoundInstance::IsRecycled()
{
    if (!m_recycled && m_releaseWhenDone && m_hasStarted && !IsSounding())
        Recycle();
    return m_recycled;
}

// The manager -------------------------------------------------------------------------

DSoundManager::DSoundManager(platform::HWND window, bool useFmod) : m_useFmod(useFmod)
{
    // Done before any early return, as the array has no initial values of its own and
    // SpawnInstance reads it even without a device.
    m_baseVolumes.fill(1.0);
    if (window == nullptr)
        return;
    m_module = platform::LoadModule("dsound.dll");
    auto create = reinterpret_cast<platform::DirectSoundCreateFunction>(
        platform::FindModuleFunction(m_module, "DirectSoundCreate"));
    // A failed creation leaves the manager running without a device, just as if no window had been
    // given.
    if (create == nullptr || Failed(create(nullptr, &m_device, nullptr))) {
        m_device = nullptr;
        return;
    }
    if (m_useFmod)
        StartFmod(window);
    // DirectSound lets the primary buffer's format be set only at priority level or above, so
    // after falling back to the normal level that step is skipped.
    if (Failed(m_device->SetCooperativeLevel(window, platform::DSSCL_PRIORITY))) {
        m_device->SetCooperativeLevel(window, platform::DSSCL_NORMAL);
        return;
    }
    platform::DSBUFFERDESC description{sizeof(platform::DSBUFFERDESC), platform::DSBCAPS_PRIMARYBUFFER, 0, 0,
                                       nullptr};
    if (Failed(m_device->CreateSoundBuffer(&description, &m_primary, nullptr))) {
        m_primary = nullptr;
        return;
    }
    // Stereo at 16 bits is 2 * 2 = 4 bytes a frame, and 44100 * 4 = 176400 bytes a second; these
    // fields must agree if the rate or depth is changed.
    platform::WAVEFORMATEX format{platform::WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    m_primary->SetFormat(&format);
}

// Teardown runs from users to providers: instances, slot buffers, primary buffer, fmod, device.
// The module goes last, because the code behind every Release call lives in dsound.dll.
DSoundManager::~DSoundManager()
{
    DestroyAllInstances();
    for (int32_t id = 0; id < kSlots; ++id)
        FreeSoundSlot(id);
    if (m_primary != nullptr)
        m_primary->Release();
    if (m_device != nullptr) {
        if (m_useFmod)
            StopFmod();
        m_device->Release();
    }
    platform::FreeModule(m_module);
}

HRESULT DSoundManager::DuplicateBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate)
{
    *duplicate = nullptr;
    if (m_device == nullptr)
        return platform::DSERR_UNINITIALIZED;
    const HRESULT result = m_device->DuplicateSoundBuffer(source, duplicate);
    if (Failed(result))
        *duplicate = nullptr;
    return result;
}

IDirectSoundBuffer* DSoundManager::SlotBuffer(int32_t soundId) const
{
    return ValidId(soundId) ? m_buffers[size_t(soundId)] : nullptr;
}

uint32_t DSoundManager::SlotDataSize(int32_t soundId) const
{
    return ValidId(soundId) ? m_dataSizes[size_t(soundId)] : 0;
}

DSoundInstance* DSoundManager::Instance(int32_t index) const
{
    return index >= 0 && index < kInstances ? m_instances[size_t(index)] : nullptr;
}

// Looks for a slot already holding the name, then loads it into the highest free slot.
// FirstFreeSlot searches upwards from 0 instead, so the two draw from opposite ends.
int32_t DSoundManager::FindSoundBySource(const std::string& name)
{
    for (int32_t id = 0; id < kSlots; ++id) {
        if (!m_sourceNames[size_t(id)].empty() && m_sourceNames[size_t(id)] == name)
            return id;
    }
    // A name that would not load is not read again: callers ask at every
    // play, and a large damaged file takes long to find bad.
    if (m_unloadable.count(name) != 0)
        return -1;
    for (int32_t id = kSlots - 1; id >= 0; --id) {
        // A slot that has a name but no buffer counts as taken here.
        if (m_buffers[size_t(id)] == nullptr && m_sourceNames[size_t(id)].empty()) {
            if (LoadSoundSlot(id, name))
                return id;
            // Only one slot is tried, since a file that fails would fail in the others too. When
            // no slot is free the name is not recorded, so it can still load later.
            m_unloadable.insert(name);
            return -1;
        }
    }
    return -1;
}

void DSoundManager::FreeSoundSlot(int32_t soundId)
{
    if (!ValidId(soundId))
        return;
    const auto slot = size_t(soundId);
    DropSlotBuffer(soundId);
    m_sourceNames[slot].clear();
}

// Live instances are updated at once; later ones read the new value when they are constructed.
void DSoundManager::SetEffectsVolume(double volume)
{
    m_effectsVolume = volume;
    for (DSoundInstance* instance : m_instances) {
        if (instance != nullptr && instance->Buffer() != nullptr)
            instance->ApplyVolume();
    }
}

bool DSoundManager::SetSlotVolume(int32_t soundId, double volume)
{
    if (!ValidId(soundId))
        return false;
    // Read by SpawnInstance, so it affects instances made from now on and not those already
    // playing. The same holds for the pan.
    m_baseVolumes[size_t(soundId)] = volume;
    return true;
}

bool DSoundManager::SetSlotPan(int32_t soundId, int32_t pan)
{
    if (!ValidId(soundId))
        return false;
    m_basePans[size_t(soundId)] = pan;
    return true;
}

void DSoundManager::ReleaseFinishedInstances()
{
    for (DSoundInstance*& instance : m_instances) {
        if (instance != nullptr && instance->IsRecycled()) {
            delete instance;
            instance = nullptr;
        }
    }
}

int32_t DSoundManager::FindFreeInstanceSlot()
{
    const uint32_t now = platform::GetTickCount();
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to 0x200 is
    // 0x300, or 768 ms, so no sweep yet. The sweep also frees finished instances in high places,
    // which the loop below may not reach.
    if (now - m_lastSweep > 1000) {
        ReleaseFinishedInstances();
        m_lastSweep = now;
    }
    for (int32_t index = 0; index < kInstances; ++index) {
        DSoundInstance*& instance = m_instances[size_t(index)];
        if (instance == nullptr)
            return index;
        if (instance->IsRecycled()) {
            delete instance;
            instance = nullptr;
            return index;
        }
    }
    return -1;
}

// The manager keeps ownership of the result, so callers must not delete it. Null means a bad id,
// no free place among the 32, or an empty slot while there is a device; without a device a silent
// instance is returned.
SoundInstance* DSoundManager::SpawnInstance(int32_t soundId)
{
    if (!ValidId(soundId))
        return nullptr;
    const int32_t index = FindFreeInstanceSlot();
    if (index < 0)
        return nullptr;
    const auto slot = size_t(soundId);
    if (m_device != nullptr && m_buffers[slot] == nullptr)
        return nullptr;
    auto* instance = new DSoundInstance(this, m_device != nullptr ? m_buffers[slot] : nullptr);
    instance->SetBaseBalance(m_basePans[slot]);
    instance->SetBaseGain(m_baseVolumes[slot]);
    m_instances[size_t(index)] = instance;
    return instance;
}

// Every pointer handed out by SpawnInstance is invalid after this.
void DSoundManager::DestroyAllInstances()
{
    for (DSoundInstance*& instance : m_instances) {
        delete instance;
        instance = nullptr;
    }
}

void DSoundManager::AttachWindow(platform::HWND window, bool)
{
    if (m_device != nullptr)
        m_device->SetCooperativeLevel(window, platform::DSSCL_NORMAL);
}

void DSoundManager::HaltAllInstances()
{
    for (DSoundInstance* instance : m_instances) {
        if (instance == nullptr)
            continue;
        // Halt clears the flag, so it is saved and put back. Otherwise sounds started to release
        // themselves would never be recycled and would keep their places among the 32.
        const bool release = instance->ReleaseWhenDone();
        instance->Halt();
        instance->SetReleaseWhenDone(release);
    }
}

// Finds a slot without reserving it; the same id is returned again until a buffer is loaded there.
int32_t DSoundManager::FirstFreeSlot()
{
    for (int32_t id = 0; id < kSlots; ++id) {
        if (m_buffers[size_t(id)] == nullptr)
            return id;
    }
    return -1;
}

int32_t DSoundManager::CountLoadedSlots()
{
    int32_t count = 0;
    for (IDirectSoundBuffer* buffer : m_buffers)
        count += buffer != nullptr ? 1 : 0;
    return count;
}

// This is the platform mixer's master volume, separate from m_effectsVolume, so changing it needs
// no update of the instances.
double DSoundManager::GetMixerVolume() { return platform::audio::CurrentMixer().MasterVolume(); }
void DSoundManager::SetMixerVolume(double volume) { platform::audio::CurrentMixer().SetMasterVolume(volume); }

} // namespace Vivra
