/*
 * Gives both sound classes working defaults that answer as if no sound could be had: no slot is
 * found or free, no load succeeds and no instance is spawned. A caller that checks for -1, false
 * or null therefore takes its silent path. Nothing is stored, so a mixer volume set here still
 * reads back as 0.
 */
#include "engine/sound/SoundManager.h"

namespace Vivra {

SoundInstance::~SoundInstance() = default;
void SoundInstance::Recycle() {}
void SoundInstance::SetBaseGain(double) {}
void SoundInstance::SetBaseBalance(int32_t) {}
bool SoundInstance::Start(bool, bool) { return false; }
void SoundInstance::Halt() {}
bool SoundInstance::IsSounding() { return false; }
// Stays false even after Recycle, which records nothing here.
bool SoundInstance::IsRecycled() { return false; }

SoundManager::~SoundManager() = default;
int32_t SoundManager::FindSoundBySource(const std::string&) { return -1; }
bool SoundManager::LoadSoundSlot(int32_t, const std::string&) { return false; }
void SoundManager::FreeSoundSlot(int32_t) {}
void SoundManager::SetEffectsVolume(double) {}
bool SoundManager::SetSlotVolume(int32_t, double) { return false; }
bool SoundManager::SetSlotPan(int32_t, int32_t) { return false; }
SoundInstance* SoundManager::SpawnInstance(int32_t) { return nullptr; }
void SoundManager::DestroyAllInstances() {}
void SoundManager::AttachWindow(platform::HWND, bool) {}
void SoundManager::HaltAllInstances() {}
int32_t SoundManager::FirstFreeSlot() { return -1; }
int32_t SoundManager::CountLoadedSlots() { return 0; }
double SoundManager::GetMixerVolume() { return 0.0; }
void SoundManager::SetMixerVolume(double) {}

} // namespace Vivra
