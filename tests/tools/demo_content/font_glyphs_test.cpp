// Each demo font as the game reads it holds exactly what the font tool drew:
// the strip is made afresh with the row's options (the file must be what the
// tool writes for it, byte for byte), and every character's glyph in every
// layer is compared with the strip's cell: its rectangle in the picture, its
// offset and advance, no kerning and no order; characters without a cell
// have an empty glyph.
#include "engine/fonts/FontData.h"
#include "support/files.h"
#include "tests/tools/demo_content/demo_content.h"
#include "tools/make_demo_content/content.h"
#include "tools/make_demo_content/tables.h"
#include "tools/mkfont/font_strip.h"

#include <map>

namespace font_glyphs_test {

namespace {

using demo_testing::ContentTest;

class DemoFontGlyphs : public ContentTest {};

// The glyph a character should have: its cell's, or an empty one.
Vivra::CharData Expected(const fontstrip::Strip& strip, const std::map<char16_t, fontstrip::Cell>& cells, char16_t c)
{
    Vivra::CharData glyph;
    const auto found = cells.find(c);
    if (found == cells.end())
        return glyph;
    const fontstrip::Cell& cell = found->second;
    glyph.imageRect = Vivra::IntRect(cell.x, 0, cell.width, strip.height);
    glyph.offsetX = cell.left;
    glyph.width = cell.advance;
    return glyph;
}

void ExpectGlyphs(const Vivra::FontLayer& layer, const fontstrip::Strip& strip)
{
    std::map<char16_t, fontstrip::Cell> cells;
    for (const fontstrip::Cell& cell : strip.cells)
        cells[cell.ch] = cell;
    ASSERT_EQ(cells.size(), strip.cells.size());
    int mismatches = 0;
    for (int32_t page = 0; page < Vivra::FontLayer::kPageCount; ++page) {
        const char16_t first = char16_t(page * Vivra::FontLayer::kPageSize);
        const char16_t last = char16_t(first + Vivra::FontLayer::kPageSize - 1);
        const bool used = cells.lower_bound(first) != cells.upper_bound(last);
        ASSERT_EQ(bool(layer.pages[page]), used) << "page " << page;
        if (!used)
            continue;
        for (int32_t i = 0; i < Vivra::FontLayer::kPageSize && mismatches < 10; ++i) {
            const char16_t c = char16_t(page * Vivra::FontLayer::kPageSize + i);
            const Vivra::CharData& got = layer.pages[page][i];
            const Vivra::CharData want = Expected(strip, cells, c);
            const bool same = got.imageRect == want.imageRect && got.offsetX == want.offsetX &&
                              got.offsetY == want.offsetY && got.width == want.width && got.order == want.order &&
                              got.kerning.empty();
            if (!same) {
                ++mismatches;
                ADD_FAILURE() << "character " << int(c) << ": rectangle " << got.imageRect.x << " "
                              << got.imageRect.y << " " << got.imageRect.width << " " << got.imageRect.height
                              << ", offset " << got.offsetX << " " << got.offsetY << ", width " << got.width
                              << ", order " << got.order << ", " << got.kerning.size() << " kerning pairs; want "
                              << want.imageRect.x << " " << want.imageRect.y << " " << want.imageRect.width << " "
                              << want.imageRect.height << ", offset " << want.offsetX << " 0, width " << want.width;
            }
        }
    }
}

TEST_F(DemoFontGlyphs, EveryGlyphOfEveryLayerIsTheToolsCell)
{
    for (const demo::FontRow& row : demo::font_rows()) {
        SCOPED_TRACE(row.file);
        std::string error;
        const auto strip = fontstrip::make_strip(demo::font_options(row), &error);
        ASSERT_NE(strip, nullptr) << error;
        // The whole table: ASCII and the code page's letters.
        EXPECT_GT(strip->cells.size(), 200u);
        const std::string path = "data/fonts/" + row.file + ".txt";
        ASSERT_EQ(testing_support::read_bytes(path), fontstrip::descriptor(*strip, row.file + ".png"));

        Vivra::FontData data;
        ASSERT_TRUE(data.Load(&app, path));
        ASSERT_TRUE(data.loaded) << (app.messages.empty() ? "" : app.messages.front());
        EXPECT_EQ(data.defaultPointSize, row.points);
        for (int32_t i = 0; i < 256; ++i)
            EXPECT_EQ(data.charMap[i], i);
        // A shadow comes first, under the face.
        ASSERT_EQ(data.layers.size(), row.shadow != 0 ? 2u : 1u);
        ASSERT_EQ(data.layerNames.size(), data.layers.size());
        EXPECT_EQ(data.layerNames.at(u"MAIN"), data.layers.back().get());
        for (const auto& layer : data.layers) {
            const bool shadow = layer.get() != data.layers.back().get();
            SCOPED_TRACE(shadow ? "Shadow" : "Main");
            if (shadow) {
                EXPECT_EQ(data.layerNames.at(u"SHADOW"), layer.get());
            }
            ExpectGlyphs(*layer, *strip);
            EXPECT_EQ(layer->ascent, strip->ascent);
            // Every cell is the strip's full height, drawn at offset y 0.
            EXPECT_EQ(layer->height, strip->height);
            EXPECT_EQ(layer->offsetX, shadow ? row.shadow : 0);
            EXPECT_EQ(layer->offsetY, shadow ? row.shadow : 0);
            EXPECT_EQ(layer->baseOrder, shadow ? -1 : 0);
            // The shadow: black at 0.6 × 255, truncated to 153.
            EXPECT_EQ(layer->colorMult.r, shadow ? 0 : 255);
            EXPECT_EQ(layer->colorMult.g, shadow ? 0 : 255);
            EXPECT_EQ(layer->colorMult.b, shadow ? 0 : 255);
            EXPECT_EQ(layer->colorMult.a, shadow ? 153 : 255);
            EXPECT_EQ(layer->colorAdd.a, 0);
            EXPECT_EQ(layer->drawMode, -1);
            EXPECT_EQ(layer->spacing, 0);
            EXPECT_EQ(layer->pointSize, 0);
            EXPECT_EQ(layer->minPointSize, -1);
            EXPECT_EQ(layer->maxPointSize, -1);
            EXPECT_EQ(layer->lineSpacingOffset, 0);
            EXPECT_EQ(layer->ascentPadding, 0);
            EXPECT_TRUE(layer->requiredTags.empty());
            EXPECT_TRUE(layer->excludedTags.empty());
            ASSERT_NE(layer->image.Get(), nullptr);
            EXPECT_EQ(layer->image.Get()->Width(), strip->image->width);
            EXPECT_EQ(layer->image.Get()->Height(), strip->image->height);
        }
    }
    EXPECT_TRUE(app.messages.empty()) << app.messages.front();
}

} // namespace

} // namespace font_glyphs_test
