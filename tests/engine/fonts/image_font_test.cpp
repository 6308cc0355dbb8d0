// Image fonts: layer selection and scaling, metrics, measuring, the draw
// records of painting and their order, golden pixels, copies and painting
// from two threads.
#include "engine/fonts/ImageFont.h"

#include "engine/fonts/FontData.h"
#include "engine/graphics/Graphics.h"
#include "font_fixture.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <thread>

namespace image_font_test {

namespace {

using font_testing::BoxRecorder;
using font_testing::FontTestApp;
using font_testing::WriteTextFile;
using testing_support::RecordingImage;
using testing_support::TempDir;
using testing_support::Trace;
using Vivra::Color;
using Vivra::ImageFont;
using Vivra::IntRect;

// Three glyphs of an 8 × 5 strip: 'a' 3 wide, 'b' 5, 'c' 2 (drawn from 'a's
// columns), each advancing by its width; ascent 4.
const std::string kGlyphs = "CreateLayer z; LayerSetImage z strip.png; LayerSetAscent z 4; "
                            "LayerSetImageMap z ('a' 'b' 'c') ((0 0 3 5) (3 0 5 5) (0 0 2 5)); "
                            "LayerSetCharWidths z ('a' 'b' 'c') (3 5 2);\n";

// Members are built in declaration order and destroyed in reverse: app holds a reference to trace,
// so trace must come first. Fonts are locals of the test bodies, so they go before the app, the
// folder and the recorder they were loaded with.
class ImageFontTest : public ::testing::Test {
protected:
    // The size must be registered before a descriptor naming strip.png is loaded. 8 is where the
    // glyph 'b' ends: column 3 + 5 wide.
    ImageFontTest() { app.imageSizes["strip.png"] = {8, 5}; }

    // Writes the descriptor to a file of its own in the temporary folder and loads it through the
    // normal path. The counter makes the names font1.txt, font2.txt and so on, so a second font in
    // one test does not overwrite the first one's file.
    std::unique_ptr<ImageFont> Make(const std::string& descriptor)
    {
        const std::string path = dir / ("font" + std::to_string(++m_count) + ".txt");
        return std::make_unique<ImageFont>(&app, WriteTextFile(path, descriptor));
    }

    // The blits a paint makes on a recording target.
    std::vector<std::string> Blits(ImageFont& font, const std::u16string& text, const Color& color,
                                   int32_t* width = nullptr)
    {
        // Wide enough that the target's edge never decides how many glyphs are drawn: 5000 times
        // 'a' from x 10 ends at 10 + 5000 × 3 = 15010.
        RecordingImage target(100000, 100, "target");
        Vivra::Graphics g(&target);
        // With the baseline at 50 and an ascent of 4 the glyphs of the basic strip land at y 46.
        // The width may be left null when a test does not want it.
        font.PaintTextRuns(&g, 10, 50, text, color, IntRect(0, 0, 100000, 100), nullptr, width);
        return target.calls;
    }

    Trace trace;
    FontTestApp app{trace};
    TempDir dir;
    BoxRecorder boxes;

private:
    int m_count = 0;
};

TEST_F(ImageFontTest, LayersOfOtherPointSizesAreScaledCopies)
{
    // The default size is the size the font is built for. Layer z names no point size, s names the
    // same 16, e is scaled by 16 ÷ 8 = 2 and t by 16 ÷ 12.
    auto font = Make("SetDefaultPointSize 16;\n" + kGlyphs +
                     "CreateLayerFrom s z; LayerSetPointSize s 16;"
                     "CreateLayerFrom e z; LayerSetPointSize e 8;"
                     "CreateLayerFrom t z; LayerSetPointSize t 12;");
    ASSERT_TRUE(font->Data()->loaded);
    EXPECT_EQ(font->PointSize(), 16);
    EXPECT_EQ(font->DescriptorPointSize(), 16);
    const auto& active = font->ActiveLayers();
    ASSERT_EQ(active.size(), 4u);
    // Owned by the font's data, not by the layers that borrow it.
    Vivra::MemoryImage* strip = font->Data()->layers[0]->image.Get();
    for (size_t i : {0u, 1u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(active[i]->image, strip);
        EXPECT_FALSE(active[i]->ownsImage);
        EXPECT_EQ(*active[i]->FindRect(u'b'), IntRect(3, 0, 5, 5));
    }
    // 8 points: every glyph doubled, packed in character order.
    ASSERT_TRUE(active[2]->ownsImage);
    // Each glyph gets columns of its own in the scaled strip, even 'c', which shares those of 'a'
    // in the source: 'b' starts at 6, 'c' at 6 + 10 = 16, and the strip ends at 16 + 4 = 20.
    EXPECT_EQ(*active[2]->FindRect(u'a'), IntRect(0, 0, 6, 10));
    EXPECT_EQ(*active[2]->FindRect(u'b'), IntRect(6, 0, 10, 10));
    EXPECT_EQ(*active[2]->FindRect(u'c'), IntRect(16, 0, 4, 10));
    EXPECT_EQ(active[2]->image->Width(), 20);
    EXPECT_EQ(active[2]->image->Height(), 10);
    EXPECT_NE(active[2]->image->palette, nullptr);
    // Opaque and white, up to the stretch's rounding.
    EXPECT_GE(active[2]->image->Pixels()[0], 0xFFFAFAFAu);
    // 12 points: × 16 ÷ 12, truncated (3 × 16 × (1 ÷ 12) = 4, 5 → 6, 2 → 2).
    ASSERT_TRUE(active[3]->ownsImage);
    EXPECT_EQ(*active[3]->FindRect(u'a'), IntRect(0, 0, 4, 6));
    EXPECT_EQ(*active[3]->FindRect(u'b'), IntRect(4, 0, 6, 6));
    EXPECT_EQ(*active[3]->FindRect(u'c'), IntRect(10, 0, 2, 6));
    // The largest ascent and height: 4 × 2 and 5 × 2 of the 8-point layer.
    EXPECT_EQ(font->Ascent(), 8);
    EXPECT_EQ(font->Height(), 10);
    // Widths the same way: 'a' 3, 3, 6, 4; after it 'b' 5, 5, 10, 6.
    EXPECT_EQ(font->MeasureChar(u'a'), 6);
    // The 8-point layer is the widest for both characters: 6 + 10 = 16.
    EXPECT_EQ(font->MeasureText(u"ab"), 16);
    EXPECT_EQ(font->MeasureNarrowText("ab"), 16);
}

TEST_F(ImageFontTest, PointRanges)
{
    // Both ends of a range belong to it, so 10 and 20 apply while 9 and 21 do not. An upper end of
    // -1 means no upper limit, but the lower end still holds.
    struct Row {
        int pointSize;
        const char* range;
        bool applies;
    };
    const Row rows[] = {{9, "10 20", false},  {10, "10 20", true},  {20, "10 20", true},
                        {21, "10 20", false}, {1000, "10 -1", true}, {9, "10 -1", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.pointSize) + " in " + row.range);
        auto font = Make("SetDefaultPointSize " + std::to_string(row.pointSize) + ";\n" + kGlyphs +
                         "LayerPointRange z " + row.range);
        // A font left without active layers is still usable: it measures 0.
        EXPECT_EQ(font->ActiveLayers().size(), row.applies ? 1u : 0u);
        EXPECT_EQ(font->MeasureChar(u'a'), row.applies ? 3 : 0);
    }
}

TEST_F(ImageFontTest, TagsSelectLayersOnTheNextBuild)
{
    // The exclusion is put on z after bold was copied from it, so bold cannot inherit it; with
    // both rules on one layer, the tag would require and forbid it at once. Exactly one of the two
    // layers is therefore active, whether the tag is on or off.
    auto font = Make(kGlyphs + "CreateLayerFrom bold z; LayerRequireTags bold ('Bold'); LayerSetAscent bold 7; "
                               "LayerExcludeTags z ('BOLD')");
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    EXPECT_EQ(font->Ascent(), 4);
    EXPECT_FALSE(font->IsTagEnabled("bold"));
    // Tags are compared without regard to case, and the result says whether the tag was newly
    // enabled: "bold" right after "bOLD" returns false.
    EXPECT_TRUE(font->EnableTag("bOLD"));
    EXPECT_TRUE(font->IsTagEnabled("Bold"));
    EXPECT_FALSE(font->EnableTag("bold"));
    // The metrics wait for the rebuild.
    EXPECT_EQ(font->Ascent(), 4);
    // Measuring rebuilds the active layers when a tag has changed. Ascent() does not, and goes on
    // returning the value of the last build.
    font->MeasureText(u"a");
    EXPECT_EQ(font->Ascent(), 7);
    ASSERT_EQ(font->ActiveLayers().size(), 1u);
    // An active layer points back to the descriptor layer it was made from; bold was created
    // second, hence index 1.
    EXPECT_EQ(font->ActiveLayers()[0]->baseLayer, font->Data()->layers[1].get());
}

TEST_F(ImageFontTest, SpacingAndKerningComeBeforeEveryCharacterButTheFirst)
{
    auto spaced = Make(kGlyphs + "LayerSetSpacing z 2");
    EXPECT_EQ(spaced->MeasureText(u"abc"), 3 + 5 + 2 + 2 + 2);
    // Painting must report the same advance as measuring, or text placed after a painted run would
    // drift.
    int32_t width = 0;
    Blits(*spaced, u"abc", Color(255, 255, 255), &width);
    EXPECT_EQ(width, 14);
    auto kerned = Make(kGlyphs + "LayerSetSpacing z 2; LayerSetKerningPairs z ('ab') (-1)");
    // The pair 'ab' takes one off the gap before 'b'; the gap before 'c' keeps the plain spacing
    // of 2.
    EXPECT_EQ(kerned->MeasureText(u"abc"), 3 + 5 + 2 - 1 + 2 + 2);
    // The previous character is the second argument: 'b' after 'a' is 5 + 2 - 1 = 6.
    EXPECT_EQ(kerned->MeasureCharAfter(u'b', u'a'), 6);
    // The character map applies before the glyph is looked up.
    auto mapped = Make(kGlyphs + "SetCharMap ('x') ('b')");
    // No glyph is defined for 'x', so a width of 5 can come only from 'b'.
    EXPECT_EQ(mapped->MeasureText(u"x"), 5);
}

TEST_F(ImageFontTest, GlyphColoursAndDrawModes)
{
    auto plain = Make(kGlyphs);
    EXPECT_EQ(Blits(*plain, u"a", Color(255, 255, 255, 128)),
              (std::vector<std::string>{"Blit ? @10,46 (0,0,3,5) #255,255,255,128 m0"}));
    // Red 100 + 200 is cut to 255; green 127 × 200 ÷ 255 = 99.6 truncates.
    auto added = Make(kGlyphs + "LayerSetColorAdd z (0.785 0 0 0); LayerSetColorMult z (1 0.5 1 1); "
                                "LayerSetDrawMode z 1");
    // The descriptor's fractions become bytes first: 0.785 × 255 = 200.2 gives 200 and 0.5 × 255 =
    // 127.5 gives 127. Blue and alpha have a factor of 1 and nothing added, so 40 and 255 pass
    // unchanged.
    EXPECT_EQ(Blits(*added, u"a", Color(100, 200, 40)),
              (std::vector<std::string>{"Blit ? @10,46 (0,0,3,5) #255,99,40,255 m1"}));
}

TEST_F(ImageFontTest, PaintingRestoresTheContext)
{
    auto font = Make(kGlyphs + "LayerSetDrawMode z 1");
    RecordingImage target(100, 100, "target");
    Vivra::Graphics g(&target);
    g.SetColor(Color(1, 2, 3, 4));
    font->PaintText(&g, 0, 10, u"ab", Color(9, 9, 9), IntRect(0, 0, 100, 100));
    // Shows that both glyphs were drawn, so the checks below do not pass merely because painting
    // did nothing.
    EXPECT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(g.GetDrawMode(), Vivra::DRAWMODE_NORMAL);
    EXPECT_FALSE(g.tintImages);
}

TEST_F(ImageFontTest, OrdersStackAcrossTheWholeString)
{
    // A lower base order is drawn earlier, although the shadow layer is created after the face.
    auto shadowed = Make(kGlyphs + "CreateLayerFrom shadow z; LayerSetBaseOrder shadow -1; "
                                   "LayerSetOffset shadow (1 1)");
    std::vector<IntRect> rects;
    RecordingImage target(100, 100, "target");
    Vivra::Graphics g(&target);
    shadowed->PaintTextRuns(&g, 10, 50, u"ab", Color(255, 255, 255), IntRect(), &rects, nullptr);
    // Shadow glyphs (offset by one) first, across the string, then the face.
    EXPECT_EQ(target.calls, (std::vector<std::string>{"Blit ? @11,47 (0,0,3,5) #255,255,255,255 m0",
                                                      "Blit ? @14,47 (3,0,5,5) #255,255,255,255 m0",
                                                      "Blit ? @10,46 (0,0,3,5) #255,255,255,255 m0",
                                                      "Blit ? @13,46 (3,0,5,5) #255,255,255,255 m0"}));
    // The rectangles come in string order, layer by layer.
    EXPECT_EQ(rects, (std::vector<IntRect>{IntRect(10, 46, 3, 5), IntRect(11, 47, 3, 5), IntRect(13, 46, 5, 5),
                                           IntRect(14, 47, 5, 5)}));
    // Orders beyond the buckets share the first and the last one.
    auto ordered = Make(kGlyphs + "LayerSetCharOrders z ('a' 'b' 'c') (300 -200 127)");
    // 'b' at -200 falls into the first bucket. 300 and 127 both end in the last one, where string
    // order decides, so 'a' is drawn before 'c' in spite of its higher number.
    const auto calls = Blits(*ordered, u"abc", Color(255, 255, 255));
    EXPECT_EQ(calls, (std::vector<std::string>{"Blit ? @13,46 (3,0,5,5) #255,255,255,255 m0",
                                               "Blit ? @10,46 (0,0,3,5) #255,255,255,255 m0",
                                               "Blit ? @18,46 (0,0,2,5) #255,255,255,255 m0"}));
}

TEST_F(ImageFontTest, AFailedDescriptorMeasuresNothingAndDrawsNothing)
{
    // LayerSetSpacing lacks its number. The layer was complete before that command, yet the
    // failure counts for the whole descriptor.
    auto font = Make(kGlyphs + "LayerSetSpacing z");
    EXPECT_FALSE(font->Data()->loaded);
    EXPECT_EQ(font->MeasureText(u"abc"), 0);
    EXPECT_EQ(font->MeasureNarrowText("abc"), 0);
    // Starts at -1 so that the 0 below proves painting wrote the width.
    int32_t width = -1;
    EXPECT_TRUE(Blits(*font, u"abc", Color(255, 255, 255), &width).empty());
    EXPECT_EQ(width, 0);
}

TEST_F(ImageFontTest, AStringLongerThanThePoolDrawsItsFirst4096GlyphLayers)
{
    auto font = Make(kGlyphs);
    EXPECT_EQ(Blits(*font, std::u16string(5000, u'a'), Color(255, 255, 255)).size(), 4096u);
    // Each glyph takes one record per layer: 2100 × 2 = 4200, of which 4096 are drawn and the rest
    // dropped.
    auto twoLayers = Make(kGlyphs + "CreateLayerFrom s z");
    EXPECT_EQ(Blits(*twoLayers, std::u16string(2100, u'a'), Color(255, 255, 255)).size(), 4096u);
}

TEST_F(ImageFontTest, DefinesArePrintable)
{
    auto font = Make(kGlyphs + "Define Colour (1 0.5 0 1); Define Name 'Sans'");
    // Names are found in any case. A list comes back with commas between its numbers, a string
    // keeps its quotes, and an unknown name gives an empty string.
    EXPECT_EQ(font->LookupDefine("colour"), u"(1, 0.5, 0, 1)");
    EXPECT_EQ(font->LookupDefine("NAME"), u"'Sans'");
    EXPECT_EQ(font->LookupDefine("none"), u"");
}

// Golden pixels ---------------------------------------------------------------------------------

// 'A' and 'B' side by side in a white 6 × 4 strip, a face layer and a black
// shadow one pixel down and right, under it.
const char* kShadowedFace = "CreateLayer face; LayerSetImage face glyphs.png; LayerSetAscent face 4; "
                            "LayerSetSpacing face 1; LayerSetImageMap face ('A' 'B') ((0 0 3 4) (3 0 3 4)); "
                            "LayerSetCharWidths face ('A' 'B') (3 3);\n"
                            "CreateLayerFrom shadow face; LayerSetOffset shadow (1 1); "
                            "LayerSetColorMult shadow (0 0 0 1); LayerSetBaseOrder shadow -1;\n";

// "AB" in red at baseline (1, 5): the face's 'A' covers x 1-3 and its 'B'
// (after 'A's 3 and the spacing 1) x 5-7, rows 5 − 4 = 1 to 4; the shadow
// lies one down and right. W white, R red, K black.
const char* const kGolden[8] = {
    "WWWWWWWWWW",
    "WRRRWRRRWW",
    "WRRRKRRRKW",
    "WRRRKRRRKW",
    "WRRRKRRRKW",
    "WWKKKWKKKW",
    "WWWWWWWWWW",
    "WWWWWWWWWW",
};

// The thresholds leave room for rounding in the blend. A pixel that is none of the three colours
// becomes '?', so it shows in a failed comparison instead of passing as its nearest colour.
char Classify(uint32_t pixel)
{
    const uint32_t r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    if (r > 240 && g > 240 && b > 240)
        return 'W';
    if (r > 240 && g < 16 && b < 16)
        return 'R';
    if (r < 16 && g < 16 && b < 16)
        return 'K';
    return '?';
}

// Paints on a new white 10 × 8 image each time, so nothing from an earlier call can show through.
// The image and the context are local, which lets two threads run this at once with different
// fonts.
std::vector<std::string> PaintAB(Vivra::ImageFont& font, Vivra::ImageServices& services)
{
    Vivra::MemoryImage target(services);
    std::vector<uint32_t> white(80, 0xFFFFFFFFu);
    target.SetPixels(white.data(), 10, 8, true);
    Vivra::Graphics g(&target);
    font.PaintText(&g, 1, 5, u"AB", Color(255, 0, 0), IntRect(0, 0, 10, 8));
    std::vector<std::string> grid;
    const uint32_t* pixels = target.Pixels();
    for (int y = 0; y < 8; ++y) {
        std::string row;
        for (int x = 0; x < 10; ++x)
            row += Classify(pixels[y * 10 + x]);
        grid.push_back(row);
    }
    return grid;
}

TEST_F(ImageFontTest, GoldenPixelsOfAShadowedString)
{
    app.imageSizes["glyphs.png"] = {6, 4};
    auto font = Make(kShadowedFace);
    ASSERT_TRUE(font->Data()->loaded);
    // Column 4 is the spacing between the letters. It is white in row 1 and black in rows 2 to 4,
    // where the shadow of 'A', covering x 2-4, shows through the gap.
    EXPECT_EQ(PaintAB(*font, app), std::vector<std::string>(kGolden, kGolden + 8));
}

TEST_F(ImageFontTest, ACopyOutlivesItsSource)
{
    app.imageSizes["glyphs.png"] = {6, 4};
    // The 8-point shadow is a scaled copy the font owns; the clone copies it.
    auto source = Make(std::string("SetDefaultPointSize 8;\n") + kShadowedFace +
                       "CreateLayerFrom big face; LayerSetPointSize big 4; LayerSetBaseOrder big -5");
    // No layer asks for this tag; it is there to show that enabled tags travel with the clone.
    source->EnableTag("x");
    // Builds the scaled layer now, so that there is an owned image to copy when the font is
    // cloned.
    source->EnsureActiveLayers();
    std::unique_ptr<Vivra::Font> copy = source->Clone();
    auto& clone = static_cast<ImageFont&>(*copy);
    ASSERT_EQ(clone.ActiveLayers().size(), 3u);
    EXPECT_TRUE(clone.ActiveLayers()[2]->ownsImage);
    // Two fonts owning one image would both release it, so the clone needs its own.
    EXPECT_NE(clone.ActiveLayers()[2]->image, source->ActiveLayers()[2]->image);
    EXPECT_TRUE(clone.IsTagEnabled("X"));
    // The loaded descriptor data is shared and counted, one reference for each font; dropping the
    // source must leave it alive for the clone.
    EXPECT_EQ(clone.Data()->refCount.load(), 2);
    const auto before = PaintAB(*source, app);
    source.reset();
    EXPECT_EQ(clone.Data()->refCount.load(), 1);
    EXPECT_EQ(PaintAB(clone, app), before);
}

TEST_F(ImageFontTest, ThreadsPaintingAtOnceTakeTurns)
{
    app.imageSizes["glyphs.png"] = {6, 4};
    auto font = Make(kShadowedFace);
    // The clone shares the font data with its source, so the two threads work on common data
    // through separate font objects.
    std::unique_ptr<Vivra::Font> other = font->Clone();
    const std::vector<std::string> golden(kGolden, kGolden + 8);
    std::vector<std::string> results[2];
    // Keeps the grid of the last of the 50 rounds. Each thread writes to its own element of
    // results, which is read only after both joins, so the test needs no lock.
    auto paint = [&](ImageFont& f, std::vector<std::string>& out) {
        for (int i = 0; i < 50; ++i)
            out = PaintAB(f, app);
    };
    // std::thread copies its arguments; std::ref passes the font and the result slot themselves.
    std::thread first(paint, std::ref(*font), std::ref(results[0]));
    std::thread second(paint, std::ref(static_cast<ImageFont&>(*other)), std::ref(results[1]));
    first.join();
    second.join();
    EXPECT_EQ(results[0], golden);
    EXPECT_EQ(results[1], golden);
}

} // namespace

} // namespace image_font_test
