// Image fonts: making and copying them, selecting their layers and scaling
// the glyphs, and measuring. Painting is in ImageFontPaint.cpp.
#include "engine/fonts/ImageFont.h"

#include "engine/app/VivraAppBase.h"
#include "engine/fonts/FontData.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Truncate.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "engine/util/TextUtil.h"
#include "nelvo/log.h"

#include <algorithm>

namespace Vivra {

namespace {

// Turns shared font data into the layers one font measures and draws with. A constructor takes a
// count on a FontData, loads it and builds the active layers. BuildActiveLayers picks the layers
// that fit the point size and tags, borrows or scales their images and sets the font's metrics.
// Enabling a tag only marks that selection stale; EnsureActiveLayers rebuilds it before the next
// measuring. Widths are read from the base layers, not from the scaled rectangles. Copies share
// the data through its count, but each has its own tags, active layers and scaled images.
bool Contains(const std::vector<std::u16string>& list, const std::u16string& item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The layer applies at this point size with these tags.
bool LayerApplies(const FontLayer& layer, int32_t pointSize, const std::vector<std::u16string>& tags)
{
    // Both bounds are inclusive: a layer with minimum 10 and maximum 12 applies at 10, 11 and 12.
    if (layer.minPointSize > pointSize)
        return false;
    if (layer.maxPointSize != -1 && pointSize > layer.maxPointSize)
        return false;
    // All required tags must be enabled, while a single enabled tag among the excluded ones
    // rejects the layer.
    for (const std::u16string& tag : layer.requiredTags)
        if (!Contains(tags, tag))
            return false;
    for (const std::u16string& tag : tags)
        if (Contains(layer.excludedTags, tag))
            return false;
    return true;
}

// A new memory image registered with the application's image services, or
// with the process's when the font has no application.
MemoryImage* NewMemoryImage(VivraAppBase* app)
{
    return app ? new MemoryImage(*app) : new MemoryImage();
}

} // namespace

// Active layers ---------------------------------------------------------------------------------

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : baseLayer(other.baseLayer), image(other.image), ownsImage(other.ownsImage)
{
    // A page missing in the source stays missing here, so FindRect falls back to page 0 in the
    // copy just as in the original.
    for (int32_t p = 0; p < 256; ++p) {
        if (!other.pages[p])
            continue;
        pages[p] = std::make_unique<IntRect[]>(256);
        std::copy(other.pages[p].get(), other.pages[p].get() + 256, pages[p].get());
    }
    // Until this step both objects point to the same owned image, and both destructors would
    // delete it. A borrowed image stays shared; the font data keeps it.
    if (ownsImage && image) {
        // A copy in the display's form when there is a display; before (and
        // without) one, a copy in memory.
        VivraAppBase* app = baseLayer->fontData->app;
        MemoryImage* copy = app ? app->CopyImage(image) : nullptr;
        image = copy ? copy : new MemoryImage(*image);
    }
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (ownsImage)
        delete image;
}

// The fallback matches FontLayer::FindCharData, so glyph and rectangle belong together: code 321
// is index 65 of page 1 and, without that page, gets the rectangle of code 65.
const IntRect* ActiveFontLayer::FindRect(char16_t c) const
{
    if (const Page& page = pages[c / 256])
        return &page[c % 256];
    if (pages[0])
        return &pages[0][c % 256];
    return nullptr;
}

// Making and copying ----------------------------------------------------------------------------

void ImageFont::Attach(FontData* data)
{
    // The count starts at 0, so the font that made the data brings it to 1. Nothing held before is
    // released: call this once per font, from a constructor.
    fontData = data;
    ++fontData->refCount;
}

// The point size must be set before the layers are built, since it selects and scales them. A
// failed load leaves the font without active layers, and it then measures 0.
ImageFont::ImageFont(VivraAppBase* app, const std::string& descriptorPath)
{
    Attach(new FontData());
    fontData->Load(app, descriptorPath);
    pointSize = fontData->defaultPointSize;
    BuildActiveLayers();
    activeLayersValid = true;
}

// The widths loader leaves its layer at point size 0 with no limits or tags, so that layer applies
// here and is drawn unscaled. The strip must outlive this font and its copies.
ImageFont::ImageFont(MemoryImage* image, const std::string& widthsPath)
{
    Attach(new FontData());
    fontData->LoadLegacyWidths(image, widthsPath);
    pointSize = 0;
    BuildActiveLayers();
    activeLayersValid = true;
}

// A valid selection is copied layer by layer; a stale one is left empty for EnsureActiveLayers to
// build. The layer pointers hold in the copy because both fonts keep the same data alive.
ImageFont::ImageFont(const ImageFont& other)
    : Font(other), pointSize(other.pointSize), tags(other.tags), activeLayersValid(other.activeLayersValid)
{
    Attach(other.fontData);
    if (activeLayersValid)
        for (const auto& layer : other.activeLayers)
            activeLayers.push_back(std::make_unique<ActiveFontLayer>(*layer));
}

ImageFont::~ImageFont()
{
    // The active layers point into the font data, so they go before this font gives up its count.
    activeLayers.clear();
    // The last font to let go deletes the data, on whichever thread that is.
    if (fontData->refCount.fetch_sub(1) == 1)
        delete fontData;
}

std::unique_ptr<Font> ImageFont::Clone() const
{
    // The copy constructor is protected, which puts it out of reach of std::make_unique.
    return std::unique_ptr<Font>(new ImageFont(*this));
}

// Layers and metrics ----------------------------------------------------------------------------

void ImageFont::BuildActiveLayers()
{
    if (!fontData->loaded)
        return;
    // This also deletes the scaled strips of the previous selection.
    activeLayers.clear();
    ascent = ascentPadding = height = lineSpacingOffset = 0;
    // The first layer sets the metrics outright instead of competing with the zeros above:
    // paddings of 3 and 5 give 3, where a minimum that started from 0 would stay 0.
    bool first = true;
    for (const auto& owned : fontData->layers) {
        const FontLayer& layer = *owned;
        if (!LayerApplies(layer, pointSize, tags))
            continue;
        auto active = std::make_unique<ActiveFontLayer>(&layer);
        // A layer drawn for 20 points in a 10 point font gives 0.5, so its ascent of 15 becomes 7.
        const double ratio = layer.pointSize != 0 ? pointSize * (1.0 / layer.pointSize) : 1.0;
        if (layer.pointSize == 0 || layer.pointSize == pointSize) {
            // Borrowed from the layer: ownsImage stays false, and the rectangles are the layer's
            // own.
            active->image = layer.image.Get();
            for (int32_t p = 0; p < FontLayer::kPageCount; ++p) {
                if (!layer.pages[p])
                    continue;
                active->pages[p] = std::make_unique<IntRect[]>(256);
                for (int32_t i = 0; i < 256; ++i)
                    active->pages[p][i] = layer.pages[p][i].imageRect;
            }
        } else {
            // Every glyph scaled and packed left to right in one strip.
            int64_t stripWidth = 0;
            int64_t stripHeight = 0;
            for (int32_t p = 0; p < FontLayer::kPageCount; ++p) {
                if (!layer.pages[p])
                    continue;
                active->pages[p] = std::make_unique<IntRect[]>(256);
                for (int32_t i = 0; i < 256; ++i) {
                    const IntRect& source = layer.pages[p][i].imageRect;
                    // Sizes are cut to whole pixels and never negative: a 9 by 15 glyph going from
                    // 20 to 10 points becomes 4 by 7.
                    const int32_t w = std::max(0, TruncToInt32(source.width * double(pointSize) * (1.0 / layer.pointSize)));
                    const int32_t h = std::max(0, TruncToInt32(source.height * double(pointSize) * (1.0 / layer.pointSize)));
                    // The position is capped only to keep the cast in range; a strip that wide is
                    // refused below.
                    active->pages[p][i] = IntRect(int32_t(std::min<int64_t>(stripWidth, INT32_MAX)), 0, w, h);
                    stripWidth += w;
                    stripHeight = std::max<int64_t>(stripHeight, h);
                }
            }
            // A point size far from the layer's would ask for a strip no
            // image can hold: the layer then draws nothing.
            if (stripWidth > ImageLib::kMaxDimension || stripHeight > ImageLib::kMaxDimension ||
                stripWidth * stripHeight > int64_t(ImageLib::kMaxPixels)) {
                nelvo::log_warning << "Font " << fontData->descriptorPath << ": glyphs scaled to " << pointSize
                                   << " points would not fit in one image; that layer draws nothing" << std::endl;
                // Without pages FindRect returns null and painting skips the layer, yet it still
                // counts in the metrics and in measuring.
                for (auto& page : active->pages)
                    page.reset();
            } else {
                MemoryImage* strip = NewMemoryImage(fontData->app);
                strip->Allocate(int32_t(stripWidth), int32_t(stripHeight));
                if (Image* source = layer.image.Get()) {
                    Graphics g(strip);
                    g.SetColor(Color::White);
                    g.SetDrawMode(DRAWMODE_NORMAL);
                    // Visits the glyphs in the same order as the loop that placed them, each drawn
                    // into the rectangle reserved for it.
                    for (int32_t p = 0; p < FontLayer::kPageCount; ++p)
                        if (layer.pages[p])
                            for (int32_t i = 0; i < 256; ++i)
                                g.DrawImageScaled(source, active->pages[p][i], layer.pages[p][i].imageRect);
                }
                strip->Palettize();
                active->image = strip;
                // Hands the strip to the active layer, whose destructor deletes it.
                active->ownsImage = true;
            }
        }
        const int32_t layerAscent = TruncToInt32(layer.ascent * ratio);
        const int32_t layerHeight = TruncToInt32(layer.height * ratio);
        const int32_t layerPadding = TruncToInt32(layer.ascentPadding * ratio);
        const int32_t layerGap = TruncToInt32(layer.lineSpacingOffset * ratio);
        // Ascent, height and line gap take the largest value of the chosen layers, ascent padding
        // the smallest.
        ascent = first ? layerAscent : std::max(ascent, layerAscent);
        height = first ? layerHeight : std::max(height, layerHeight);
        ascentPadding = first ? layerPadding : std::min(ascentPadding, layerPadding);
        lineSpacingOffset = first ? layerGap : std::max(lineSpacingOffset, layerGap);
        first = false;
        activeLayers.push_back(std::move(active));
    }
}

void ImageFont::EnsureActiveLayers()
{
    if (activeLayersValid)
        return;
    BuildActiveLayers();
    // Set even when the descriptor did not load, so later calls return at once.
    activeLayersValid = true;
}

int32_t ImageFont::DescriptorPointSize() const
{
    return fontData->defaultPointSize;
}

bool ImageFont::EnableTag(const std::string& tag)
{
    if (IsTagEnabled(tag))
        return false;
    // Stored in upper case because LayerApplies compares exactly with the layers' upper-case tags.
    tags.push_back(ToUpperW(ToWide(tag)));
    // Several tags enabled in a row cost one rebuild. Until it runs, the metrics still describe
    // the old selection.
    activeLayersValid = false;
    return true;
}

bool ImageFont::IsTagEnabled(const std::string& tag) const
{
    return Contains(tags, ToUpperW(ToWide(tag)));
}

std::u16string ImageFont::LookupDefine(const std::string& name)
{
    const DataElement* value = fontData->GetDefine(ToWide(name));
    return value ? DescParserW::DataElementToString(value) : std::u16string();
}

// Measuring -------------------------------------------------------------------------------------

char16_t ImageFont::Mapped(char16_t c) const
{
    // In a font with capitals only, the map can send 97 to 65, so a small letter is measured and
    // drawn as its capital.
    return c < 256 ? char16_t(fontData->charMap[c]) : c;
}

// The result is the widest advance among the active layers, or 0 when there are none. The gap
// before a character is counted with that character, so a caller passes the one that came before
// it, unmapped.
int32_t ImageFont::MeasureCharAfter(char16_t c, char16_t previous)
{
    EnsureActiveLayers();
    c = Mapped(c);
    previous = Mapped(previous);
    int32_t widest = 0;
    bool first = true;
    for (const auto& active : activeLayers) {
        const FontLayer& layer = *active->baseLayer;
        const CharData* glyph = layer.FindCharData(c);
        // A layer without the glyph still takes part, with width 0 plus its spacing.
        const int32_t glyphWidth = glyph ? glyph->width : 0;
        int32_t kerning = 0;
        if (previous != 0) {
            if (const CharData* before = layer.FindCharData(previous)) {
                // Kerning is kept with the earlier character and looked up by the later one's
                // mapped code.
                const auto found = before->kerning.find(c);
                if (found != before->kerning.end())
                    kerning = found->second;
            }
        }
        // Sums of descriptor values wrap as 32-bit arithmetic would, never
        // overflow.
        const int64_t gap = previous != 0 ? int64_t(layer.spacing) + kerning : 0;
        int32_t w = glyphWidth;
        int32_t spacing = WrapToInt32(gap);
        if (layer.pointSize != 0) {
            // Width and gap are cut separately: at half size, a width of 9 and a gap of 3 give 4 +
            // 1 = 5, not 6.
            w = TruncToInt32(double(glyphWidth) * pointSize / layer.pointSize);
            spacing = TruncToInt32(double(gap) * pointSize / layer.pointSize);
        }
        const int32_t advance = WrapToInt32(int64_t(w) + spacing);
        widest = first ? advance : std::max(widest, advance);
        first = false;
    }
    return widest;
}

int32_t ImageFont::MeasureChar(char16_t c)
{
    return MeasureCharAfter(c, 0);
}

template <class Text>
int32_t ImageFont::MeasureRun(const Text& text)
{
    int32_t total = 0;
    char16_t previous = 0;
    for (auto unit : text) {
        // Going through the unsigned type keeps a narrow byte in 0-255: where char is signed, 0xE9
        // would otherwise become 65513 instead of 233.
        const auto c = char16_t(std::make_unsigned_t<decltype(unit)>(unit));
        total = WrapToInt32(int64_t(total) + MeasureCharAfter(c, previous));
        // Kept unmapped, since MeasureCharAfter applies the character map itself.
        previous = c;
    }
    return total;
}

int32_t ImageFont::MeasureText(const std::u16string& text)
{
    return MeasureRun(text);
}

int32_t ImageFont::MeasureNarrowChar(char c)
{
    return MeasureNarrowCharAfter(c, 0);
}

int32_t ImageFont::MeasureNarrowCharAfter(char c, char previous)
{
    return MeasureCharAfter(char16_t(uint8_t(c)), char16_t(uint8_t(previous)));
}

int32_t ImageFont::MeasureNarrowText(const std::string& text)
{
    return MeasureRun(text);
}

} // namespace Vivra
