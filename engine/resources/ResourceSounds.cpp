// The resource manager's sounds: loading a declared sound into a slot of the
// application's sound manager, and freeing it.
#include "engine/app/VivraAppBase.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/TextUtil.h"

namespace Vivra {

namespace {

SoundManager* SoundsOf(VivraAppBase* application)
{
    return application ? application->soundManager : nullptr;
}

} // namespace

bool ResourceManager::LoadSoundResource(SoundRes* res)
{
    SoundManager* sounds = SoundsOf(application);
    const int32_t slot = sounds ? sounds->FirstFreeSlot() : -1;
    if (slot < 0)
        return Fail("Out of free sound ids");
    if (!sounds->LoadSoundSlot(slot, res->path))
        return Fail(FormatText("Failed to load sound: %s", res->path.c_str()));
    if (res->volume >= 0)
        sounds->SetSlotVolume(slot, res->volume);
    if (res->pan != 0)
        sounds->SetSlotPan(slot, res->pan);
    res->soundId = slot;
    OnResourceLoaded(res);
    return true;
}

void ResourceManager::SoundRes::DeleteResource()
{
    if (soundId != -1) {
        if (SoundManager* sounds = SoundsOf(application))
            sounds->FreeSoundSlot(soundId);
    }
    soundId = -1;
}

} // namespace Vivra
