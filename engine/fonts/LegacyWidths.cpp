// The fonts of the resource manifest that name an image strip and a widths
// file instead of a descriptor: one layer whose glyphs lie side by side.
#include "engine/fonts/FontData.h"

#include "engine/images/MemoryImage.h"
#include "nelvo/log.h"
#include "nelvo/path.h"

#include <fstream>

namespace Vivra {

bool FontData::LoadLegacyWidths(MemoryImage* image, const std::string& widthsPath)
{
    if (loaded)
        return false;
    auto owned = std::make_unique<FontLayer>(this);
    FontLayer* layer = owned.get();
    layers.push_back(std::move(owned));
    layerNames[u""] = layer;
    layer->image = image;  // pointed to, not owned
    const int32_t imageWidth = image ? image->Width() : 0;
    const int32_t imageHeight = image ? image->Height() : 0;
    layer->height = imageHeight;
    layer->ascent = imageHeight;

    // From the disk, never from the archives: these files sit beside the
    // game's own fonts.
    std::ifstream in(nelvo::resolve_path(widthsPath));
    if (!in)
        return false;
    descriptorPath = widthsPath;

    int spaceWidth = 0;
    int ascentValue = 0;
    if (in >> spaceWidth) {
        layer->MakeCharData(u' ').width = spaceWidth;
        if (in >> ascentValue)
            layer->ascent = ascentValue;
    }
    int64_t x = 0;
    char byte = 0;
    int width = 0;
    while (in >> byte && byte != 0 && in >> width) {
        const auto c = char16_t(uint8_t(byte));
        // A glyph must lie in the strip: one past its end would be read
        // from outside the image.
        if (width < 0 || x + width > imageWidth) {
            nelvo::log_warning << "Font widths file " << widthsPath << ": the glyph of character " << int(c)
                               << " does not lie in the image; the rest of the file is ignored" << std::endl;
            break;
        }
        CharData& glyph = layer->MakeCharData(c);
        glyph.imageRect = IntRect(int32_t(x), 0, width, imageHeight);
        glyph.width = width;
        x += width;
    }

    // A strip of one letter case serves the other too.
    const auto widthOf = [layer](char16_t c) { return layer->pages[0] ? layer->pages[0][c].width : 0; };
    for (char16_t capital = u'A'; capital <= u'Z'; ++capital) {
        const char16_t small = char16_t(capital - u'A' + u'a');
        if (widthOf(capital) == 0 && widthOf(small) != 0)
            charMap[capital] = uint8_t(small);
        else if (widthOf(small) == 0 && widthOf(capital) != 0)
            charMap[small] = uint8_t(capital);
    }
    loaded = true;
    return true;
}

} // namespace Vivra
