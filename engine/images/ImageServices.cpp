/*
 * Tracks the registered memory images, chooses the process-wide services and derives a display's
 * channel layout from its masks. The image set is touched only under DisplayLock. Textures are
 * dropped through the optional hook, which is tested for null before each use. Current falls back
 * to a built-in default whenever no services are set.
 */
#include "engine/images/ImageServices.h"

#include "engine/images/MemoryImage.h"

#include <array>
#include <mutex>
#include <stdexcept>

namespace Vivra {

namespace {

struct ChannelShape {
    int32_t bits = 0;
    int32_t shift = 0;
    int32_t highest = -1;
};

// Finds the lowest and highest set bits: 0x07E0 gives shift 5, highest 10 and 6 bits. An empty
// mask must return early, since the searches below would find no set bit to stop at; its highest
// of -1 passes the check in FromMasks.
ChannelShape ShapeOf(uint32_t mask)
{
    ChannelShape shape;
    if (mask == 0)
        return shape;
    while (!((mask >> shape.shift) & 1u))
        ++shape.shift;
    shape.highest = 31;
    while (!((mask >> shape.highest) & 1u))
        --shape.highest;
    shape.bits = shape.highest - shape.shift + 1;
    return shape;
}

// Not owned; null selects the default services.
std::atomic<ImageServices*> g_current{nullptr};

ImageServices& DefaultServices()
{
    static BasicImageServices services;
    return services;
}

} // namespace

PixelFormat PixelFormat::FromMasks(int32_t bitCount, uint32_t red, uint32_t green, uint32_t blue)
{
    const ChannelShape r = ShapeOf(red), g = ShapeOf(green), b = ShapeOf(blue);
    for (const ChannelShape& c : {r, g, b}) {
        if (c.bits > 8 || c.highest > 23)
            throw std::invalid_argument("pixel format: a colour channel is wider than 8 bits or lies in the alpha byte");
    }
    PixelFormat f;
    f.bitCount = bitCount;
    f.redMask = red;
    f.greenMask = green;
    f.blueMask = blue;
    f.redBits = r.bits;
    f.greenBits = g.bits;
    f.blueBits = b.bits;
    f.redShift = r.shift;
    f.greenShift = g.shift;
    f.blueShift = b.shift;
    return f;
}

bool PixelFormat::StandardOrder() const
{
    return blueMask < greenMask && greenMask < redMask;
}

bool PixelFormat::operator==(const PixelFormat& o) const
{
    // Widths and shifts follow from the masks, so they need no comparison.
    return bitCount == o.bitCount && redMask == o.redMask && greenMask == o.greenMask && blueMask == o.blueMask;
}

// Written out, so that they are constant data before any constructor runs.
const PixelFormat PixelFormat::RGB565 = {16, 0xF800, 0x07E0, 0x001F, 5, 6, 5, 11, 5, 0};
const PixelFormat PixelFormat::RGB555 = {16, 0x7C00, 0x03E0, 0x001F, 5, 5, 5, 10, 5, 0};
const PixelFormat PixelFormat::XRGB8888 = {32, 0xFF0000, 0xFF00, 0xFF, 8, 8, 8, 16, 8, 0};

ImageServices::~ImageServices()
{
    // Clears the global only if it still points here, so services set later stay in place and
    // Current never returns a destroyed object. The local copy is needed because a failed exchange
    // writes to its first argument.
    ImageServices* self = this;
    g_current.compare_exchange_strong(self, nullptr);
}

void ImageServices::RegisterMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    m_images.insert(image);
}

void ImageServices::UnregisterMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    m_images.erase(image);
    if (TextureHook* textures = Textures())
        textures->RemoveImageData(*image);
}

void ImageServices::ForgetImageOnDisplay(MemoryImage& image)
{
    if (TextureHook* textures = Textures())
        textures->RemoveImageData(image);
}

void ImageServices::ReleaseRebuildableTextures()
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    TextureHook* textures = Textures();
    if (!textures)
        return;
    // Walks the live set, so RemoveImageData must not unregister images: the lock is re-entrant
    // and would not stop it from invalidating the iterator.
    for (MemoryImage* image : m_images)
        if (image->acceleratedData && (image->pixels || image->paletteIndices))
            textures->RemoveImageData(*image);
}

bool ImageServices::IsRegistered(const MemoryImage* image)
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    // The pointer is only compared, not followed, so asking about an image that is already gone is
    // allowed.
    return m_images.count(const_cast<MemoryImage*>(image)) != 0;
}

std::vector<MemoryImage*> ImageServices::RegisteredImages()
{
    std::lock_guard<CriticalLock> guard(DisplayLock());
    return std::vector<MemoryImage*>(m_images.begin(), m_images.end());
}

const uint8_t* ImageServices::SaturationTable()
{
    // Built once, on the first call. Two channel values add up to at most 510, so any such sum is
    // a valid index: 200 + 100 = 300 reads 255.
    static const std::array<uint8_t, 512> table = [] {
        std::array<uint8_t, 512> t{};
        for (size_t i = 0; i < t.size(); ++i)
            t[i] = uint8_t(i < 256 ? i : 255);
        return t;
    }();
    return table.data();
}

ImageServices& ImageServices::Current()
{
    // Loaded once, so the null test and the dereference see the same pointer even if SetCurrent
    // runs in between.
    ImageServices* services = g_current.load();
    return services ? *services : DefaultServices();
}

void ImageServices::SetCurrent(ImageServices* services)
{
    g_current.store(services);
}

} // namespace Vivra
