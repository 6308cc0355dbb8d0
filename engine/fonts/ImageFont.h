#pragma once
// The bitmap font the game's text is drawn with: glyphs cut from images,
// layer over layer, as a font descriptor describes them. A font has a point
// size and a set of tags; from them it picks the descriptor's layers that
// apply, each an ActiveFontLayer (with glyphs scaled to the point size when
// the layer was drawn for another), and takes its metrics from them.
//
// Painting sorts every glyph of a string by drawing order before drawing any,
// so that a shadow layer lies under the whole string, not under one character
// at a time. It uses one process-wide pool of draw records under one lock:
// strings from several threads are drawn one at a time. Measuring and
// building take no lock.
#include "engine/font/Font.h"

#include <memory>
#include <string>
#include <vector>

namespace Vivra {

class FontData;
class FontLayer;
class MemoryImage;
class VivraAppBase;

// One selected layer: the image to draw from and each glyph's place in it.
class ActiveFontLayer {
public:
    using Page = std::unique_ptr<IntRect[]>;

    const FontLayer* baseLayer = nullptr;  // not owned
    MemoryImage* image = nullptr;
    bool ownsImage = false;                // a scaled copy made for this font
    Page pages[256];                       // as the base layer's pages

    explicit ActiveFontLayer(const FontLayer* layer) : baseLayer(layer) {}
    // The rectangles, and an own copy of an owned image.
    ActiveFontLayer(const ActiveFontLayer& other);
    ActiveFontLayer& operator=(const ActiveFontLayer&) = delete;
    virtual ~ActiveFontLayer();

    // The rectangle of c's page, or of page 0 when that is missing; null
    // when both are.
    const IntRect* FindRect(char16_t c) const;
};

class ImageFont : public Font {
public:
    // The draw-record pool: a string draws at most this many glyph layers.
    static constexpr int32_t kDrawPoolSize = 4096;
    static constexpr int32_t kOrderBuckets = 256;

    // From a descriptor; the font data's loaded flag tells success.
    ImageFont(VivraAppBase* app, const std::string& descriptorPath);
    // From an image strip (not owned) and a widths file; point size 0.
    ImageFont(MemoryImage* image, const std::string& widthsPath);
    ~ImageFont() override;
    ImageFont& operator=(const ImageFont&) = delete;

    int32_t MeasureText(const std::u16string& text) override;
    int32_t MeasureChar(char16_t c) override;
    int32_t MeasureCharAfter(char16_t c, char16_t previous) override;
    void PaintText(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                   const IntRect& clip) override;
    std::unique_ptr<Font> Clone() const override;

    // Selects the layers for the point size and tags, prepares their images
    // and sets the metrics. Does nothing when the descriptor did not load.
    virtual void BuildActiveLayers();
    // Paints the string; each glyph's rectangle goes to rects and the
    // string's advance to width, when given.
    virtual void PaintTextRuns(Graphics* g, int32_t x, int32_t y, const std::u16string& text, const Color& color,
                               const IntRect& clip, std::vector<IntRect>* rects, int32_t* width);
    // The same over narrow text: each byte a code 0-255, page 0 only.
    virtual void PaintNarrowTextRuns(Graphics* g, int32_t x, int32_t y, const std::string& text,
                                     const Color& color, const IntRect& clip, std::vector<IntRect>* rects,
                                     int32_t* width);
    virtual int32_t MeasureNarrowChar(char c);
    virtual int32_t MeasureNarrowCharAfter(char c, char previous);
    virtual int32_t MeasureNarrowText(const std::string& text);
    virtual void PaintNarrowText(Graphics* g, int32_t x, int32_t y, const std::string& text, const Color& color,
                                 const IntRect& clip);
    virtual int32_t PointSize() const { return pointSize; }
    virtual int32_t DescriptorPointSize() const;
    // False when enabled already (any letter case); else enables it and
    // leaves the layers to be selected again.
    virtual bool EnableTag(const std::string& tag);
    virtual bool IsTagEnabled(const std::string& tag) const;
    // The printable form of the descriptor's define of that name; empty when
    // there is none.
    virtual std::u16string LookupDefine(const std::string& name);
    virtual void EnsureActiveLayers();

    // Tests and tools look inside.
    const FontData* Data() const { return fontData; }
    const std::vector<std::unique_ptr<ActiveFontLayer>>& ActiveLayers() const { return activeLayers; }

protected:
    ImageFont(const ImageFont& other);

private:
    // The loops behind the wide and narrow operations; a narrow character is
    // its byte's value 0-255.
    template <class Text>
    int32_t MeasureRun(const Text& text);
    template <class Text>
    void PaintRuns(Graphics* g, int32_t x, int32_t y, const Text& text, const Color& color,
                   std::vector<IntRect>* rects, int32_t* width);
    // The code drawn for c: codes below 256 go through the character map.
    char16_t Mapped(char16_t c) const;
    void Attach(FontData* data);

    FontData* fontData = nullptr;
    int32_t pointSize = 0;
    std::vector<std::u16string> tags;  // upper case
    bool activeLayersValid = false;
    std::vector<std::unique_ptr<ActiveFontLayer>> activeLayers;
};

} // namespace Vivra
