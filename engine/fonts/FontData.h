#pragma once
// The parsed form of one font descriptor: its layers, character map, default
// point size and the images its layers draw from. FontData runs the
// descriptor commands (FontCommands.cpp) over the descriptor reader and shows
// every descriptor error to the user in a message box that names the file,
// the line and the command. One FontData is shared, by count, between an
// image font and all its copies; fonts only read it.
#include "engine/font/DescParser.h"
#include "engine/images/Color.h"
#include "engine/images/SharedImage.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Vivra {

class FontData;
class MemoryImage;
class VivraAppBase;

// One glyph of one layer.
struct CharData {
    IntRect imageRect;                  // where the glyph lies in the layer's image
    int32_t offsetX = 0;                // drawn this far from the pen position
    int32_t offsetY = 0;
    std::map<char16_t, int8_t> kerning;  // extra advance before the character that follows
    int32_t width = 0;                  // advance width
    int32_t order = 0;                  // drawing order, added to the layer's base order
};

// One layer of glyphs cut from one image: the face, a shadow, an outline...
class FontLayer {
public:
    static constexpr int32_t kPageCount = 256;
    static constexpr int32_t kPageSize = 256;
    using Page = std::unique_ptr<CharData[]>;

    FontData* fontData;
    std::vector<std::u16string> requiredTags;  // upper case
    std::vector<std::u16string> excludedTags;  // upper case
    // Character c lives in page c / 256 at index c % 256; pages are made on first use.
    Page pages[kPageCount];
    Color colorMult{255, 255, 255, 255};
    Color colorAdd{0, 0, 0, 0};
    SharedImageHandle image;
    int32_t drawMode = -1;        // -1: the drawing context's mode
    int32_t offsetX = 0;
    int32_t offsetY = 0;
    int32_t spacing = 0;
    int32_t minPointSize = -1;
    int32_t maxPointSize = -1;    // -1: no maximum
    int32_t pointSize = 0;        // 0: glyphs follow the font's scale only
    int32_t ascent = 0;
    int32_t ascentPadding = 0;
    int32_t height = 0;
    int32_t lineSpacingOffset = 0;
    int32_t baseOrder = 0;

    explicit FontLayer(FontData* owner) : fontData(owner) {}
    // Every field, the pages deep; the image is shared (an image the source
    // merely points to is pointed to, not owned).
    FontLayer(const FontLayer& other);
    FontLayer& operator=(const FontLayer&) = delete;
    virtual ~FontLayer();

    // The character's glyph, its page made when missing.
    CharData& MakeCharData(char16_t c);
    // The glyph of c's page, or of page 0 when c's page is missing; null
    // when both are.
    const CharData* FindCharData(char16_t c) const;
    // The largest rectangle height + offset y over every existing glyph.
    void RecomputeHeight();
};

class FontData : public DescParserW {
public:
    bool loaded = false;                 // read without a failed command; never loaded twice
    std::atomic<int32_t> refCount{0};    // fonts sharing it: made on the loading thread, used on the main one
    VivraAppBase* app = nullptr;         // images and the error box
    int32_t defaultPointSize = 0;
    uint8_t charMap[256];                // a code below 256 → the code drawn
    std::map<std::string, SharedImageHandle> imageCache;  // by full image path
    std::vector<std::unique_ptr<FontLayer>> layers;       // creation order: consideration and drawing order
    std::map<std::u16string, FontLayer*> layerNames;      // by upper-cased name
    std::string descriptorPath;
    std::string errorPrefix;

    FontData();
    ~FontData() override;

    // False when already loaded. Otherwise reads the descriptor and keeps its
    // result in loaded; then true (the caller reads loaded).
    bool Load(VivraAppBase* application, const std::string& path);
    // A one-layer font from an image strip (not owned) and a widths file:
    // the space's width, the ascent, then pairs of a character and its width,
    // the glyphs lying side by side from x 0. Reading stops at a pair whose
    // glyph would not lie in the image (a warning names the file). False when
    // already loaded or the file cannot be opened.
    bool LoadLegacyWidths(MemoryImage* image, const std::string& widthsPath);

    bool HandleCommand(ListDataElement& values) override;
    // Keeps the text; with an application, shows the prefix, the text and,
    // while a command is read, its line and text in a fatal-error box.
    // Always false.
    bool Error(const std::u16string& text) override;
    // The layer a single element names; "Undefined Layer" when none.
    bool GetLayerFromName(const DataElement* element, FontLayer*& layer);

    // The longest text each part of a message keeps.
    static constexpr size_t kMaxMessagePart = 255;

private:
    friend class FontCommands;
    bool LoadLayerImage(FontLayer& layer, const std::u16string& fileName);
};

} // namespace Vivra
