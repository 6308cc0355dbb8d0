// The sound manager's use of fmod.dll: its set-up and close, and MP3 sounds.
#include "engine/sound/DSoundManager.h"

#include "engine/sound/FModInstance.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace Vivra {

// Takes the reference that StopFmod gives back. The window and buffer size go in before Init,
// which starts the output with them at 44100 Hz and 64 software channels.
void DSoundManager::StartFmod(platform::HWND window)
{
    FMOD_INSTANCE* fmod = AcquireFmodInstance();
    fmod->FSOUND_SetHWND(window);
    fmod->FSOUND_SetBufferSize(200);
    fmod->FSOUND_Init(44100, 64, 2);
}

void DSoundManager::StopFmod()
{
    FMOD_INSTANCE* fmod = CurrentFmodInstance();
    if (fmod == nullptr)
        return;
    // Close has to come before the release, which may free the library that holds its code.
    fmod->FSOUND_Close();
    ReleaseFmodInstance();
}

// Lets the library decode the whole file into a sample of its own, then copies the PCM into the
// slot's buffer. Once loaded, the sample is freed on every way out.
bool DSoundManager::LoadFModSound(int32_t soundId, const std::string& fileName)
{
    FMOD_INSTANCE* fmod = CurrentFmodInstance();
    if (fmod == nullptr || !ValidId(soundId))
        return false;
    platform::fmod::Sample* sample = fmod->FSOUND_Sample_Load(-1, fileName.c_str(), 0, 0);
    if (sample == nullptr)
        return false;
    const unsigned int mode = fmod->FSOUND_Sample_GetMode(sample);
    int frequency = 0;
    fmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const int channels = (mode & platform::fmod::kModeMono) != 0 ? 1 : 2;
    const int bits = (mode & platform::fmod::kMode8Bits) != 0 ? 8 : 16;
    // The length counts sample frames: 22050 frames of 16-bit stereo make 22050 * 4 = 88200 bytes.
    const uint64_t size = uint64_t(fmod->FSOUND_Sample_GetLength(sample)) * uint64_t(channels * bits / 8);
    // The library's lock takes the length as an int.
    if (frequency <= 0 || size > uint64_t(INT_MAX) ||
        !CreateSlotBuffer(soundId, channels, uint32_t(frequency), bits, size)) {
        fmod->FSOUND_Sample_Free(sample);
        return false;
    }
    bool copied = false;
    uint8_t* bytes = nullptr;
    uint32_t bufferSize = 0;
    if (LockSlot(soundId, &bytes, &bufferSize)) {
        void* part1 = nullptr;
        void* part2 = nullptr;
        unsigned int length1 = 0;
        unsigned int length2 = 0;
        if (fmod->FSOUND_Sample_Lock(sample, 0, int(size), &part1, &part2, &length1, &length2) && part1 != nullptr) {
            // The smaller of the two lengths bounds the copy, so neither the sample nor the buffer
            // is overrun.
            std::memcpy(bytes, part1, std::min<uint64_t>(length1, bufferSize));
            fmod->FSOUND_Sample_Unlock(sample, part1, part2, length1, length2);
            copied = true;
        }
        // Reached whether or not the sample could be locked, so the slot does not stay locked.
        UnlockSlot(soundId, bytes, bufferSize);
    }
    fmod->FSOUND_Sample_Free(sample);
    return copied;
}

} // namespace Vivra
