// The widths file of an image font on arbitrary bytes: a font of one strip
// (64 × 8 pixels) and the widths read from the input, written to disk as the
// loader reads it. Every glyph it makes lies inside the strip, and no width
// is negative.
#include "engine/fonts/FontData.h"
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "fuzz_files.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t kStripWidth = 64;
constexpr std::int32_t kStripHeight = 8;

Vivra::MemoryImage& strip()
{
    static Vivra::BasicImageServices* services = new Vivra::BasicImageServices;
    static Vivra::MemoryImage* image = [] {
        auto* made = new Vivra::MemoryImage(*services);
        std::vector<std::uint32_t> pixels(std::size_t(kStripWidth) * kStripHeight, 0xFFFFFFFFu);
        made->SetPixels(pixels.data(), kStripWidth, kStripHeight, true);
        return made;
    }();
    return *image;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string& folder = fuzz_files::private_folder("font-widths-fuzz");
    const std::string path = folder + "/widths.txt";
    fuzz_files::write_file(path, data, size);
    Vivra::FontData font;
    if (!font.LoadLegacyWidths(&strip(), path) || font.layers.size() != 1)
        std::abort();
    const Vivra::FontLayer& layer = *font.layers[0];
    // The file's characters are bytes; the space holds only a width.
    for (int c = 0; c < 256; ++c) {
        const Vivra::CharData* glyph = layer.FindCharData(char16_t(c));
        if (!glyph || c == ' ')
            continue;
        const Vivra::IntRect& rect = glyph->imageRect;
        if (glyph->width < 0 || rect.x < 0 || rect.width < 0 || std::int64_t(rect.x) + rect.width > kStripWidth)
            std::abort();
    }
    return 0;
}
