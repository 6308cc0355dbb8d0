// The resource manager's image fonts: fonts cut from an image strip with a
// widths file, fonts described by a descriptor file, and their tags.
#include "engine/app/VivraAppBase.h"
#include "engine/fonts/FontData.h"
#include "engine/fonts/ImageFont.h"
#include "engine/images/MemoryImage.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/TextUtil.h"

#include <memory>

namespace Vivra {

bool ResourceManager::LoadStripFont(FontRes* res)
{
    std::shared_ptr<MemoryImage> strip(application->GetImage(res->imagePath, true));
    if (!strip)
        return Fail(FormatText("Failed to load image: %s", res->imagePath.c_str()));
    // The font points into the strip, which the record keeps for it.
    res->stripImage = strip;
    return AdoptFont(res, std::make_unique<ImageFont>(strip.get(), res->path));
}

bool ResourceManager::LoadDescriptorFont(FontRes* res)
{
    return AdoptFont(res, std::make_unique<ImageFont>(application, res->path));
}

bool ResourceManager::AdoptFont(FontRes* res, std::unique_ptr<Font> font)
{
    if (auto* imageFont = dynamic_cast<ImageFont*>(font.get())) {
        if (!imageFont->Data() || !imageFont->Data()->loaded) {
            font.reset();
            res->stripImage.reset();
            return Fail(FormatText("Failed to load font: %s", res->path.c_str()));
        }
        static const char kSeparators[] = ", \r\n\t";
        std::string::size_type start = res->tags.find_first_not_of(kSeparators);
        while (start != std::string::npos) {
            const std::string::size_type end = res->tags.find_first_of(kSeparators, start);
            imageFont->EnableTag(res->tags.substr(start, end == std::string::npos ? end : end - start));
            start = res->tags.find_first_not_of(kSeparators, end);
        }
        imageFont->EnsureActiveLayers();
    }
    res->font = std::move(font);
    OnResourceLoaded(res);
    return true;
}

} // namespace Vivra
