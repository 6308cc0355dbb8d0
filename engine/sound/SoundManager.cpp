#include "engine/sound/SoundManager.h"

namespace Vivra {

SoundInstance::~SoundInstance() = default;
void SoundInstance::SetBalance(int32_t) {}
bool SoundInstance::Start(bool, bool) { return false; }

SoundManager::~SoundManager() = default;
SoundInstance* SoundManager::SpawnInstance(int32_t) { return nullptr; }
void SoundManager::SetEffectsVolume(double) {}
double SoundManager::GetMixerVolume() { return 0.0; }
void SoundManager::SetMixerVolume(double) {}
void SoundManager::AttachWindow(platform::HWND, bool) {}
void SoundManager::HaltAllInstances() {}
int32_t SoundManager::CountLoadedSlots() { return 0; }

} // namespace Vivra
