// The resource manager's sounds: loading a declared sound into a slot of the
// application's sound manager, and freeing it.
#include "engine/app/VivraAppBase.h"
#include "engine/resources/ResourceManager.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/TextUtil.h"

namespace Vivra {

// The sound manager has no slots to load into yet: every sound fails to
// load, with its path.
bool ResourceManager::LoadSoundResource(SoundRes* res)
{
    return Fail(FormatText("Failed to load sound: %s", res->path.c_str()));
}

void ResourceManager::SoundRes::DeleteResource()
{
    soundId = -1;
}

} // namespace Vivra
