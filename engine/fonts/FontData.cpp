// Font data: layers and their glyphs, loading a descriptor, layer images and
// the error box.
#include "engine/fonts/FontData.h"

#include "engine/app/VivraAppBase.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/PathUtil.h"
#include "engine/util/TextUtil.h"
#include "nelvo/codepage.h"

#include <algorithm>

namespace Vivra {

// Layers ----------------------------------------------------------------------------------------

FontLayer::FontLayer(const FontLayer& other)
    : fontData(other.fontData), requiredTags(other.requiredTags), excludedTags(other.excludedTags),
      colorMult(other.colorMult), colorAdd(other.colorAdd), image(other.image), drawMode(other.drawMode),
      offsetX(other.offsetX), offsetY(other.offsetY), spacing(other.spacing), minPointSize(other.minPointSize),
      maxPointSize(other.maxPointSize), pointSize(other.pointSize), ascent(other.ascent),
      ascentPadding(other.ascentPadding), height(other.height), lineSpacingOffset(other.lineSpacingOffset),
      baseOrder(other.baseOrder)
{
    // Only pages the source has are allocated, and their glyphs are copied by value. The image
    // handle was copied above, so both layers refer to the same image.
    for (int32_t p = 0; p < kPageCount; ++p) {
        if (!other.pages[p])
            continue;
        pages[p] = std::make_unique<CharData[]>(kPageSize);
        std::copy(other.pages[p].get(), other.pages[p].get() + kPageSize, pages[p].get());
    }
}

FontLayer::~FontLayer() = default;

// The quotient picks the page and the remainder the slot. A new page starts with default glyphs,
// and the reference stays good because pages are not moved or freed while the layer lives.
CharData& FontLayer::MakeCharData(char16_t c)
{
    Page& page = pages[c / kPageSize];
    if (!page)
        page = std::make_unique<CharData[]>(kPageSize);
    return page[c % kPageSize];
}

// A character whose page is absent borrows the glyph with the same remainder in page 0; with pages
// of 256, 0x0441 would use 0x41. A page that exists is used even if the glyph was never described.
// Null means page 0 is absent too.
const CharData* FontLayer::FindCharData(char16_t c) const
{
    if (const Page& page = pages[c / kPageSize])
        return &page[c % kPageSize];
    if (pages[0])
        return &pages[0][c % kPageSize];
    return nullptr;
}

// Finds the lowest bottom edge, counting offsets set so far: a rectangle 12 high with offset 3
// gives 15. Starting from 0 keeps the result from going negative.
void FontLayer::RecomputeHeight()
{
    height = 0;
    for (const Page& page : pages) {
        if (!page)
            continue;
        for (int32_t i = 0; i < kPageSize; ++i)
            height = std::max(height, page[i].imageRect.height + page[i].offsetY);
    }
}

// Font data -------------------------------------------------------------------------------------

FontData::FontData()
{
    for (int32_t i = 0; i < 256; ++i)
        charMap[i] = uint8_t(i);
}

FontData::~FontData() = default;

// True means a load was attempted, not that it worked; the outcome is in loaded. A second call is
// refused only after a success.
bool FontData::Load(VivraAppBase* application, const std::string& path)
{
    if (loaded)
        return false;
    // These are set before the descriptor runs, since its commands need them for error texts and
    // image paths.
    app = application;
    errorPrefix = "Font Descriptor Error in " + path + "\r\n";
    descriptorPath = path;
    loaded = LoadDescriptor(path);
    return true;
}

// The result is false on every path, so callers can return it directly. Without an application the
// text reaches DescParserW::Error but no box is shown.
bool FontData::Error(const std::u16string& text)
{
    DescParserW::Error(text);
    if (!app)
        return false;
    const auto part = [](const std::u16string& wide) {
        std::string narrow = nelvo::narrow(wide);
        if (narrow.size() > kMaxMessagePart)
            narrow.resize(kMaxMessagePart);
        return narrow;
    };
    std::string message = errorPrefix + part(text);
    if (commandLine != 0)
        message += " on Line " + FormatText("%d:\r\n\r\n", commandLine) + part(commandText);
    app->ShowFatalA(message);
    return false;
}

bool FontData::GetLayerFromName(const DataElement* element, FontLayer*& layer)
{
    layer = nullptr;
    if (!element || element->isList)
        return false;
    // Layer names are stored in upper case, so the lookup ignores letter case.
    const auto found = layerNames.find(ToUpperW(static_cast<const SingleDataElementW*>(element)->text));
    if (found == layerNames.end())
        return Error(u"Undefined Layer");
    layer = found->second;
    return true;
}

bool FontData::LoadLayerImage(FontLayer& layer, const std::u16string& fileName)
{
    const std::string path = CombinePath(nelvo::narrow(fileName), PathFolderPart(descriptorPath, true));
    // The combined path is the key, so layers that name the same file share one handle and load it
    // once.
    const auto cached = imageCache.find(path);
    if (cached != imageCache.end()) {
        layer.image = cached->second;
        return true;
    }
    bool created = false;
    SharedImageHandle handle;
    if (app)
        handle = app->GetSharedImage(path, "", &created);
    if (!handle.Get())
        return Error(u"Failed to Load Image");
    // Glyph strips are few-coloured: the palette form is smaller and draws
    // as fast. One with more than 256 colours stays as it is.
    if (created)
        handle.Get()->Palettize();
    layer.image = handle;
    imageCache[path] = handle;
    return true;
}

} // namespace Vivra
