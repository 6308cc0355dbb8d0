// Reading resource manifests: the declarations they make, the defaults, and
// every error with the line and the file it was found in.
#include "engine/resources/ResourceManager.h"
#include "support/memory_pak_layer.h"
#include "support/test_app.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace manifest_test {

using testing_support::MemoryPakLayer;
using testing_support::ScopedPakLayer;
using testing_support::TestApp;
using testing_support::Trace;
using Vivra::ResourceManager;

namespace {

// Makes the path of a broken manifest in the test data. The errors quote the path exactly as it
// was passed in, so the tests use this same string for parsing and for the expected text.
std::string Broken(const std::string& name)
{
    return std::string(BRANNOC_TEST_DATA) + "/resources/broken/" + name;
}

// The error suffix of a manifest line.
std::string At(int line, const std::string& file)
{
    // Starts with a blank so that it can follow a message directly. With an empty message the
    // whole error starts with that blank.
    return " on Line " + std::to_string(line) + " in File '" + file + "'";
}

// A manager over manifests served from memory as "m.xml", "n.xml", ...
class ResourceManifestTest : public testing::Test {
protected:
    // The layer is declared before pak, which takes it, so it is ready when pak is built and still
    // there when pak is destroyed.
    ResourceManifestTest() : app(trace), manager(&app), pak(layer) {}

    // Puts the text into the memory layer and reads it back by name, so errors quote that name.
    // The result is returned and not asserted, which leaves it to each test to stop or go on. A
    // second manifest in one test should get a name of its own.
    bool Parse(const std::string& text, const std::string& name = "m.xml")
    {
        layer.Add(name, text);
        return manager.ParseResourcesFile(name);
    }
    // The map holds records by their common base, and the cast down is not checked at run time. It
    // holds because image declarations are what this map stores. An undeclared id makes at()
    // throw, which fails the test and adds no entry.
    const ResourceManager::ImageRes& Image(const std::string& id)
    {
        return static_cast<const ResourceManager::ImageRes&>(*manager.Images().at(id));
    }
    const ResourceManager::FontRes& FontRecord(const std::string& id)
    {
        return static_cast<const ResourceManager::FontRes&>(*manager.Fonts().at(id));
    }

    Trace trace;
    TestApp app;
    ResourceManager manager;
    MemoryPakLayer layer;
    ScopedPakLayer pak;
};

} // namespace

// Each file holds one kind of mistake. The full text is compared, so a shift in the reported line
// fails the test just as a changed message does.
TEST(ResourceManifestErrors, EachBrokenManifestRecordsItsTextLineAndFile)
{
    struct Case {
        const char* file;
        std::string text;
        int line;
    };
    // Four files share the rows and cols message: zero, negative, not a number and too large are
    // all refused in the same way.
    const Case cases[] = {
        {"not_a_manifest.xml", "Expecting ResourceManifest tag", 2},
        {"invalid_section.xml", "Invalid Section 'Music'", 5},
        {"invalid_section_in_group.xml", "Invalid Section 'Music'", 4},
        {"element_not_expected.xml", "Element Not Expected 'stray words'", 5},
        {"text_in_manifest.xml", "Element Not Expected 'hello'", 3},
        {"no_group_id.xml", "No id specified.", 2},
        {"unexpected_element.xml", "Unexpected element found.", 4},
        {"no_path.xml", "No path specified.", 3},
        {"already_defined.xml", "Resource already defined.", 5},
        {"bad_animation.xml", "Invalid animation type.", 3},
        {"sysfont_no_size.xml", "SysFont needs point size", 3},
        {"zero_cols.xml", "Invalid rows or cols.", 3},
        {"negative_rows.xml", "Invalid rows or cols.", 3},
        {"wordy_cols.xml", "Invalid rows or cols.", 3},
        {"huge_rows.xml", "Invalid rows or cols.", 3},
        // A clean end before any element: the parser's text is empty.
        {"no_element.xml", "", 3},
    };
    // A manager keeps the first error it records, so each file needs a new one, or every case
    // after the first would show the first one's text.
    for (const Case& c : cases) {
        Trace trace;
        TestApp app(trace);
        ResourceManager manager(&app);
        const std::string path = Broken(c.file);
        EXPECT_FALSE(manager.ParseResourcesFile(path)) << c.file;
        EXPECT_TRUE(manager.HadError()) << c.file;
        EXPECT_EQ(manager.GetErrorText(), c.text + At(c.line, path)) << c.file;
    }
}

// A file that cannot be opened is reported differently from one with bad contents, because there
// is no position to give.
TEST(ResourceManifestErrors, MissingFileNamesItWithoutALine)
{
    Trace trace;
    TestApp app(trace);
    ResourceManager manager(&app);
    const std::string path = Broken("no such manifest.xml");
    EXPECT_FALSE(manager.ParseResourcesFile(path));
    // The file never opened, so neither a line nor a file name follows.
    EXPECT_EQ(manager.GetErrorText(), "Resource file not found: " + path);
}

// An error makes the call answer false but undoes nothing. Whatever was declared stays in the
// manager, so a caller that goes on after false works with a partial set.
TEST(ResourceManifestErrors, DeclarationsBeforeAndAroundAnErrorStay)
{
    Trace trace;
    TestApp app(trace);
    ResourceManager manager(&app);
    // The groups after a wrong first element are still declared.
    EXPECT_FALSE(manager.ParseResourcesFile(Broken("not_a_manifest.xml")));
    EXPECT_EQ(manager.CountGroupResources("Later"), 1);
    // An image and a sound may share an id; the second image may not.
    ResourceManager shared(&app);
    EXPECT_FALSE(shared.ParseResourcesFile(Broken("already_defined.xml")));
    EXPECT_EQ(shared.Images().size(), 1u);
    EXPECT_EQ(shared.Sounds().size(), 1u);
    // The first declaration wins. The refused second image must not have changed the path of the
    // record already there.
    EXPECT_EQ(shared.Images().at("SAME")->path, "a.png");
}

// The first error is kept because later ones are often just its consequences. A manager that has
// failed therefore goes on reporting the old text, even after another manifest has been read.
TEST(ResourceManifestErrors, OnlyTheFirstErrorIsRecorded)
{
    Trace trace;
    TestApp app(trace);
    ResourceManager manager(&app);
    const std::string first = Broken("no_path.xml");
    EXPECT_FALSE(manager.ParseResourcesFile(first));
    // Reading manifests does not clear the error: the next one's stays out.
    EXPECT_FALSE(manager.ParseResourcesFile(Broken("bad_animation.xml")));
    EXPECT_EQ(manager.GetErrorText(), "No path specified." + At(3, first));
    // Nor is a line added once no manifest is read.
    EXPECT_FALSE(manager.Fail("later"));
    EXPECT_EQ(manager.GetErrorText(), "No path specified." + At(3, first));
}

// A file that simply ends inside its last group is accepted, and what that group declared before
// the end counts in full.
TEST(ResourceManifestErrors, UnclosedLastGroupKeepsItsDeclarationsWithoutError)
{
    Trace trace;
    TestApp app(trace);
    ResourceManager manager(&app);
    EXPECT_TRUE(manager.ParseResourcesFile(Broken("unclosed_group.xml")));
    EXPECT_EQ(manager.GetErrorText(), "");
    EXPECT_EQ(manager.CountGroupResources("A"), 1);
    EXPECT_EQ(manager.CountGroupResources("B"), 1);
}

// Shows how a path and an id are put together from the defaults and the element. Defaults apply to
// the elements after them, so the second SetDefaults leaves the images above it alone.
TEST_F(ResourceManifestTest, DefaultsMakePathsAndIds)
{
    ASSERT_TRUE(Parse(R"(<ResourceManifest>
  <Resources id="G">
    <SetDefaults path="images\" idprefix="IMAGE_/"/>
    <Image path="buttons\Button_Up.png"/>
    <Image path="a.png" id="A"/>
    <Image path="!program" id="CANVAS"/>
    <Image path="!program"/>
    <SetDefaults path="sounds/" idprefix=""/>
    <Sound path="click.ogg"/>
  </Resources>
</ResourceManifest>)"))
        << manager.GetErrorText();
    // The closing backslash of the default folder is replaced by a slash, while the one inside the
    // element's own path stays. The id is the file name without folder and extension, behind the
    // prefix, whose closing slash is dropped: "IMAGE_/" and "Button_Up" give "IMAGE_Button_Up".
    EXPECT_EQ(Image("IMAGE_Button_Up").path, "images/buttons\\Button_Up.png");
    // An id written out in the element gets the prefix too.
    EXPECT_EQ(Image("IMAGE_A").path, "images/a.png");
    // The special path is not joined to the default folder, or it could no longer be recognised.
    EXPECT_EQ(Image("IMAGE_CANVAS").path, "!program");
    EXPECT_TRUE(Image("IMAGE_CANVAS").fromProgram);
    EXPECT_FALSE(Image("IMAGE_A").fromProgram);
    // Without an id the special path names itself.
    EXPECT_TRUE(Image("IMAGE_!program").fromProgram);
    // The folder already ends in a slash and gets no second one. The empty prefix takes back
    // "IMAGE_", so the id is the bare file name.
    EXPECT_EQ(manager.Sounds().at("click")->path, "sounds/click.ogg");
    EXPECT_EQ(Image("IMAGE_A").group, "G");
    // The attributes keep what the manifest said, so the id here is "A" without the prefix, unlike
    // the key of the record.
    EXPECT_EQ(Image("IMAGE_A").attributes.at(u"id"), u"A");
    // "!program" counts in no group.
    EXPECT_EQ(manager.CountGroupResources("G"), 3);
}

// Defaults belong to the manager and not to a single file, so the order in which manifests are
// read can change ids and paths.
TEST_F(ResourceManifestTest, DefaultsAndGroupsCarryAcrossManifests)
{
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
<SetDefaults path="pics" idprefix="P_"/><Image path="a.png"/></Resources></ResourceManifest>)"));
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G"><Image path="b.png"/></Resources>
<Resources id="Empty"></Resources></ResourceManifest>)",
                      "n.xml"));
    // The second manifest sets no defaults. Both the folder and the prefix come from the first,
    // with a slash added because "pics" has none.
    EXPECT_EQ(Image("P_b").path, "pics/b.png");
    EXPECT_EQ(manager.CountGroupResources("G"), 2);
    EXPECT_EQ(manager.CountGroupResources("Empty"), 0);
}

// ALL sets everything, NONE shows what is left when nothing is set, and the other images each try
// one special form.
TEST_F(ResourceManifestTest, ImageFlagsAndValues)
{
    ASSERT_TRUE(Parse(R"(<?xml version="1.0"?>
<!-- a comment first -->
<ResourceManifest>
  <Resources id="G">
    <SetDefaults path="img"/>
    <Image id="ALL" path="a.png" nopal="" a4r4g4b4="no" ddsurface="0" nobits="0" a8r8g8b8="" minsubdivide=""
           noalpha="" alphaimage="a_alpha.png" alphagrid="grid.png" variant="dark" alphacolor="00ff80"
           rows=" 3" cols="+2"/>
    <Image id="NONE" path="b.png"/>
    <Image id="HEX" path="c.png" alphacolor="0X1A2b3C"/>
    <Image id="N2D" path="d.png" nobits2d=""/>
    <Image id="N3D" path="e.png" nobits3d=""/>
  </Resources>
</ResourceManifest>)"))
        << manager.GetErrorText();
    const auto& all = Image("ALL");
    // Flags count by being present, whatever their value, so "no" and "0" switch them on as well.
    // The attributes nopal and noalpha are stored the other way round, which is why these two
    // fields are false here.
    EXPECT_FALSE(all.palettize);
    EXPECT_TRUE(all.a4r4g4b4);
    EXPECT_TRUE(all.surface);
    EXPECT_TRUE(all.noBits);
    EXPECT_TRUE(all.a8r8g8b8);
    EXPECT_TRUE(all.minSubdivide);
    EXPECT_FALSE(all.alpha);
    // The extra picture files get the default folder just like the main path.
    EXPECT_EQ(all.alphaImagePath, "img/a_alpha.png");
    EXPECT_EQ(all.alphaGridPath, "img/grid.png");
    EXPECT_EQ(all.variant, "dark");
    EXPECT_EQ(all.alphaColor, 0x00FF80u);
    // The leading blank of " 3" and the plus sign of "+2" are accepted, whereas a word is an
    // error.
    EXPECT_EQ(all.rows, 3);
    EXPECT_EQ(all.cols, 2);
    EXPECT_EQ(all.animation.type, Vivra::ImageAnimation::NONE);

    // Palette and alpha are on unless they are refused, the colour is white, and one row by one
    // column makes the whole picture a single cel.
    const auto& none = Image("NONE");
    EXPECT_TRUE(none.palettize);
    EXPECT_FALSE(none.a4r4g4b4 || none.a8r8g8b8 || none.surface || none.noBits || none.minSubdivide);
    EXPECT_TRUE(none.alpha);
    EXPECT_EQ(none.alphaColor, 0xFFFFFFu);
    EXPECT_EQ(none.rows, 1);
    EXPECT_EQ(none.cols, 1);
    EXPECT_EQ(Image("HEX").alphaColor, 0x1A2B3Cu);
    // The test application draws without 3D.
    EXPECT_TRUE(Image("N2D").noBits);
    EXPECT_FALSE(Image("N3D").noBits);
}

// Each image sets a different group of timing values, so every rule for building the frame table
// shows in its own result.
TEST_F(ResourceManifestTest, AnimationsOfEveryTypeAndLetterCase)
{
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
<Image id="LOOP" path="a.png" cols="4" anim="Loop" framedelay="7" begindelay="30" enddelay="40"/>
<Image id="ONCE" path="b.png" rows="3" anim="ONCE" perframedelay="5,6,x"/>
<Image id="PING" path="c.png" rows="2" cols="3" anim="pingpong" framedelay="2"/>
<Image id="MAP" path="d.png" cols="2" anim="once" framemap="1,0,1" framedelay="3"/>
<Image id="NONE" path="e.png" anim="none" framedelay="9"/>
</Resources></ResourceManifest>)"))
        << manager.GetErrorText();
    // Four columns make four frames of 7 each. The begin delay then replaces the first and the end
    // delay the last, giving 30, 7, 7, 40.
    const auto& loop = Image("LOOP").animation;
    EXPECT_EQ(loop.type, Vivra::ImageAnimation::LOOP);
    EXPECT_EQ(loop.frameCount, 4);
    EXPECT_EQ(loop.frameDelay, 7);
    EXPECT_EQ(loop.perFrameDelays, (std::vector<int32_t>{30, 7, 7, 40}));

    const auto& once = Image("ONCE").animation;
    EXPECT_EQ(once.type, Vivra::ImageAnimation::ONCE);
    EXPECT_EQ(once.frameCount, 3);
    // A word in the list reads as 0, which takes the frame delay (1).
    EXPECT_EQ(once.perFrameDelays, (std::vector<int32_t>{5, 6, 1}));

    // Ping-pong over max(rows, cols) = 3 frames: 0 1 2 1.
    const auto& ping = Image("PING").animation;
    // The way back leaves out both end frames, or they would show twice in a row. Four steps at a
    // delay of 2 last 8 in all.
    EXPECT_EQ(ping.type, Vivra::ImageAnimation::PING_PONG);
    EXPECT_EQ(ping.frameMap, (std::vector<int32_t>{0, 1, 2, 1}));
    EXPECT_EQ(ping.totalDuration, 8);

    // The frame map decides the length: three entries make three frames, although the picture has
    // just two columns.
    EXPECT_EQ(Image("MAP").animation.frameMap, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(Image("MAP").animation.frameCount, 3);
    // Without an animation its values are not read.
    EXPECT_EQ(Image("NONE").animation.type, Vivra::ImageAnimation::NONE);
    // The declared delay of 9 is ignored, and the field keeps its default of 1.
    EXPECT_EQ(Image("NONE").animation.frameDelay, 1);
}

// Reads the values of both kinds, including numbers that are none: they leave the default in place
// and are not an error.
TEST_F(ResourceManifestTest, SoundAndFontValues)
{
    ASSERT_TRUE(Parse(R"(<ResourceManifest><Resources id="G">
<Sound id="S1" path="a.ogg" volume="0.25" pan="-300"/>
<Sound id="S2" path="b.ogg"/>
<Sound id="S3" path="c.ogg" volume="loud" pan="x"/>
<Font id="SYS" path="!sys:DejaVu Sans" size="14" bold="" italic="0" underline="" shadow=""/>
<Font id="PLAIN" path="!sys:DejaVu Serif" size="9"/>
<Font id="STRIP" path="fonts\widths.txt" image="fonts\strip.png"/>
<Font id="DESC" path="fonts\title.txt" tags="Shadow, outline	big"/>
<Font id="REF" path="!ref:SYS"/>
</Resources></ResourceManifest>)"))
        << manager.GetErrorText();
    // The return type is written out because a lambda would otherwise drop the reference and
    // return a copy of the record.
    auto sound = [&](const char* id) -> const ResourceManager::SoundRes& {
        return static_cast<const ResourceManager::SoundRes&>(*manager.Sounds().at(id));
    };
    EXPECT_DOUBLE_EQ(sound("S1").volume, 0.25);
    EXPECT_EQ(sound("S1").pan, -300);
    // No slot is taken while reading a manifest; -1 stands until the sound is loaded.
    EXPECT_EQ(sound("S1").soundId, -1);
    // A negative volume marks "not declared", which keeps it apart from a declared volume of 0. A
    // word in its place gives the same result.
    EXPECT_DOUBLE_EQ(sound("S2").volume, -1.0);
    EXPECT_EQ(sound("S2").pan, 0);
    EXPECT_DOUBLE_EQ(sound("S3").volume, -1.0);
    EXPECT_EQ(sound("S3").pan, 0);

    const auto& sys = FontRecord("SYS");
    EXPECT_TRUE(sys.sysFont);
    // The "!sys:" part is cut off and kept as the sysFont flag, leaving the bare name of the font.
    EXPECT_EQ(sys.path, "DejaVu Sans");
    EXPECT_EQ(sys.pointSize, 14);
    // As with images, the style flags count by being present, so italic="0" makes the font italic.
    EXPECT_TRUE(sys.bold && sys.italic && sys.underline && sys.shadow);
    const auto& plain = FontRecord("PLAIN");
    EXPECT_FALSE(plain.bold || plain.italic || plain.underline || plain.shadow);

    EXPECT_FALSE(FontRecord("STRIP").sysFont);
    EXPECT_EQ(FontRecord("STRIP").imagePath, "fonts\\strip.png");
    EXPECT_EQ(FontRecord("STRIP").path, "fonts\\widths.txt");
    // The tag list is stored unsplit, with its comma, its capital letter and its tab character
    // intact.
    EXPECT_EQ(FontRecord("DESC").tags, "Shadow, outline\tbig");
    // Unlike "!sys:", the reference keeps its marker in the path, and no default folder is put
    // before it.
    EXPECT_EQ(FontRecord("REF").path, "!ref:SYS");
    EXPECT_FALSE(FontRecord("REF").fromProgram);
}

// Switches the number format of the whole process for one parse. A parser that used the C
// library's locale would stop at the point and read "0.75" as 0.
TEST_F(ResourceManifestTest, NumbersIgnoreTheProcessLocale)
{
    // A locale whose decimal point is ',' where the machine has one.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the string setlocale returned may be overwritten by the next call to
    // it.
    const std::string saved = previous ? previous : "C";
    // The second locale is tried if the first is not installed. With neither, the test still runs,
    // and its message then says that it ran in the C locale.
    const bool switched = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    // The result is kept and not asserted here. A failed ASSERT would leave the test at once, and
    // every later test in the process would run under the changed locale.
    const bool parsed = Parse(R"(<ResourceManifest><Resources id="G">
<Sound id="S" path="a.ogg" volume="0.75"/></Resources></ResourceManifest>)");
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(parsed);
    EXPECT_DOUBLE_EQ(static_cast<const ResourceManager::SoundRes&>(*manager.Sounds().at("S")).volume, 0.75)
        << (switched ? "with a ',' locale" : "in the C locale");
}

} // namespace manifest_test
