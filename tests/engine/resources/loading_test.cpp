// Loading declared groups: one resource per step, the images with their
// alpha files and flags, fonts, the hand-out by id, and unloading.
#include "engine/font/SysFont.h"
#include "engine/graphics/Graphics.h"
#include "engine/images/DDImage.h"
#include "engine/images/MemoryImage.h"
#include "engine/resources/ResourceManager.h"
#include "engine/imagelib/ImageLib.h"
#include "support/font_folder.h"
#include "support/memory_pak_layer.h"
#include "support/test_app.h"
#include "tests/engine/resources/resource_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace loading_test {

using testing_support::CountingManager;
using testing_support::FixturePictures;
using testing_support::ResourceFolder;
using testing_support::ScopedWorkingFolder;
using testing_support::TestApp;
using testing_support::Trace;
using Vivra::ResourceManager;

namespace {

// The fixture folder as the working folder, its manifests read.
class ResourceLoadingTest : public testing::Test {
protected:
    // The folder is not in the list because it builds itself. It is declared before cwd, and
    // members are initialised in declaration order, so folder.path() is ready when cwd asks for
    // it.
    ResourceLoadingTest() : app(trace), cwd(folder.path()), manager(&app)
    {
        // The old manager has to go before the pointer is overwritten, or nothing could reach it
        // any more. The new one is also kept in sounds under its own type, so that a test can read
        // the volumes, pans and slots it recorded.
        delete app.soundManager;  // the test application's own
        app.soundManager = sounds = new testing_support::RecordingSounds;
    }

    // An ASSERT inside a helper leaves the helper and not the test. If a manifest fails to parse,
    // the test is marked failed but its body still runs on with whatever was declared up to then.
    void ReadFixture()
    {
        ASSERT_TRUE(manager.ParseResourcesFile("init.xml")) << manager.GetErrorText();
        ASSERT_TRUE(manager.ParseResourcesFile("common.xml")) << manager.GetErrorText();
    }
    // A manifest of one group "G" written into the folder and read.
    void Declare(const std::string& body)
    {
        // The body goes in as it stands, so it must be well-formed XML. The file name and the
        // group id are fixed, which makes this a helper for one call per test; tests that need a
        // second group write their own file. Defaults set by manifests read earlier still apply to
        // the ids and paths declared here.
        testing_support::write_bytes(folder / "extra.xml",
                                     "<ResourceManifest><Resources id=\"G\">" + body + "</Resources></ResourceManifest>");
        ASSERT_TRUE(manager.ParseResourcesFile("extra.xml")) << manager.GetErrorText();
    }
    // The handle is a temporary, so the bare pointer is good for as long as the manager keeps the
    // image loaded. Do not hold it across an unload and a sweep. An id that is not loaded gives
    // null.
    Vivra::MemoryImage* Loaded(const std::string& id) { return manager.LookupImage(id).Get(); }

    // The order of these members matters: app takes trace, cwd takes the folder's path and manager
    // takes app. Destruction runs backwards, so the manager goes first, while the application and
    // the folder still exist.
    Trace trace;
    testing_support::SoundSurroundings soundSurroundings;
    TestApp app;
    testing_support::RecordingSounds* sounds = nullptr;  // the application's
    ResourceFolder folder;
    ScopedWorkingFolder cwd;
    CountingManager manager;
};

// Copies the pixels into a vector so that a whole picture can be compared and printed at once. It
// goes through Pixels() and not the pixels member, because an image whose buffer was dropped can
// still answer from its palette. The image must not be null.
std::vector<uint32_t> PixelsOf(Vivra::MemoryImage* image)
{
    const uint32_t* pixels = image->Pixels();
    return std::vector<uint32_t>(pixels, pixels + image->PixelCount());
}

} // namespace

// Steps through a group by hand to pin down what one step is worth, then shows how LoadGroup
// treats resources that such steps have already loaded.
TEST_F(ResourceLoadingTest, GroupLoadsOneResourcePerStepAndSkipsProgramImages)
{
    ReadFixture();
    // Six images declared in two files, one of them made by the program.
    EXPECT_EQ(manager.CountGroupResources("Init"), 5);
    manager.BeginGroupLoad("Init");
    // Checking the count after every step catches a step that loads two resources as well as one
    // that succeeds without loading any. The program's image must not use up a step, or the fifth
    // call would already fail.
    for (int step = 1; step <= 5; ++step) {
        ASSERT_TRUE(manager.LoadNextInGroup()) << manager.GetErrorText();
        EXPECT_EQ(manager.loaded.size(), size_t(step));
    }
    // False means both "finished" and "failed". The empty error text is what tells the two apart,
    // so a caller has to look at both.
    EXPECT_FALSE(manager.LoadNextInGroup());
    EXPECT_EQ(manager.GetErrorText(), "");
    // The manager notes ids in the order they load, so this comparison also fixes the order of
    // loading and not just the set of images.
    EXPECT_EQ(manager.loaded,
              (std::vector<std::string>{"IMAGE_Button_Up", "IMAGE_MASKED", "IMAGE_STRIP", "IMAGE_PLAIN", "IMAGE_LATE"}));
    EXPECT_EQ(manager.LookupImage("IMAGE_CANVAS").Get(), nullptr);
    // LoadNextInGroup alone does not mark the group loaded; LoadGroup does,
    // loading nothing twice.
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
    EXPECT_TRUE(manager.LoadGroup("Init"));
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    EXPECT_EQ(manager.loaded.size(), 5u);
}

// Covers the two ways a second file supplies alpha: an alpha image matching the picture pixel for
// pixel, and an alpha grid the size of one cel, repeated over all cels.
TEST_F(ResourceLoadingTest, AlphaImageAndAlphaGridBecomeThePixelsAlpha)
{
    ReadFixture();
    ASSERT_TRUE(manager.LoadGroup("Init")) << manager.GetErrorText();
    // The alpha image's blue byte replaces each pixel's alpha.
    EXPECT_EQ(PixelsOf(Loaded("IMAGE_MASKED")),
              (std::vector<uint32_t>{0x00112233, 0x40445566, 0x80778899, 0xFFAABBCC}));
    // The grid's blue bytes on every 2 × 2 cel of the 6 × 2 strip.
    const std::vector<uint32_t> strip = FixturePictures::Strip();
    // The alphas of one cel, row by row: 0x10 and 0x20 on top, 0x30 and 0x40 below.
    const uint32_t gridAlpha[4] = {0x10, 0x20, 0x30, 0x40};
    std::vector<uint32_t> expected;
    // The column within the cel is x % 2, and y needs no remainder because the strip is one cel
    // high. For x = 3, y = 1 the pixel is 1 * 6 + 3 = 9 and the grid entry is 1 + 2 = 3, so 0x40
    // moves up to 0x40000000 and replaces the old alpha. The shift binds tighter than the OR, so
    // it applies to the grid value alone.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            expected.push_back((strip[size_t(y * 6 + x)] & 0xFFFFFF) | gridAlpha[(x % 2) + 2 * y] << 24);
    EXPECT_EQ(PixelsOf(Loaded("IMAGE_STRIP")), expected);
}

// Follows the declared flags into the finished images. Each image carries a different mix, so a
// flag that leaks from one declaration into another would show up here.
TEST_F(ResourceLoadingTest, ImageFlagsReachTheImage)
{
    ReadFixture();
    ASSERT_TRUE(manager.LoadGroup("Init")) << manager.GetErrorText();

    Vivra::MemoryImage* button = Loaded("IMAGE_Button_Up");
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->palettizeWanted);
    EXPECT_NE(button->palette, nullptr);
    // Compared for equality and not bit by bit, so a hint that was not declared fails the test as
    // well as a missing one.
    EXPECT_EQ(button->acceleratedHints, uint32_t(Vivra::MemoryImage::HINT_PREFER_A4R4G4B4 |
                                                 Vivra::MemoryImage::HINT_MIN_SUBDIVIDE));
    EXPECT_EQ(button->animation, nullptr);

    // The counterpart of the button: no palette is wanted and none is made. The translucency comes
    // from the alpha file merged in at load time, so it has to be found after the merge.
    Vivra::MemoryImage* masked = Loaded("IMAGE_MASKED");
    EXPECT_FALSE(masked->palettizeWanted);
    EXPECT_EQ(masked->palette, nullptr);
    EXPECT_TRUE(masked->hasTranslucent);

    // Three columns over a width of 6 give cels 2 wide. The animation counts those same three cels
    // as its frames.
    Vivra::MemoryImage* strip = Loaded("IMAGE_STRIP");
    EXPECT_EQ(strip->NumCols(), 3);
    EXPECT_EQ(strip->NumRows(), 1);
    EXPECT_EQ(strip->CelWidth(), 2);
    EXPECT_EQ(strip->acceleratedHints, uint32_t(Vivra::MemoryImage::HINT_PREFER_A8R8G8B8));
    // Asserted, because the lines below read through the pointer.
    ASSERT_NE(strip->animation, nullptr);
    EXPECT_EQ(strip->animation->type, Vivra::ImageAnimation::LOOP);
    EXPECT_EQ(strip->animation->frameCount, 3);
    EXPECT_EQ(strip->animation->frameDelay, 5);

    // Two rows with cels 2 high make the picture 4 high, and its 8 pixels make it 2 wide.
    Vivra::MemoryImage* plain = Loaded("IMAGE_PLAIN");
    EXPECT_EQ(plain->NumRows(), 2);
    EXPECT_EQ(plain->CelHeight(), 2);
    EXPECT_TRUE(plain->purgeWanted);
    // Looks at the member itself and must come before PixelsOf, which asks for the pixels and
    // could bring the buffer back.
    EXPECT_EQ(plain->pixels, nullptr);
    // The palette form still holds the picture.
    EXPECT_EQ(PixelsOf(plain), std::vector<uint32_t>(8, 0xFF0000FF));
}

// An image asked to live in a surface gets its wish if it is fully opaque. Otherwise the request
// is withdrawn at load time, together with the dropping of its pixels.
TEST_F(ResourceLoadingTest, SurfaceImagesKeepOnlyOpaquePicturesInASurface)
{
    app.CreateMainWindow();  // images of the display from now on
    Declare(R"(<Image id="OPAQUE" path="images\plain.tga" ddsurface="" nopal=""/>
               <Image id="CLEAR" path="images\masked.tga" alphaimage="images\masked_a.tga" ddsurface="" nopal=""/>
               <Image id="FLAT" path="images\late.tga" nopal=""/>)");
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    // The cast gives null both for an image that did not load and for one that is not a display
    // image, so the single assertion below covers both.
    auto* opaque = dynamic_cast<Vivra::DDImage*>(Loaded("OPAQUE"));
    auto* clear = dynamic_cast<Vivra::DDImage*>(Loaded("CLEAR"));
    auto* flat = dynamic_cast<Vivra::DDImage*>(Loaded("FLAT"));
    ASSERT_TRUE(opaque && clear && flat);
    // The outcomes differ by picture and by request. OPAQUE is solid and keeps the surface, so its
    // own pixels may go. CLEAR has alphas below 0xFF, so it keeps its pixels and gets no surface.
    // FLAT never asked for one.
    EXPECT_TRUE(opaque->surfaceWanted);
    EXPECT_TRUE(opaque->purgeWanted);
    EXPECT_FALSE(clear->surfaceWanted);
    EXPECT_FALSE(clear->purgeWanted);
    EXPECT_FALSE(flat->surfaceWanted);
}

// Repeats the surface rule without nopal, where the colours end up in a palette. The decision must
// be the same as for unpalettized pictures.
TEST_F(ResourceLoadingTest, PalettizedSurfaceImagesAreJudgedByEveryPixelsAlpha)
{
    app.CreateMainWindow();
    // Palettized this time: the translucency that keeps a picture out of a
    // surface is still found (masked.tga's alpha file gives 0x00, 0x40,
    // 0x80 and 0xFF).
    Declare(R"(<Image id="OPAQUE" path="images\plain.tga" ddsurface=""/>
               <Image id="CLEAR" path="images\masked.tga" alphaimage="images\masked_a.tga" ddsurface=""/>)");
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    auto* opaque = dynamic_cast<Vivra::DDImage*>(Loaded("OPAQUE"));
    auto* clear = dynamic_cast<Vivra::DDImage*>(Loaded("CLEAR"));
    ASSERT_TRUE(opaque && clear);
    EXPECT_FALSE(opaque->hasTransparent);
    EXPECT_FALSE(opaque->hasTranslucent);
    EXPECT_TRUE(opaque->surfaceWanted);
    EXPECT_TRUE(opaque->purgeWanted);
    // The alpha 0x00 accounts for the transparent flag, and 0x40 and 0x80 are partly see-through.
    // Either kind rules out a surface.
    EXPECT_TRUE(clear->hasTransparent);
    EXPECT_TRUE(clear->hasTranslucent);
    EXPECT_FALSE(clear->surfaceWanted);
    EXPECT_FALSE(clear->purgeWanted);
    // Shows that the picture really was palettized, as otherwise this test would repeat the one
    // before it. The pixels checked next show that the palette entries carry alpha along with
    // colour.
    EXPECT_NE(clear->palette, nullptr);
    EXPECT_EQ(PixelsOf(clear), (std::vector<uint32_t>{0x00112233, 0x40445566, 0x80778899, 0xFFAABBCC}));
}

// The declared colour reaches the image decoder through a variable shared by the whole process, so
// the test checks the picture and also what is left behind afterwards.
TEST_F(ResourceLoadingTest, AlphaOnlyColourHoldsForTheImageLoadOnly)
{
    // An image file that holds only its alpha ("_name" beside it) takes the
    // declared colour.
    testing_support::write_bytes(folder / "images/_ghost.tga",
                                 testing_support::tga_file(1, 1, {0xFF0000FF}));
    // The declaration names ghost.tga while the test writes _ghost.tga, so the loader has to find
    // the alpha file by itself. The colour is given as hexadecimal digits without a prefix.
    Declare(R"(<Image id="GHOST" path="images\ghost.tga" alphacolor="123456" nopal=""/>)");
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    // The stored pixel is 0xFF0000FF. Its blue is gone from the result: the colour is entirely the
    // declared 123456, under an alpha of 0xFF.
    EXPECT_EQ(PixelsOf(Loaded("GHOST")), std::vector<uint32_t>{0xFF123456});
    // Back to white after the load. If it stayed at 123456, the next alpha-only image without a
    // declared colour would be tinted with it.
    EXPECT_EQ(ImageLib::AlphaOnlyColor.load(), 0xFFFFFFu);
}

// Each case breaks one file of a declaration and expects the message to name that file, or both
// files where their sizes disagree.
TEST_F(ResourceLoadingTest, ImageFailuresNameTheFiles)
{
    // Six pixels cannot match masked.tga, which has four, so this file exists and decodes but has
    // the wrong size.
    testing_support::write_bytes(folder / "images/wide_a.tga", testing_support::tga_file(3, 2, std::vector<uint32_t>(6)));
    struct Case {
        const char* declaration;
        std::string error;
    };
    // The messages repeat the paths as declared, backslashes included. The doubled backslashes
    // belong to the ordinary string literals; the raw strings hold single ones.
    const Case cases[] = {
        {R"(<Image id="X" path="images\missing.tga"/>)", "Failed to load image: images\\missing.tga"},
        {R"(<Image id="X" path="images\masked.tga" alphaimage="images\nothing.tga"/>)",
         "Failed to load image: images\\nothing.tga"},
        {R"(<Image id="X" path="images\masked.tga" alphaimage="images\wide_a.tga"/>)",
         "AlphaImage size mismatch between images\\masked.tga and images\\wide_a.tga"},
        {R"(<Image id="X" path="images\strip.tga" alphagrid="images\nothing.tga" cols="3"/>)",
         "Failed to load image: images\\nothing.tga"},
        // The grid must be one cel: 2 × 2 here, not the 6 × 2 strip.
        {R"(<Image id="X" path="images\strip.tga" alphagrid="images\strip.tga" cols="3"/>)",
         "GridAlphaImage size mismatch between images\\strip.tga and images\\strip.tga"},
    };
    for (const Case& c : cases) {
        // A new manager for each case, since every case declares the same id X in the same group
        // and an error already recorded would hide the next one. The application is shared by all
        // of them.
        CountingManager fresh(&app);
        testing_support::write_bytes(folder / "case.xml", std::string("<ResourceManifest><Resources id=\"G\">") +
                                                              c.declaration + "</Resources></ResourceManifest>");
        ASSERT_TRUE(fresh.ParseResourcesFile("case.xml")) << fresh.GetErrorText();
        // A failure in the alpha file fails the whole image, even where the picture itself was
        // read. Nothing half-made may be handed out, counted as loaded or leave the group marked
        // as loaded.
        EXPECT_FALSE(fresh.LoadGroup("G")) << c.declaration;
        EXPECT_EQ(fresh.GetErrorText(), c.error);
        EXPECT_FALSE(fresh.IsGroupLoaded("G"));
        EXPECT_EQ(fresh.LookupImage("X").Get(), nullptr);
        EXPECT_TRUE(fresh.loaded.empty());
        // The next step stays refused until a new group load starts.
        EXPECT_FALSE(fresh.LoadNextInGroup());
        // Shared images belong to the application and can outlast a lookup, so unused ones are
        // cleared out before the next case names the same files.
        app.SweepSharedImages();
    }
}

// GOOD has a valid file and is there to show that a failure stops the steps behind it. The group
// does not skip the broken entry and carry on.
TEST_F(ResourceLoadingTest, FailedStepStopsTheGroupUntilItBeginsAgain)
{
    Declare(R"(<Image id="BAD" path="images\missing.tga"/><Image id="GOOD" path="images\late.tga"/>)");
    manager.BeginGroupLoad("G");
    EXPECT_FALSE(manager.LoadNextInGroup());
    // The second call is refused because of the recorded error. GOOD is still not loaded after it,
    // so the call did not move on to the next entry.
    EXPECT_FALSE(manager.LoadNextInGroup());
    EXPECT_EQ(manager.LookupImage("GOOD").Get(), nullptr);
    // A new start clears the error; the failed image is tried again first.
    testing_support::write_bytes(folder / "images/missing.tga", testing_support::tga_file(1, 1, {0xFF000000}));
    // Clears unused shared images, so that the retry has to read the file that has just been
    // written.
    app.SweepSharedImages();
    manager.BeginGroupLoad("G");
    EXPECT_EQ(manager.GetErrorText(), "");
    EXPECT_TRUE(manager.LoadNextInGroup());
    EXPECT_TRUE(manager.LoadNextInGroup());
    EXPECT_FALSE(manager.LoadNextInGroup());
    // Each id appears once and in declared order: the failed attempt left no entry, and the
    // restart went back to BAD before GOOD.
    EXPECT_EQ(manager.loaded, (std::vector<std::string>{"BAD", "GOOD"}));
}

// A group name that no manifest mentions counts as an empty group. It loads successfully and is
// marked loaded, so a misspelt name is not reported here.
TEST_F(ResourceLoadingTest, UndeclaredGroupLoadsEmpty)
{
    EXPECT_TRUE(manager.LoadGroup("Nowhere"));
    EXPECT_TRUE(manager.IsGroupLoaded("Nowhere"));
    EXPECT_EQ(manager.CountGroupResources("Nowhere"), 0);
    // No group current: nothing to step through.
    CountingManager idle(&app);
    // Without a BeginGroupLoad there is no current group, and the step answers false just as it
    // does at the end of one.
    EXPECT_FALSE(idle.LoadNextInGroup());
}

// A "!ref:" font is made from another font that has to be loaded already. The first half shows the
// order that fails, the second half the order that works and how independent the copy is.
TEST_F(ResourceLoadingTest, SystemFontsAndIndependentReferenceClones)
{
    testing_support::ScopedDejaVuFonts fonts;
    Declare(R"(<Font id="EARLY" path="!ref:SMALL"/>
               <Font id="SMALL" path="!sys:DejaVu Sans" size="12" bold=""/>
               <Font id="COPY" path="!ref:SMALL"/>)");
    manager.BeginGroupLoad("G");
    // SMALL is declared in the same group, but that is not enough: the reference is looked up
    // among loaded fonts when its own turn comes, and EARLY comes first.
    EXPECT_FALSE(manager.LoadNextInGroup());
    EXPECT_EQ(manager.GetErrorText(), "Ref font not found: SMALL");

    EXPECT_EQ(manager.LookupFont("EARLY"), nullptr);

    // Declared after the font it names, the reference is a copy of it.
    CountingManager ordered(&app);
    testing_support::write_bytes(folder / "fonts.xml", R"(<ResourceManifest><Resources id="F">
<Font id="SMALL" path="!sys:DejaVu Sans" size="12" bold=""/><Font id="COPY" path="!ref:SMALL"/>
</Resources></ResourceManifest>)");
    ASSERT_TRUE(ordered.ParseResourcesFile("fonts.xml"));
    ASSERT_TRUE(ordered.LoadGroup("F")) << ordered.GetErrorText();
    auto* small = dynamic_cast<Vivra::SysFont*>(ordered.LookupFont("SMALL"));
    auto* copy = dynamic_cast<Vivra::SysFont*>(ordered.LookupFont("COPY"));
    ASSERT_TRUE(small && copy);
    // Two separate objects, so deleting one font cannot take the other with it.
    EXPECT_NE(small, copy);
    EXPECT_GT(small->Height(), 0);
    EXPECT_EQ(copy->Height(), small->Height());
    // Bold is kept, as the same face without bold measures otherwise.
    Vivra::SysFont regular(&app, "DejaVu Sans", 12, 0, false, false, false);
    // The fifth argument is the bold flag, the one difference between these two fonts.
    Vivra::SysFont bold(&app, "DejaVu Sans", 12, 0, true, false, false);
    // Guards the next line. If both weights measured the same, the comparison with the bold font
    // would prove nothing.
    ASSERT_NE(regular.MeasureText(u"Wide words"), bold.MeasureText(u"Wide words"));
    EXPECT_EQ(small->MeasureText(u"Wide words"), bold.MeasureText(u"Wide words"));
    // The copy lives on without the font it was made from.
    const int32_t width = copy->MeasureText(u"Wide words");
    // Deletes the one font through its record. Unloading the group would not do, as COPY belongs
    // to it too.
    ordered.Fonts().at("SMALL")->DeleteResource();
    EXPECT_EQ(ordered.LookupFont("SMALL"), nullptr);
    EXPECT_EQ(copy->MeasureText(u"Wide words"), width);
}

// Lookup and Require differ in how they treat a missing resource: the first answers empty and
// leaves the error alone, the second records an error and throws.
TEST_F(ResourceLoadingTest, RequireAndLookup)
{
    testing_support::ScopedDejaVuFonts fonts;
    Declare(R"(<Image id="PIC" path="images\late.tga"/><Font id="F" path="!sys:DejaVu Sans" size="10"/>)");

    // Nothing loaded yet: lookups answer empty and record nothing.
    EXPECT_EQ(manager.LookupImage("PIC").Get(), nullptr);
    // Checks the record inside the handle and not just the image, so an undeclared id yields a
    // handle tied to nothing.
    EXPECT_EQ(manager.LookupImage("UNDECLARED").sharedRecord, nullptr);
    EXPECT_EQ(manager.LookupFont("F"), nullptr);
    EXPECT_EQ(manager.GetErrorText(), "");
    // Written out as try and catch because the message matters too. The ADD_FAILURE line is
    // reached when nothing is thrown.
    try {
        manager.RequireFont("F");
        ADD_FAILURE() << "no exception";
    } catch (const Vivra::ResourceManagerException& e) {
        EXPECT_EQ(std::string(e.what()), "Font resource not found: F");
    }
    // The Require operations do not clear the error: the next one carries it.
    try {
        manager.RequireImage("PIC");
        ADD_FAILURE() << "no exception";
    } catch (const Vivra::ResourceManagerException& e) {
        EXPECT_EQ(e.errorText, "Font resource not found: F");
    }

    // A new group load clears the old error. Without that, the message about NOPE further down
    // could not be recorded over the one about F.
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    Vivra::SharedImageHandle pic = manager.RequireImage("PIC");
    EXPECT_EQ(pic.Get(), Loaded("PIC"));
    EXPECT_NE(pic.Get(), nullptr);
    EXPECT_EQ(manager.RequireFont("F"), manager.LookupFont("F"));
    EXPECT_THROW(manager.RequireImage("NOPE"), Vivra::ResourceManagerException);
    EXPECT_EQ(manager.GetErrorText(), "Image resource not found: NOPE");
    // PIC is loaded, but as an image. Each kind of resource has its own set of ids, so it is
    // unknown as a sound.
    EXPECT_THROW(manager.RequireSound("PIC"), Vivra::ResourceManagerException);
}

// Unloading drops the loaded objects and keeps the declarations, so the same group can be loaded
// again without reading its manifest anew.
TEST_F(ResourceLoadingTest, UnloadedGroupLoadsAnew)
{
    testing_support::ScopedDejaVuFonts fonts;
    // Declared first: the fixture's defaults would prefix its id.
    Declare(R"(<Font id="F" path="!sys:DejaVu Sans" size="10"/>)");
    ReadFixture();
    ASSERT_TRUE(manager.LoadGroup("Init")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    // Taken after both groups are loaded, so that the later difference counts the second load of
    // "Init" alone.
    const int loads = app.imageLoads.load();

    manager.UnloadGroup("Init");
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
    EXPECT_TRUE(manager.IsGroupLoaded("G"));
    EXPECT_EQ(manager.LookupImage("IMAGE_MASKED").Get(), nullptr);
    EXPECT_NE(manager.LookupFont("F"), nullptr);  // another group
    EXPECT_EQ(manager.CountGroupResources("Init"), 5);  // still declared
    // The shared images go with the next sweep; the group then loads anew.
    app.SweepSharedImages();
    // Zero shows that the manager let go of every image. A handle left behind in a record would
    // keep one alive and let the reload reuse it.
    EXPECT_EQ(app.SharedImageCount(), 0u);
    // The list keeps growing across loads, so it is emptied to count the second round by itself.
    manager.loaded.clear();
    ASSERT_TRUE(manager.LoadGroup("Init")) << manager.GetErrorText();
    EXPECT_EQ(manager.loaded.size(), 5u);
    // Five more loads for five images: none was served from the shared images, and the extra alpha
    // files do not add to the count.
    EXPECT_EQ(app.imageLoads.load(), loads + 5);
    EXPECT_EQ(PixelsOf(Loaded("IMAGE_MASKED")),
              (std::vector<uint32_t>{0x00112233, 0x40445566, 0x80778899, 0xFFAABBCC}));

    // An empty name unloads every group's records.
    manager.UnloadGroupFromMap(manager.FontMap(), "");
    EXPECT_EQ(manager.LookupFont("F"), nullptr);
}

// Follows two sounds through loading and unloading by way of the recording sound manager.
TEST_F(ResourceLoadingTest, SoundsTakeSlotsWithTheirVolumeAndPan)
{
    ReadFixture();
    // The sounds come first in "Common", so two steps load both and stop before the fonts. That is
    // why this test needs no system fonts.
    manager.BeginGroupLoad("Common");
    ASSERT_TRUE(manager.LoadNextInGroup()) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadNextInGroup()) << manager.GetErrorText();
    const int32_t click = manager.RequireSound("SOUND_CLICK");
    const int32_t plain = manager.RequireSound("SOUND_PLAIN");
    EXPECT_GE(click, 0);
    EXPECT_GE(plain, 0);
    EXPECT_NE(click, plain);
    // Only the declared values reach the sound manager.
    EXPECT_EQ(sounds->volumes, (std::vector<std::pair<int32_t, double>>{{click, 0.5}}));
    EXPECT_EQ(sounds->pans, (std::vector<std::pair<int32_t, int32_t>>{{click, -300}}));
    EXPECT_EQ(sounds->CountLoadedSlots(), 2);

    // Unloading frees the slots.
    manager.UnloadGroup("Common");
    // The slots are freed although the group was loaded only in part.
    EXPECT_EQ(sounds->CountLoadedSlots(), 0);
    EXPECT_THROW(manager.RequireSound("SOUND_CLICK"), Vivra::ResourceManagerException);
    EXPECT_EQ(manager.GetErrorText(), "Sound resource not found: SOUND_CLICK");
}

// Two separate causes of failure: a file that cannot be found, and no slot left for a sound whose
// file is there.
TEST_F(ResourceLoadingTest, SoundFailures)
{
    Declare(R"(<Sound id="GONE" path="sounds\nothing"/>)");
    testing_support::write_bytes(folder / "more.xml", R"(<ResourceManifest><Resources id="H">
<Sound id="ONE_MORE" path="sounds\click"/></Resources></ResourceManifest>)");
    // ONE_MORE sits in a group of its own because a failed step stops its group, and GONE would
    // keep it from being reached.
    ASSERT_TRUE(manager.ParseResourcesFile("more.xml"));
    EXPECT_FALSE(manager.LoadGroup("G"));
    EXPECT_EQ(manager.GetErrorText(), "Failed to load sound: sounds\\nothing");
    // The failed sound must not hold on to a slot.
    EXPECT_EQ(sounds->CountLoadedSlots(), 0);

    // Every slot taken: no id is left for the next sound.
    for (int32_t slot = 0; slot < Vivra::DSoundManager::kSlots; ++slot)
        ASSERT_TRUE(sounds->LoadSoundSlot(slot, "sounds/plain"));
    // Loading another group starts with a cleared error, so the message below is the new one and
    // not the one about the missing file.
    EXPECT_FALSE(manager.LoadGroup("H"));
    EXPECT_EQ(manager.GetErrorText(), "Out of free sound ids");
}

// The copy and its source are in different groups, so the source can be unloaded alone. The copy
// then has to keep both its widths and its glyph picture.
TEST_F(ResourceLoadingTest, StripFontCopyOutlivesTheFontItWasMadeFrom)
{
    Declare(R"(<Font id="STRIP" path="fonts\strip_widths.txt" image="fonts\strip_font.tga"/>)");
    testing_support::write_bytes(folder / "copy.xml", R"(<ResourceManifest><Resources id="H">
<Font id="COPY" path="!ref:STRIP" tags="x"/></Resources></ResourceManifest>)");
    ASSERT_TRUE(manager.ParseResourcesFile("copy.xml"));
    ASSERT_TRUE(manager.LoadGroup("G")) << manager.GetErrorText();
    ASSERT_TRUE(manager.LoadGroup("H")) << manager.GetErrorText();
    manager.UnloadGroup("G");
    EXPECT_EQ(manager.LookupFont("STRIP"), nullptr);
    Vivra::Font* copy = manager.LookupFont("COPY");
    ASSERT_NE(copy, nullptr);
    // A is 3 wide, B is 2 and the space is 2, which makes 10 for the four characters.
    EXPECT_EQ(copy->MeasureText(u"AB A"), 3 + 2 + 2 + 3);
    // Its glyphs are still there to draw.
    Vivra::MemoryImage target(app);
    target.Allocate(16, 8);
    Vivra::Graphics g(&target);
    g.SetFont(copy);
    g.SetColor(Vivra::Color(255, 255, 255));
    g.DrawString(u"AB", 0, 4);
    // The text is placed at y = 4 but looked for in row 0, as its glyphs reach up from that line.
    // A zero here would mean that nothing was drawn in the corner.
    EXPECT_NE(target.Pixels()[0], 0u);
}

// Strip fonts and descriptor fonts fail in different ways: a missing strip picture is reported as
// an image, everything else as the font.
TEST_F(ResourceLoadingTest, ImageFontFailures)
{
    // The descriptor itself can be read, but the picture its layer names does not exist. The
    // expected error names the descriptor, since that is the path the manifest declares.
    testing_support::write_bytes(folder / "fonts/broken.txt", "CreateLayer a; LayerSetImage a nothing.tga;\n");
    struct Case {
        const char* declaration;
        std::string error;
    };
    const Case cases[] = {
        {R"(<Font id="F" path="fonts\strip_widths.txt" image="fonts\nothing.tga"/>)",
         "Failed to load image: fonts\\nothing.tga"},
        {R"(<Font id="F" path="fonts\no_widths.txt" image="fonts\strip_font.tga"/>)",
         "Failed to load font: fonts\\no_widths.txt"},
        {R"(<Font id="F" path="fonts\no_descriptor.txt"/>)", "Failed to load font: fonts\\no_descriptor.txt"},
        {R"(<Font id="F" path="fonts\broken.txt"/>)", "Failed to load font: fonts\\broken.txt"},
    };
    for (const Case& c : cases) {
        // Every case declares the same id F, and the first error recorded would stay, so each one
        // gets its own manager.
        CountingManager fresh(&app);
        testing_support::write_bytes(folder / "case.xml", std::string("<ResourceManifest><Resources id=\"G\">") +
                                                              c.declaration + "</Resources></ResourceManifest>");
        ASSERT_TRUE(fresh.ParseResourcesFile("case.xml")) << fresh.GetErrorText();
        EXPECT_FALSE(fresh.LoadGroup("G")) << c.declaration;
        EXPECT_EQ(fresh.GetErrorText(), c.error);
        EXPECT_EQ(fresh.LookupFont("F"), nullptr);
    }
}

} // namespace loading_test
