// The "Video Stats" text of the developer key F8.
#include "engine/app/VivraAppBase.h"
#include "engine/devtools/Diagnostics.h"
#include "engine/display/D3DInterface.h"
#include "engine/display/D3DTester.h"
#include "engine/display/DDInterface.h"
#include "engine/images/MemoryImage.h"
#include "engine/sound/SoundManager.h"
#include "engine/util/TextUtil.h"

#include <algorithm>
#include <climits>

namespace Vivra {

namespace {

// CommaSeparate is given an int, so larger values are held at 2147483647 instead of wrapping to a
// negative number.
std::string CommaText(int64_t value) { return ToNarrow(CommaSeparate(int(std::min<int64_t>(value, INT_MAX)))); }

} // namespace

const char* TextureFormatName(int format)
{
    switch (format) {
    case TEXTURE_FORMAT_A8R8G8B8: return "A8R8G8B8";
    case TEXTURE_FORMAT_A4R4G4B4: return "A4R4G4B4";
    case TEXTURE_FORMAT_R5G6B5: return "R5G6B5";
    case TEXTURE_FORMAT_PALETTE8: return "Palette8";
    default: return "";
    }
}

std::string GetVideoStatsText(VivraAppBase& app)
{
    DDInterface* display = app.display;
    const D3DTester* tester = display ? display->d3dTester : nullptr;
    // Stays "Unsupported" when there is no display or tester, or when the tester gives a failure
    // reason; a warning alone lowers "Recommended" to "Supported".
    const char* verdict = "Unsupported";
    if (tester && tester->failureReason.empty())
        verdict = tester->warning.empty() ? "Recommended" : "Supported";
    std::string text = FormatText("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                  display && display->is3D ? "On" : "Off", verdict);

    const std::vector<MemoryImage*> images = app.RegisteredImages();
    text += FormatText("Num Images: %d\r\n", int(images.size()));
    text += FormatText("Num Sounds: %d\r\n", app.soundManager ? int(app.soundManager->CountLoadedSlots()) : 0);

    platform::DWORD total = 0;
    platform::DWORD available = 0;
    if (display && display->directDraw7) {
        platform::DDSCAPS2 caps{};
        caps.dwCaps = platform::DDSCAPS_VIDEOMEMORY;
        // A failed query zeroes both numbers, so the line reads 0/0 KB and not a half-filled
        // answer.
        if (Failed(display->directDraw7->GetAvailableVidMem(&caps, &total, &available)))
            total = available = 0;
    }
    // Both are unsigned, so a free amount above the total would wrap to a huge number if
    // subtracted directly.
    const int64_t used = total > available ? int64_t(total - available) : 0;
    text += FormatText("Video Memory: %s/%s KB\r\n", CommaText(used / 1024).c_str(),
                       CommaText(int64_t(total) / 1024).c_str());

    struct FormatTotal {
        int format;
        int count = 0;
        int64_t bytes = 0;
    };
    FormatTotal formats[] = {{TEXTURE_FORMAT_A8R8G8B8}, {TEXTURE_FORMAT_A4R4G4B4}, {TEXTURE_FORMAT_R5G6B5},
                             {TEXTURE_FORMAT_PALETTE8}};
    int64_t textureBytes = 0;
    // Images without texture data count in "Num Images" but add nothing to the texture totals.
    for (const MemoryImage* image : images) {
        const TextureData* data = image->acceleratedData;
        if (!data)
            continue;
        // Added before the format is matched: data whose format has no row below, such as one left
        // at TEXTURE_FORMAT_NONE by a failed build, still counts here, so the rows can add up to
        // less than this total.
        textureBytes += data->textureMemory;
        for (FormatTotal& f : formats)
            if (f.format == data->format) {
                ++f.count;
                f.bytes += data->textureMemory;
            }
    }
    // Whole kilobytes, rounded down: 1536 bytes print as 1 KB.
    text += FormatText("Texture Memory: %s KB\r\n", CommaText(textureBytes / 1024).c_str());
    for (const FormatTotal& f : formats)
        text += FormatText("%s: %d - %s KB\r\n", TextureFormatName(f.format), f.count,
                           CommaText(f.bytes / 1024).c_str());
    return text;
}

} // namespace Vivra
