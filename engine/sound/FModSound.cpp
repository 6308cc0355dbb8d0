// The sound manager's use of fmod.dll: its set-up and close, and MP3 sounds,
// which fmod.dll decodes from the file on disk.
#include "engine/sound/DSoundManager.h"
#include "engine/sound/FModInstance.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Vivra {

void DSoundManager::StartFmod(platform::HWND window)
{
    m_fmod = AcquireFmodInstance();
    m_fmod->FSOUND_SetHWND(window);
    m_fmod->FSOUND_SetBufferSize(200);
    m_fmod->FSOUND_Init(44100, 64, 2);
}

void DSoundManager::StopFmod()
{
    if (m_fmod == nullptr)
        return;
    m_fmod->FSOUND_Close();
    m_fmod = nullptr;
    ReleaseFmodInstance();
}

bool DSoundManager::LoadFModSound(int32_t soundId, const std::string& fileName)
{
    if (!ValidId(soundId) || !m_useFmod || m_fmod == nullptr)
        return false;
    platform::fmod::Sample* sample = m_fmod->FSOUND_Sample_Load(-1, fileName.c_str(), 0, 0);
    if (sample == nullptr)
        return false;
    const unsigned int mode = m_fmod->FSOUND_Sample_GetMode(sample);
    int frequency = 0, volume = 0, pan = 0, priority = 0;
    m_fmod->FSOUND_Sample_GetDefaults(sample, &frequency, &volume, &pan, &priority);
    const int channels = (mode & platform::fmod::kModeMono) ? 1 : 2;
    const int bits = (mode & platform::fmod::kMode8Bits) ? 8 : 16;
    const std::uint64_t bytes = std::uint64_t(m_fmod->FSOUND_Sample_GetLength(sample)) * std::uint64_t(channels * bits / 8);
    if (frequency <= 0 || bytes > INT_MAX || !CreateSlotBuffer(soundId, channels, std::uint32_t(frequency), bits, bytes)) {
        m_fmod->FSOUND_Sample_Free(sample);
        return false;
    }
    std::uint8_t* out = nullptr;
    std::uint32_t locked = 0;
    bool ok = LockSlot(soundId, &out, &locked);
    if (ok) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        unsigned int length1 = 0, length2 = 0;
        ok = m_fmod->FSOUND_Sample_Lock(sample, 0, int(bytes), &part1, &part2, &length1, &length2) != 0;
        if (ok) {
            std::memcpy(out, part1, std::min<std::uint32_t>(length1, locked));
            m_fmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
        }
        ok = UnlockSlot(soundId, out, locked) && ok;
    }
    m_fmod->FSOUND_Sample_Free(sample);
    if (!ok)
        DropSlotBuffer(soundId);
    return ok;
}

} // namespace Vivra
