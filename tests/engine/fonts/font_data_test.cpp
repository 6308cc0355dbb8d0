// The descriptor commands, their messages and the error box; the widths
// files of strip fonts.
#include "engine/fonts/FontData.h"

#include "engine/imagelib/ImageLib.h"
#include "font_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace font_data_test {

namespace {

using font_testing::BoxRecorder;
using font_testing::FontTestApp;
using testing_support::TempDir;
using testing_support::Trace;
using font_testing::WriteTextFile;
using Vivra::Color;
using Vivra::FontData;
using Vivra::FontLayer;
using Vivra::IntRect;

using Strings = std::vector<std::string>;

// The key must already be in upper case, as layerNames holds it; a name that is not there makes
// at() throw, which fails the test. The reference points into a layer that data owns, so it must
// not outlive data.
const FontLayer& Named(const FontData& data, const std::u16string& upperName)
{
    return *data.layerNames.at(upperName);
}

// One row of the table: a descriptor and what loading it must leave behind. The rows share
// nothing, so a row may be added, dropped or moved without touching the others.
struct CommandCase {
    const char* what;
    const char* descriptor;
    // Compared with FontData::loaded, not with the result of Load, which has to be true even for
    // the rows whose commands fail.
    bool loads;
    Strings errors;  // the boxes' error texts, in order
    // Runs after failed loads too, to look at what the commands before the failure left in place.
    // Rows with nullptr check only the flag and the errors.
    std::function<void(const FontData&, const FontTestApp&)> check;
};

// Loads each descriptor from a real file and compares the loaded flag, the error boxes in order
// and then the resulting data. A failing command ends the load, but what was set before it stays,
// and many rows rely on that to show where the work stopped.
TEST(FontCommands, CommandTable)
{
    const CommandCase cases[] = {
        {"names in any letter case", "createlayer Main; LAYERSETASCENT main 5; LayerSetSpacing MAIN 2", true, {},
         [](const FontData& d, const FontTestApp&) {
             // Main, main and MAIN in the descriptor all reach the one layer, which is filed under
             // its upper-case name.
             EXPECT_EQ(Named(d, u"MAIN").ascent, 5);
             EXPECT_EQ(Named(d, u"MAIN").spacing, 2);
         }},
        {"one element short", "CreateLayer", false, {"Invalid Number of Parameters"}, nullptr},
        {"one element over", "CreateLayer a b", false, {"Invalid Number of Parameters"}, nullptr},
        {"unknown name", "SetPointSize 3", false, {"Unknown Command"}, nullptr},
        {"a failed command stops the load", "SetDefaultPointSize x; SetDefaultPointSize 9", false,
         {"Invalid Paramater Type"},
         [](const FontData& d, const FontTestApp&) { EXPECT_EQ(d.defaultPointSize, 0); }},
        {"spans of a rectangle", "CreateHorzSpanRectList r (10, 20, 0, 30) (5, 7)", true, {},
         [](const FontData& d, const FontTestApp&) {
             // The checks get a const FontData, while GetDefine is called on a non-const one; the
             // cast is there only for this lookup.
             const Vivra::DataElement* value = const_cast<FontData&>(d).GetDefine(u"R");
             ASSERT_NE(value, nullptr);
             // Each span becomes the width of its own rectangle and moves the next one right: 5 at
             // x 10, then 7 at x 10 + 5 = 15. The y of 20 and the height of 30 are kept, and the
             // width of 0 given in the source rectangle is replaced.
             EXPECT_EQ(Vivra::DescParserW::DataElementToString(value), u"((10, 20, 5, 30), (15, 20, 7, 30))");
         }},
        {"draw mode 2", "CreateLayer m; LayerSetDrawMode m 1; LayerSetDrawMode m 2", false,
         {"Invalid Paramater Type"}, [](const FontData& d, const FontTestApp&) {
             // The refused value does not disturb the mode set by the command before it.
             EXPECT_EQ(Named(d, u"M").drawMode, 1);
         }},
        {"colour multiply", "CreateLayer m; LayerSetColorMult m (1, 0.5, 0, 1); LayerSetColorAdd m (0, 0.2, 0, 0)",
         true, {}, [](const FontData& d, const FontTestApp&) {
             // Components are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 127.
             EXPECT_EQ(Named(d, u"M").colorMult, Color(255, 127, 0, 255));
             EXPECT_EQ(Named(d, u"M").colorAdd, Color(0, 51, 0, 0));
         }},
        {"character map of two lengths", "SetCharMap ('a' 'b') ('c')", false, {"List Size Mismatch"},
         [](const FontData& d, const FontTestApp&) {
             // The lengths are compared before anything is mapped: 'a' has a partner in the second
             // list, yet still maps to itself.
             EXPECT_EQ(d.charMap[uint8_t('a')], 'a');
             EXPECT_EQ(d.charMap[uint8_t('b')], 'b');
         }},
        {"character map", "SetCharMap ('a' 'b') ('c' 'd')", true, {}, [](const FontData& d, const FontTestApp&) {
             EXPECT_EQ(d.charMap[uint8_t('a')], 'c');
             EXPECT_EQ(d.charMap[uint8_t('b')], 'd');
         }},
        {"a two-character item", "CreateLayer m; LayerSetCharWidths m ('a' 'bc' 'd') (1 2 3)", false,
         {"Invalid Paramater Type"}, [](const FontData& d, const FontTestApp&) {
             const FontLayer& m = Named(d, u"M");
             // The bad item 'bc' makes the command fail but does not end its walk through the
             // lists: 'b' gets no width, while 'd' behind it still takes the 3 at its own
             // position.
             EXPECT_EQ(m.FindCharData(u'a')->width, 1);
             EXPECT_EQ(m.FindCharData(u'b')->width, 0);
             EXPECT_EQ(m.FindCharData(u'd')->width, 3);
         }},
        {"a layer name taken twice", "CreateLayer m; CreateLayer M; SetDefaultPointSize 12", true,
         {"Layer Already Exists"}, [](const FontData& d, const FontTestApp&) {
             // The second layer is made although its name is taken, and the name goes on pointing
             // at the first. The box is only a report here: the load continues, as the point size
             // set afterwards shows.
             EXPECT_EQ(d.layers.size(), 2u);
             EXPECT_EQ(d.layerNames.size(), 1u);
             EXPECT_EQ(d.layerNames.at(u"M"), d.layers[0].get());
             EXPECT_EQ(d.defaultPointSize, 12);
         }},
        {"a copied layer", "CreateLayer m; LayerSetCharWidths m ('a') (4); CreateLayerFrom s m; "
                           "LayerSetCharWidths s ('a') (6)",
         true, {}, [](const FontData& d, const FontTestApp&) {
             // The copy has glyph data of its own, so the 6 written to s leaves the 4 in m alone.
             EXPECT_EQ(Named(d, u"M").FindCharData(u'a')->width, 4);
             EXPECT_EQ(Named(d, u"S").FindCharData(u'a')->width, 6);
         }},
        {"an image map to the right edge", "CreateLayer m; LayerSetImage m strip.png; "
                                           "LayerSetImageMap m ('a' 'b') ((0 0 4 4) (4 1 6 3)); "
                                           "LayerSetCharOffsets m ('b') ((0 2))",
         true, {}, [](const FontData& d, const FontTestApp&) {
             const FontLayer& m = Named(d, u"M");
             // Rectangles are x, y, width, height. The strip is 10 wide, and 4 + 6 = 10 just
             // touches its edge, which is allowed.
             EXPECT_EQ(m.FindCharData(u'b')->imageRect, IntRect(4, 1, 6, 3));
             // Offsets set after the map leave the height as it was.
             EXPECT_EQ(m.height, 4);
         }},
        {"one pixel past the right edge", "CreateLayer m; LayerSetImage m strip.png; "
                                          "LayerSetImageMap m ('a' 'b') ((0 0 4 4) (5 0 6 4))",
         false, {"Image rectangle out of bounds"}, [](const FontData& d, const FontTestApp&) {
             // The second rectangle ends at 5 + 6 = 11 on a strip 10 wide. Rectangles are checked
             // one at a time, so 'a' keeps the one it got before the failure.
             EXPECT_EQ(Named(d, u"M").FindCharData(u'a')->imageRect, IntRect(0, 0, 4, 4));
         }},
        {"a map without an image", "CreateLayer m; LayerSetImageMap m ('a') ((0 0 1 1))", false,
         {"Layer image not set"}, nullptr},
        {"an image that cannot be had", "CreateLayer m; LayerSetImage m missing.png", false,
         {"Failed to Load Image"}, nullptr},
        {"kerning of 300", "CreateLayer m; LayerSetCharWidths m ('a') (1); LayerSetKerningPairs m ('ab') (300)", true,
         {}, [](const FontData& d, const FontTestApp&) {
             // Only the low eight bits of a kerning value are kept: 300 - 256 = 44. No error is
             // raised for it.
             EXPECT_EQ(Named(d, u"M").FindCharData(u'a')->kerning.at(u'b'), 44);
         }},
        {"kerning on a layer without glyphs", "CreateLayer m; LayerSetKerningPairs m ('ab' 'ac') (1 2)", true, {},
         [](const FontData& d, const FontTestApp&) { EXPECT_EQ(Named(d, u"M").FindCharData(u'a'), nullptr); }},
        {"two layers share one image file", "CreateLayer m; LayerSetImage m strip.png; "
                                            "CreateLayer s; LayerSetImage s 'STRIP.png'; "
                                            "LayerSetImage s strip.png",
         true, {}, [](const FontData& d, const FontTestApp& app) {
             EXPECT_EQ(Named(d, u"M").image.Get(), Named(d, u"S").image.Get());
             // The second spelling is another cache entry; the third is the cache's.
             EXPECT_EQ(app.sharedRequests.load(), 2);
             // Three LayerSetImage commands thus cost two requests and one load, and both layers
             // end up with the same image object.
             EXPECT_EQ(app.imageLoads.load(), 1);
         }},
        {"tags, point range and orders", "CreateLayer m; LayerRequireTags m ('Bold' 'x y'); LayerExcludeTags m ('it'); "
                                         "LayerPointRange m 10 -1; LayerSetPointSize m 12; "
                                         "LayerSetCharOrders m ('a') (-3); LayerSetBaseOrder m 2; "
                                         "LayerSetOffset m (1 -2); LayerSetLineSpacingOffset m 3; "
                                         "LayerSetAscentPadding m 1",
         true, {}, [](const FontData& d, const FontTestApp&) {
             const FontLayer& m = Named(d, u"M");
             // Tags are stored in upper case, and a quoted tag with a space in it stays one tag.
             EXPECT_EQ(m.requiredTags, (std::vector<std::u16string>{u"BOLD", u"X Y"}));
             EXPECT_EQ(m.excludedTags, (std::vector<std::u16string>{u"IT"}));
             EXPECT_EQ(m.minPointSize, 10);
             // The -1 is stored as given, although it is below the minimum of 10; the range is not
             // put in order or refused.
             EXPECT_EQ(m.maxPointSize, -1);
             EXPECT_EQ(m.pointSize, 12);
             EXPECT_EQ(m.FindCharData(u'a')->order, -3);
             EXPECT_EQ(m.baseOrder, 2);
             EXPECT_EQ(m.offsetX, 1);
             EXPECT_EQ(m.offsetY, -2);
             EXPECT_EQ(m.lineSpacingOffset, 3);
             EXPECT_EQ(m.ascentPadding, 1);
         }},
        {"defines: a list, a copy, a literal", "Define Chars ('a' 'b'); Define Again chars; Define N '5'; "
                                               "CreateLayer m; LayerSetCharWidths m again (1 2)",
         true, {}, [](const FontData& d, const FontTestApp&) {
             // Again is set from the list that Chars stands for, so a command can use it wherever
             // it takes a list: 'b' is second and gets the second width.
             EXPECT_EQ(Named(d, u"M").FindCharData(u'b')->width, 2);
             auto& data = const_cast<FontData&>(d);
             // The quotes survive in the define, so the value is still a literal and not a bare 5.
             EXPECT_EQ(Vivra::DescParserW::DataElementToString(data.GetDefine(u"N")), u"'5'");
         }},
        {"a define named like a number", "Define 5x 1", false, {"Invalid Paramater Type"}, nullptr},
        {"glyph rectangles through defines and quotes", "Define W 6; Define Cell (2 0 W 4); CreateLayer m; "
                                                        "LayerSetImage m strip.png; "
                                                        "LayerSetImageMap m ('a' 'b' 'c') (Cell ('0' \"1\" 2 3) (0 0 1 1))",
         true, {}, [](const FontData& d, const FontTestApp&) {
             const FontLayer& m = Named(d, u"M");
             // Cell already holds the 6 of W in its third place, giving (2, 0, 6, 4); it ends at 2
             // + 6 = 8, inside the strip of 10.
             EXPECT_EQ(m.FindCharData(u'a')->imageRect, IntRect(2, 0, 6, 4));
             // Numbers in single or double quotes count like bare ones.
             EXPECT_EQ(m.FindCharData(u'b')->imageRect, IntRect(0, 1, 2, 3));
             EXPECT_EQ(m.FindCharData(u'c')->imageRect, IntRect(0, 0, 1, 1));
             EXPECT_EQ(m.height, 4);
         }},
        {"offsets of the wrong shape are skipped", "CreateLayer m; "
                                                   "LayerSetCharOffsets m ('a' 'b' 'c' 'd' 'e') "
                                                   "((1 2) (1 2 3) (4 +1) (0x10 -2) (5))",
         false, {"Invalid Paramater Type"}, [](const FontData& d, const FontTestApp&) {
             // Three of the five entries are bad, yet one box is shown, and the good ones on
             // either side of them are still applied.
             const FontLayer& m = Named(d, u"M");
             EXPECT_EQ(m.FindCharData(u'a')->offsetX, 1);
             EXPECT_EQ(m.FindCharData(u'a')->offsetY, 2);
             EXPECT_EQ(m.FindCharData(u'b')->offsetX, 0);
             // A leading plus is not accepted as part of a number, and the pair is dropped as a
             // whole: the valid 4 is not taken either.
             EXPECT_EQ(m.FindCharData(u'c')->offsetX, 0);
             // Hexadecimal is read here: 0x10 is 16.
             EXPECT_EQ(m.FindCharData(u'd')->offsetX, 16);
             EXPECT_EQ(m.FindCharData(u'd')->offsetY, -2);
             EXPECT_EQ(m.FindCharData(u'e')->offsetX, 0);
         }},
        {"an offset that is no list, and quoted numbers", "CreateLayer m; "
                                                          "LayerSetCharOffsets m ('a' 'b' 'c') ((1 2) 7 ('5' -1))",
         false, {"Invalid Paramater Type"}, [](const FontData& d, const FontTestApp&) {
             const FontLayer& m = Named(d, u"M");
             EXPECT_EQ(m.FindCharData(u'a')->offsetY, 2);
             // The bare 7 is passed over like a list of the wrong length, and reading goes on with
             // 'c'.
             EXPECT_EQ(m.FindCharData(u'b')->offsetX, 0);
             EXPECT_EQ(m.FindCharData(u'c')->offsetX, 5);
             EXPECT_EQ(m.FindCharData(u'c')->offsetY, -1);
         }},
        // The whole table is looked up before any glyph is set.
        {"an unknown name in an offset", "CreateLayer m; LayerSetCharOffsets m ('a' 'b') ((1 2) (3 z))", false,
         {"Unable to Dereference \"z\"", "Invalid Paramater Type"}, [](const FontData& d, const FontTestApp&) {
             // The pair for 'a' is good, but the failed lookup of z ends the command first, so 'a'
             // has no glyph entry at all.
             EXPECT_EQ(Named(d, u"M").FindCharData(u'a'), nullptr);
         }},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.what);
        Trace trace;
        // Declared before the font data and so destroyed after it: the images that the layers hold
        // are registered with this app.
        FontTestApp app(trace);
        // The rows about rectangles depend on this size of 10 by 4. It has to be set before the
        // load, since a file name not found here counts as an image that cannot be loaded.
        app.imageSizes["strip.png"] = {10, 4};
        TempDir dir;
        // Has to exist before the load, as it takes the message box sink in its constructor and
        // gives it back in its destructor.
        BoxRecorder boxes;
        FontData data;
        ASSERT_TRUE(data.Load(&app, WriteTextFile(dir / "font.txt", c.descriptor)));
        EXPECT_EQ(data.loaded, c.loads);
        // Rows that expect no errors also prove here that no box was shown.
        EXPECT_EQ(boxes.errors(), c.errors);
        // An empty std::function throws when called, hence the test for it.
        if (c.check)
            c.check(data, app);
    }
}

TEST(FontCommands, DefinesThatNameOneAnotherAreBounded)
{
    // A define is stored with the defines it names copied in, so a few lines
    // can ask for any number of values or any nesting.
    auto load = [](const std::string& descriptor, const std::u16string& kept, const std::u16string& refused) {
        Trace trace;
        FontTestApp app(trace);
        TempDir dir;
        BoxRecorder boxes;
        FontData data;
        EXPECT_TRUE(data.Load(&app, WriteTextFile(dir / "font.txt", descriptor)));
        EXPECT_FALSE(data.loaded);
        // Callers pass two neighbouring defines, so this pair of checks pins the limit to the
        // exact step between them.
        EXPECT_NE(data.GetDefine(kept), nullptr);
        EXPECT_EQ(data.GetDefine(refused), nullptr);
        return boxes.errors();
    };
    // Each define ten of the one before: B copies 110 values, C 1,110, D
    // 11,110 and E 111,110, past the 65,536 + 16 per character of the file.
    const std::string tens = "Define A (1 1 1 1 1 1 1 1 1 1); Define B (A A A A A A A A A A); "
                             "Define C (B B B B B B B B B B); Define D (C C C C C C C C C C); "
                             "Define E (D D D D D D D D D D); CreateLayer m";
    // A list counts as a value besides its items: A is 11 values, so B copies 10 × 11 = 110, and B
    // with its own list makes 111 for each copy in C. One box shows that the load stopped at E.
    EXPECT_EQ(load(tens, u"D", u"E"), Strings{"Too Many Values From Defines"});

    // Each define a list of the one before: V255 nests 256 deep, as deep as
    // a written list may, and V256 would nest deeper.
    std::string chain = "Define V0 (1);";
    // V0 is one list deep and each step adds one, so Vn is n + 1 deep. The chain runs on to V300
    // to show that nothing after the first refusal reports again.
    for (int i = 1; i <= 300; ++i)
        chain += " Define V" + std::to_string(i) + " (V" + std::to_string(i - 1) + ");";
    EXPECT_EQ(load(chain, u"V255", u"V256"), Strings{"Lists Nested Too Deeply"});
}

TEST(FontCommands, ErrorBoxNamesTheFileLineAndCommand)
{
    Trace trace;
    FontTestApp app(trace);
    TempDir dir;
    std::filesystem::create_directories(dir / "fonts");
    WriteTextFile(dir / "fonts/t.txt", "SetDefaultPointSize 16;\r\nCreateLayer Main;\r\nLayerSetAscent  Other 4;\r\n");
    // The load below uses a relative path, which the box must repeat unchanged, so the temporary
    // folder has to be the working folder by then.
    font_testing::ScopedWorkingFolder inside(dir.path());
    BoxRecorder boxes;
    FontData data;
    data.Load(&app, "fonts/t.txt");
    EXPECT_FALSE(data.loaded);
    const std::string command = "on Line 3:\r\n\r\nLayerSetAscent  Other 4";
    // One bad command gives two boxes: the first for the layer that was not found, the second for
    // the command that failed because of it. The closing semicolon is not quoted.
    EXPECT_EQ(boxes.texts, (Strings{"Font Descriptor Error in fonts/t.txt\r\nUndefined Layer " + command,
                                    "Font Descriptor Error in fonts/t.txt\r\nInvalid Paramater Type " + command}));
}

TEST(FontCommands, LongPartsAreCutAndNoApplicationShowsNothing)
{
    Trace trace;
    FontTestApp app(trace);
    TempDir dir;
    // Long enough to pass the cut: "LayerSetAscent " takes 15 characters, so 240 of the 300 remain
    // and the " 1" behind them is lost.
    const std::string name(300, 'n');
    WriteTextFile(dir / "long.txt", "CreateLayer m;\nLayerSetAscent " + name + " 1");
    {
        BoxRecorder boxes;
        FontData data;
        data.Load(&app, dir / "long.txt");
        ASSERT_EQ(boxes.texts.size(), 2u);
        // The command "LayerSetAscent nnn… 1" keeps its first 255 characters.
        const std::string expectedTail = "on Line 2:\r\n\r\n" + ("LayerSetAscent " + name).substr(0, 255);
        // Only the end is compared, because the text before it contains the path of the temporary
        // folder.
        EXPECT_EQ(boxes.texts[0].substr(boxes.texts[0].size() - expectedTail.size()), expectedTail);
    }
    BoxRecorder boxes;
    FontData data;
    // Without an application the same failure shows no box, but it still leaves the load
    // unfinished and its message in errorText.
    data.Load(nullptr, dir / "long.txt");
    EXPECT_FALSE(data.loaded);
    EXPECT_TRUE(boxes.texts.empty());
    // The later of the two errors is the one that stays; the undefined layer was reported before
    // it.
    EXPECT_EQ(data.errorText, u"Invalid Paramater Type");
}

TEST(FontCommands, LayerImagesResolveAgainstTheDescriptorFolderAndArePalettized)
{
    Trace trace;
    // The plain TestApp, not FontTestApp, whose images are made in memory: here the PNG written
    // below must be found and read from disk.
    testing_support::TestApp app(trace);
    TempDir dir;
    std::filesystem::create_directories(dir / "fonts");
    ImageLib::Image picture;
    picture.width = 2;
    picture.height = 1;
    picture.bits.reset(new uint32_t[2]{0xFFFFFFFFu, 0x80FF0000u});
    ASSERT_TRUE(ImageLib::WritePngImage(dir / "fonts/main.png", &picture));
    BoxRecorder boxes;
    FontData data;
    // Written as on Windows: another separator and another letter case.
    data.Load(&app, WriteTextFile(dir / "font.txt", "CreateLayer m; LayerSetImage m 'Fonts\\\\Main.png'"));
    ASSERT_TRUE(data.loaded) << (boxes.texts.empty() ? "" : boxes.texts[0]);
    Vivra::MemoryImage* image = data.layers[0]->image.Get();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->Width(), 2);
    EXPECT_NE(image->palette, nullptr);
}

// Legacy widths ---------------------------------------------------------------------------------

TEST(FontLegacyWidths, GlyphsLieSideBySide)
{
    Trace trace;
    FontTestApp app(trace);
    TempDir dir;
    // Must outlive the font data, whose layer refers to this very image; being declared first, it
    // is destroyed last.
    std::unique_ptr<Vivra::MemoryImage> strip(font_testing::NewWhiteImage(app, 12, 6));
    FontData data;
    // The file gives the width of the space, the ascent, and then pairs of a character and its
    // width.
    ASSERT_TRUE(data.LoadLegacyWidths(strip.get(), WriteTextFile(dir / "w.txt", "4 10 a 3 b 5 C 2")));
    EXPECT_TRUE(data.loaded);
    EXPECT_EQ(data.descriptorPath, dir / "w.txt");
    const FontLayer& layer = *data.layers.at(0);
    EXPECT_EQ(data.layerNames.at(u""), &layer);
    EXPECT_EQ(layer.image.Get(), strip.get());
    EXPECT_EQ(layer.ascent, 10);
    // Taken from the strip, as the widths file has no height.
    EXPECT_EQ(layer.height, 6);
    EXPECT_EQ(layer.FindCharData(u' ')->width, 4);
    EXPECT_EQ(layer.FindCharData(u'a')->imageRect, IntRect(0, 0, 3, 6));
    EXPECT_EQ(layer.FindCharData(u'b')->imageRect, IntRect(3, 0, 5, 6));
    // Each glyph starts where the one before ends: 3 + 5 = 8 for 'C'. The strip may be wider than
    // the sum, here 10 of 12.
    EXPECT_EQ(layer.FindCharData(u'C')->imageRect, IntRect(8, 0, 2, 6));
    EXPECT_EQ(layer.FindCharData(u'C')->width, 2);
    // Each letter case stands in for the other where it has no glyph.
    EXPECT_EQ(data.charMap[uint8_t('c')], 'C');
    EXPECT_EQ(data.charMap[uint8_t('A')], 'a');
    EXPECT_EQ(data.charMap[uint8_t('B')], 'b');
    // With no glyph in either case, the character keeps mapping to itself.
    EXPECT_EQ(data.charMap[uint8_t('d')], 'd');
    // Already loaded: nothing more.
    EXPECT_FALSE(data.LoadLegacyWidths(strip.get(), dir / "w.txt"));
    EXPECT_EQ(data.layers.size(), 1u);
}

// The glyphs up to 'C' fill 10 of the 12 columns, so 'd' would end at 13. That stops the reading
// without failing it: the call returns true and the glyphs before 'd' stay usable.
TEST(FontLegacyWidths, AGlyphPastTheStripEndsTheReading)
{
    Trace trace;
    FontTestApp app(trace);
    TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    std::unique_ptr<Vivra::MemoryImage> strip(font_testing::NewWhiteImage(app, 12, 6));
    FontData data;
    ASSERT_TRUE(data.LoadLegacyWidths(strip.get(), WriteTextFile(dir / "w.txt", "4 10 a 3 b 5 C 2 d 3 e 1")));
    EXPECT_TRUE(data.loaded);
    const FontLayer& layer = *data.layers.at(0);
    EXPECT_EQ(layer.FindCharData(u'C')->imageRect, IntRect(8, 0, 2, 6));
    EXPECT_EQ(layer.FindCharData(u'd')->imageRect, IntRect());
    EXPECT_EQ(layer.FindCharData(u'd')->width, 0);
    // 'e' would have fitted, 10 + 1 = 11, but nothing is read after the glyph that did not.
    EXPECT_EQ(layer.FindCharData(u'e')->width, 0);
    // The file's path in the log is the sign that the list was cut short, since the result and the
    // loaded flag look like a full success.
    EXPECT_NE(log.text().find(dir / "w.txt"), std::string::npos);
}

// Nothing is written to the folder, so the path names no file; unlike a strip that is too short,
// this makes the call return false and leaves the data unloaded.
TEST(FontLegacyWidths, AMissingFileIsAFailure)
{
    TempDir dir;
    FontData data;
    EXPECT_FALSE(data.LoadLegacyWidths(nullptr, dir / "none.txt"));
    EXPECT_FALSE(data.loaded);
}

} // namespace

} // namespace font_data_test
