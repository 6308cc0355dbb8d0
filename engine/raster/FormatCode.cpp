// The destination format codes the rasteriser's callers pass.
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

namespace Vivra {

int32_t MemoryImageFormatCode(const MemoryImage& image)
{
    // Only forced hints may be trusted to keep every pixel opaque; otherwise
    // the destination's alpha takes part.
    return image.hintsForced && !image.hasTransparent && !image.hasTranslucent ? kFormatRGB888 : kFormatARGB8888;
}

std::optional<int32_t> SurfaceFormatCode(int32_t bitCount, uint32_t redMask, uint32_t greenMask,
                                         uint32_t blueMask)
{
    if (bitCount == 32)
        return kFormatRGB888;
    if (bitCount == 16 && blueMask == 0x1F) {
        if (redMask == 0xF800 && greenMask == 0x7E0)
            return kFormatRGB565;
        if (redMask == 0x7C00 && greenMask == 0x3E0)
            return kFormatRGB555;
    }
    return std::nullopt;
}

} // namespace Vivra
