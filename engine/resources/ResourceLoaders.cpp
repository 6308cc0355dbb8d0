// Loading one declared image or font.
#include "engine/app/VivraAppBase.h"
#include "engine/font/SysFont.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "engine/resources/ResourceManager.h"
#include "engine/util/SystemVersion.h"
#include "engine/util/TextUtil.h"

#include <memory>

namespace Vivra {

namespace {

// Sets the colour an alpha-only picture gets for one image load.
class ScopedAlphaOnlyColor {
public:
    explicit ScopedAlphaOnlyColor(uint32_t color) { ImageLib::AlphaOnlyColor.store(color); }
    // Puts back white rather than the value found on entry, so these scopes are not meant to nest:
    // the end of an inner one would also end the outer one's colour.
    ~ScopedAlphaOnlyColor() { ImageLib::AlphaOnlyColor.store(0xFFFFFF); }
    ScopedAlphaOnlyColor(const ScopedAlphaOnlyColor&) = delete;
    ScopedAlphaOnlyColor& operator=(const ScopedAlphaOnlyColor&) = delete;
};

// Keeps the colour of pixel and takes its new alpha from the low byte, the blue channel, of
// alphaSource: 0xFF102030 with 0xFF808080 gives 0x80102030. The old alpha is replaced, not
// multiplied.
inline uint32_t WithAlpha(uint32_t pixel, uint32_t alphaSource)
{
    return (pixel & 0x00FFFFFFu) | ((alphaSource & 0xFFu) << 24);
}

} // namespace

// Writes alpha from up to two files into the image's own pixels, the full-size one first. Where
// both are named, the grid overwrites the alpha of every pixel its cels cover.
bool ResourceManager::MergeAlphaFiles(ImageRes* res, MemoryImage* image)
{
    if (!res->alphaImagePath.empty()) {
        std::unique_ptr<ImageLib::Image> alpha(ImageLib::DecodeImageFile(res->alphaImagePath, true));
        if (!alpha)
            return Fail(FormatText("Failed to load image: %s", res->alphaImagePath.c_str()));
        // The loop below indexes both pictures with one counter, so equal dimensions keep it
        // inside the alpha picture.
        if (alpha->width != image->Width() || alpha->height != image->Height())
            return Fail(FormatText("AlphaImage size mismatch between %s and %s", res->path.c_str(),
                                   res->alphaImagePath.c_str()));
        uint32_t* pixels = image->Pixels();
        const size_t count = image->PixelCount();
        for (size_t i = 0; i < count; ++i)
            pixels[i] = WithAlpha(pixels[i], alpha->bits[i]);
        image->NotifyBitsChanged();
    }
    if (!res->alphaGridPath.empty()) {
        std::unique_ptr<ImageLib::Image> grid(ImageLib::DecodeImageFile(res->alphaGridPath, true));
        if (!grid)
            return Fail(FormatText("Failed to load image: %s", res->alphaGridPath.c_str()));
        // The reader keeps rows and cols at 1 or more; a record a subclass
        // made is held to the same rule.
        if (res->rows < 1 || res->cols < 1)
            return Fail("Invalid rows or cols.");
        // The grid file holds one cel, repeated over the whole image. Division truncates: a width
        // of 100 with 3 cols gives cels of 33, and the last pixel column keeps its alpha.
        const int32_t celWidth = image->Width() / res->cols;
        const int32_t celHeight = image->Height() / res->rows;
        if (grid->width != celWidth || grid->height != celHeight)
            return Fail(FormatText("GridAlphaImage size mismatch between %s and %s", res->path.c_str(),
                                   res->alphaGridPath.c_str()));
        uint32_t* pixels = image->Pixels();
        const size_t rowLength = size_t(image->Width());
        for (int32_t row = 0; row < res->rows; ++row)
            for (int32_t col = 0; col < res->cols; ++col)
                for (int32_t y = 0; y < celHeight; ++y) {
                    // With cels 10 wide and 8 high in a 40-wide image, row 1, col 2, y 3 starts at
                    // (8 + 3) × 40 + 20 = 460.
                    uint32_t* dest = pixels + (size_t(row) * celHeight + y) * rowLength + size_t(col) * celWidth;
                    const uint32_t* source = grid->bits.get() + size_t(y) * size_t(celWidth);
                    for (int32_t x = 0; x < celWidth; ++x)
                        dest[x] = WithAlpha(dest[x], source[x]);
                }
        image->NotifyBitsChanged();
    }
    return true;
}

bool ResourceManager::LoadImageResource(ImageRes* res)
{
    bool isNew = false;
    SharedImageHandle handle;
    {
        // The scope closes straight after this load, so the alpha files decoded later do not see
        // the record's colour.
        ScopedAlphaOnlyColor alphaColor(res->alphaColor);
        handle = application->GetSharedImage(res->path, res->variant, &isNew);
    }
    MemoryImage* image = handle.Get();
    if (!image)
        return Fail(FormatText("Failed to load image: %s", res->path.c_str()));

    // An image that was already shared is used as it stands; merging again would rewrite pixels
    // other holders use. On failure the record's image is not assigned.
    if (isNew && !MergeAlphaFiles(res, image))
        return false;

    auto* surfaceImage = dynamic_cast<DDImage*>(image);
    // A picture a surface holds keeps it and is turned into its palette
    // form when the display is restored. Palettizing first analyses the
    // transparency from the palette it makes, a pass over the pixels fewer.
    const bool palettizeNow = res->palettize && !(surfaceImage && surfaceImage->surface);
    if (palettizeNow)
        image->Palettize();
    else
        image->CommitPixels();
    res->image = handle;
    // Only a first value: the surface branch below may still raise it, and it is acted on once the
    // other settings are made.
    image->purgeWanted = res->noBits;
    if (res->surface) {
        // Brings hasTranslucent up to date before it decides about the surface.
        image->CommitPixels();
        // Only a picture without translucent pixels fits a surface, and the
        // surface then holds it alone.
        if (!image->hasTranslucent && surfaceImage) {
            surfaceImage->surfaceWanted = true;
            image->purgeWanted = true;
        }
    }
    if (res->palettize && !palettizeNow)
        image->palettizeWanted = true;
    if (res->a4r4g4b4)
        image->acceleratedHints |= MemoryImage::HINT_PREFER_A4R4G4B4;
    if (res->a8r8g8b8)
        image->acceleratedHints |= MemoryImage::HINT_PREFER_A8R8G8B8;
    if (res->minSubdivide)
        image->acceleratedHints |= MemoryImage::HINT_MIN_SUBDIVIDE;
    if (res->animation.type != ImageAnimation::NONE)
        image->animation = std::make_unique<ImageAnimation>(res->animation);
    image->SetCelLayout(res->rows, res->cols);
    if (image->purgeWanted)
        image->PurgeSoftwarePixels();

    OnResourceLoaded(res);
    return true;
}

// The first matching case wins: system font, image strip, reference to another font, then
// descriptor file.
bool ResourceManager::LoadFontResource(FontRes* res)
{
    static const std::string kRefPrefix = "!ref:";
    std::unique_ptr<Font> font;
    if (res->sysFont) {
        // The old consumer systems drew bold system fonts badly.
        const bool bold = res->bold && !IsWindows9x();
        font = std::make_unique<SysFont>(application, res->path, res->pointSize, 0, bold, res->italic,
                                         res->underline);
    } else if (!res->imagePath.empty()) {
        return LoadStripFont(res);
    } else if (res->path.compare(0, kRefPrefix.size(), kRefPrefix) == 0) {
        // "!ref:Title" gives the id "Title"; a path shorter than the prefix compares unequal and
        // goes to the descriptor case.
        const std::string refId = res->path.substr(kRefPrefix.size());
        Font* source = LookupFont(refId);
        if (!source)
            return Fail("Ref font not found: " + refId);
        font = source->Clone();
        // The clone may draw from the source font's strip, so this record shares ownership and the
        // strip outlives the source record if need be.
        res->stripImage = static_cast<FontRes*>(m_fontMap.at(refId).get())->stripImage;
    } else {
        return LoadDescriptorFont(res);
    }
    // Tags are enabled on the clone, not on the font it came from; a system font skips that step
    // and is simply stored.
    return AdoptFont(res, std::move(font));
}

} // namespace Vivra
