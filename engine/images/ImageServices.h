#pragma once
// What images need of the application, the display and the 3D device, kept
// narrow so that images work before (and without) any display:
//  - PixelFormat: the display's pixel layout;
//  - TextureHook: the 3D device's textures of an image;
//  - ImageServices: registration, the shared tables and flags, and access to
//    the two above. The application base derives from it; BasicImageServices
//    stands in where no application exists (tests, tools, start-up).
#include "engine/util/CriticalLock.h"

#include <atomic>
#include <cstdint>
#include <optional>
#include <set>
#include <vector>

namespace Vivra {

class MemoryImage;
// The 3D device's texture record of an image; only the device looks inside.
struct TextureData;

// Channel masks of a 16- or 32-bit display with each channel's width (bits)
// and position (shift, the lowest set bit; 0 for an empty mask).
struct PixelFormat {
    int32_t bitCount = 0;
    uint32_t redMask = 0;
    uint32_t greenMask = 0;
    uint32_t blueMask = 0;
    int32_t redBits = 0;
    int32_t greenBits = 0;
    int32_t blueBits = 0;
    int32_t redShift = 0;
    int32_t greenShift = 0;
    int32_t blueShift = 0;

    // Derives bits and shifts. Throws std::invalid_argument for a channel
    // wider than 8 bits or reaching into the top byte, which the native
    // tables keep for alpha.
    static PixelFormat FromMasks(int32_t bitCount, uint32_t red, uint32_t green, uint32_t blue);

    // Blue below green below red.
    bool StandardOrder() const;

    bool operator==(const PixelFormat& o) const;
    bool operator!=(const PixelFormat& o) const { return !(*this == o); }

    static const PixelFormat RGB565;    // 16 bits, 0xF800 / 0x07E0 / 0x001F
    static const PixelFormat RGB555;    // 16 bits, 0x7C00 / 0x03E0 / 0x001F
    static const PixelFormat XRGB8888;  // 32 bits, 0xFF0000 / 0xFF00 / 0xFF
};

class TextureHook {
public:
    virtual ~TextureHook() = default;
    // Copies the image's textures into its width × height pixels at into.
    // False without texture data or when the textures were built before the
    // image's last change.
    virtual bool ReadBackTextures(const MemoryImage& image, uint32_t* into) = 0;
    // True when the image has texture data built from its current pixels.
    virtual bool TexturesCurrent(const MemoryImage& image) = 0;
    // Destroys the image's texture data and clears its field.
    virtual void RemoveImageData(MemoryImage& image) = 0;
};

class ImageServices {
public:
    ImageServices() = default;
    ImageServices(const ImageServices&) = delete;
    ImageServices& operator=(const ImageServices&) = delete;
    virtual ~ImageServices();

    // The lock that guards the image set (and, with a display, the display).
    // Re-entrant.
    virtual CriticalLock& DisplayLock() { return m_lock; }

    void RegisterMemoryImage(MemoryImage* image);
    // Also has the 3D device drop the image's textures.
    void UnregisterMemoryImage(MemoryImage* image);
    // The image drops its display data: the 3D device forgets its textures.
    void ForgetImageOnDisplay(MemoryImage& image);
    // The 3D device forgets the textures of every image that still holds its
    // picture in 32-bit pixels or its palette form; they are built again
    // from it when the image is next drawn. An image whose textures are its
    // only copy keeps them.
    void ReleaseRebuildableTextures();

    bool IsRegistered(const MemoryImage* image);
    // A copy of the registered images, in set order, taken under the lock.
    std::vector<MemoryImage*> RegisteredImages();

    // 512 bytes, entry i = min(i, 255): clamps the sum of two channel values.
    static const uint8_t* SaturationTable();

    // Set when a shared record's count fell to zero; the application sweeps.
    void SetSweepSharedImages() { m_sweepSharedImages.store(true); }
    bool SweepSharedImagesWanted() const { return m_sweepSharedImages.load(); }
    void ClearSweepSharedImages() { m_sweepSharedImages.store(false); }

    // Null without a display.
    virtual const PixelFormat* DisplayFormat() const = 0;
    virtual bool IsAccelerated() const = 0;
    // Null without a 3D device.
    virtual TextureHook* Textures() const = 0;

    // The process-wide services new images register with. Until an
    // application sets itself, a BasicImageServices without display.
    static ImageServices& Current();
    // Null restores the default.
    static void SetCurrent(ImageServices* services);

private:
    CriticalLock m_lock;
    std::set<MemoryImage*> m_images;
    std::atomic<bool> m_sweepSharedImages{false};
};

// Services without an application: no display unless a format is given; a
// hook (not owned) and an accelerated flag can be set for tests and tools.
class BasicImageServices : public ImageServices {
public:
    BasicImageServices() = default;
    explicit BasicImageServices(std::optional<PixelFormat> format, bool accelerated = false,
                                TextureHook* textures = nullptr)
        : m_format(format), m_accelerated(accelerated), m_textures(textures) {}

    const PixelFormat* DisplayFormat() const override { return m_format ? &*m_format : nullptr; }
    bool IsAccelerated() const override { return m_accelerated; }
    TextureHook* Textures() const override { return m_textures; }

    void SetDisplayFormat(std::optional<PixelFormat> format) { m_format = format; }
    void SetAccelerated(bool accelerated) { m_accelerated = accelerated; }
    void SetTextures(TextureHook* textures) { m_textures = textures; }

private:
    std::optional<PixelFormat> m_format;
    bool m_accelerated = false;
    TextureHook* m_textures = nullptr;
};

} // namespace Vivra
