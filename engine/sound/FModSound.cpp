// The sound manager's use of fmod.dll: its set-up and close, and MP3 sounds.
#include "engine/sound/DSoundManager.h"

namespace Vivra {

void DSoundManager::StartFmod(platform::HWND) {}
void DSoundManager::StopFmod() {}
bool DSoundManager::LoadFModSound(int32_t, const std::string&) { return false; }

} // namespace Vivra
