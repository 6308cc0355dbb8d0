#pragma once
// Surface images whose surface routines are called straight, on canvases in
// the five test layouts with padded rows.
#include "dd_image_support.h"

#include <memory>
#include <tuple>

namespace dd_image_test {

// Opens the surface routines to the tests.
class SurfaceProbe : public Vivra::DDImage {
public:
    using DDImage::DDImage;
    using DDImage::SurfaceBlit;
    using DDImage::SurfaceBlitAdditive;
    using DDImage::SurfaceBlitMirrored;
    using DDImage::SurfaceBlitMirroredAdditive;
    using DDImage::SurfaceBlitMultiply;
    using DDImage::SurfaceBlitRotated;
    using DDImage::SurfaceDrawLine;
    using DDImage::SurfaceDrawLineAdditive;
    using DDImage::SurfaceDrawLineSmooth;
    using DDImage::SurfaceDrawLineSmoothAdditive;
    using DDImage::SurfaceFillRect;
    using DDImage::SurfaceFillRectAdditive;
    using DDImage::SurfaceFillSpansWithCoverage;
    using DDImage::SurfaceStretchBlit;
    using DDImage::SurfaceStretchBlitMirrored;
};

constexpr Layout kFiveLayouts[] = {k565, k555, k888, kBGR16, kBGR};

class SurfaceDrawTest : public SurfaceImageTest {
protected:
    // A width × height opaque black picture held in its surface.
    std::unique_ptr<SurfaceProbe> Canvas(int32_t w, int32_t h)
    {
        auto image = std::make_unique<SurfaceProbe>(display);
        std::vector<uint32_t> black(size_t(w) * size_t(h), 0xFF000000u);
        image->SetPixels(black.data(), w, h, true);
        EXPECT_TRUE(image->CreateSurface());
        return image;
    }
    // An image over an adopted 24-bit surface of w × h.
    std::unique_ptr<SurfaceProbe> Adopted24(int32_t w, int32_t h)
    {
        DDrawConfig config = GetDDrawConfig();
        config.offscreenBitCount = 24;
        SetDDrawConfig(config);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof desc;
        desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
        desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY;
        desc.dwWidth = DWORD(w);
        desc.dwHeight = DWORD(h);
        IDirectDrawSurface* made = nullptr;
        EXPECT_TRUE(Succeeded(display->CreateSurface(&desc, &made)));
        auto image = std::make_unique<SurfaceProbe>(display);
        image->AdoptSurface(made);
        if (made)
            made->Release();
        config.offscreenBitCount = 0;
        SetDDrawConfig(config);
        return image;
    }
    // Writes surface values straight (16 or 32 bits each).
    static void Poke(Vivra::DDImage& image, int32_t x, int32_t y, uint32_t value)
    {
        ASSERT_TRUE(image.LockSurface());
        const DDSURFACEDESC& d = image.lockedDesc;
        const int bytes = int(d.ddpfPixelFormat.dwRGBBitCount / 8);
        auto* at = static_cast<uint8_t*>(d.lpSurface) + size_t(y) * size_t(d.lPitch) + size_t(x) * size_t(bytes);
        std::memcpy(at, &value, size_t(bytes));
        image.UnlockSurface();
    }
    static void PokeAll(Vivra::DDImage& image, uint32_t value)
    {
        for (int32_t y = 0; y < image.Height(); ++y)
            for (int32_t x = 0; x < image.Width(); ++x)
                Poke(image, x, y, value);
    }
    // The surface's values; the row padding must still be untouched.
    static std::vector<uint32_t> Values(Vivra::DDImage& image)
    {
        bool clean = false;
        std::vector<uint32_t> v = SurfaceValues(image, &clean);
        EXPECT_TRUE(clean) << "row padding written";
        return v;
    }
    static uint32_t At(Vivra::DDImage& image, int32_t x, int32_t y)
    {
        return Values(image)[size_t(y) * size_t(image.Width()) + size_t(x)];
    }
};

} // namespace dd_image_test
