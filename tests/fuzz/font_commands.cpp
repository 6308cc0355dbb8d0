// The font-descriptor commands over arbitrary bytes, served from memory as a
// descriptor: an image font is made from them, selects and scales its
// layers, measures and paints a string. No crash, no out-of-bounds access,
// no runaway allocation. Without an application no layer image loads, so the
// glyph maps stop at "Layer image not set"; the rest of every command runs.
#include "engine/fonts/FontData.h"
#include "engine/fonts/ImageFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "support/memory_pak_layer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    testing_support::MemoryPakLayer layer;
    layer.Add("font.txt", std::string(reinterpret_cast<const char*>(data), size));
    testing_support::ScopedPakLayer served(layer);
    Vivra::ImageFont font(static_cast<Vivra::VivraAppBase*>(nullptr), "font.txt");
    if (font.Data()->commandLine != 0 || layer.openFiles() != 0)
        std::abort();
    font.EnableTag("bold");
    const std::u16string text = u"Hello, \u0410b\xFF";
    const int32_t measured = font.MeasureText(text);
    Vivra::MemoryImage target;
    target.Allocate(64, 32);
    Vivra::Graphics g(&target);
    int32_t painted = 0;
    font.PaintTextRuns(&g, 2, 20, text, Vivra::Color(255, 0, 0), Vivra::IntRect(0, 0, 64, 32), nullptr, &painted);
    if (font.Data()->loaded && font.ActiveLayers().empty() && (measured != 0 || painted != 0))
        std::abort();
    return 0;
}
