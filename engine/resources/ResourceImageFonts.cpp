// The resource manager's image fonts: fonts cut from an image strip with a
// widths file, fonts described by a descriptor file, and their tags.
#include "engine/app/VivraAppBase.h"
#include "engine/font/Font.h"
#include "engine/images/MemoryImage.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/TextUtil.h"

#include <memory>

namespace Vivra {

// Image fonts are not part of the engine yet: a font of either kind fails to
// load, with the path it names.
bool ResourceManager::LoadStripFont(FontRes* res)
{
    std::unique_ptr<MemoryImage> strip(application->GetImage(res->imagePath, true));
    if (!strip)
        return Fail(FormatText("Failed to load image: %s", res->imagePath.c_str()));
    return Fail(FormatText("Failed to load font: %s", res->path.c_str()));
}

bool ResourceManager::LoadDescriptorFont(FontRes* res)
{
    return Fail(FormatText("Failed to load font: %s", res->path.c_str()));
}

bool ResourceManager::AdoptFont(FontRes* res, std::unique_ptr<Font> font)
{
    res->font = std::move(font);
    OnResourceLoaded(res);
    return true;
}

} // namespace Vivra
