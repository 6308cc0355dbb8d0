// The wrapper's resource manager: files taken from the skin folder's variant
// when they exist there, and groups loaded one resource per call with a
// progress count.
#include "nelvo/brisko/resource_manager.h"

#include "nelvo/brisko/path_manager.h"
#include "nelvo/brisko/skin.h"
#include "support/files.h"
#include "support/test_app.h"
#include "tests/engine/resources/resource_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace resource_manager_test {

namespace {

using nelvo::brisko::variant_resource_path;

// A working folder of the test's own and the skin folder "en".
class VariantPathTest : public ::testing::Test {
protected:
    VariantPathTest() : m_cwd(m_folder.path()) { nelvo::brisko::set_skin_folder("en"); }
    // The skin folder is set through a free function and lives outside the fixture, so it goes
    // back to null here; otherwise "en" would carry over into later tests in the same process.
    ~VariantPathTest() override { nelvo::brisko::set_skin_folder(nullptr); }
    // Declared before m_cwd, which takes its path: the folder exists before it is entered, and the
    // working folder object is destroyed before the folder itself.
    testing_support::TempDir m_folder;
    testing_support::ScopedWorkingFolder m_cwd;
};

TEST_F(VariantPathTest, TheVariantIsUsedOnlyWhenAFileIsThere)
{
    // With no variant on disk the path comes back exactly as given, capitals included.
    EXPECT_EQ(variant_resource_path("data/Images/A.png"), "data/Images/A.png");
    EXPECT_EQ(variant_resource_path("data/sounds/click"), "data/sounds/click");
    std::filesystem::create_directories(m_folder / "data/en/images");
    std::filesystem::create_directories(m_folder / "data/en/sounds");
    testing_support::write_bytes(m_folder / "data/en/images/a.png", "png");
    testing_support::write_bytes(m_folder / "data/en/sounds/click.ogg", "ogg");
    // A second name beginning with "click", so that the lookups below run with a near match in the
    // folder.
    testing_support::write_bytes(m_folder / "data/en/sounds/clicker.ogg", "ogg");
    // The variant's path comes back in lower case: "Images/A.png" is found as "images/a.png", the
    // name the file was written under.
    EXPECT_EQ(variant_resource_path("data/Images/A.png"), "data/en/images/a.png");
    // A name without extension stays without one: the loaders pick the file.
    EXPECT_EQ(variant_resource_path("data/sounds/click"), "data/en/sounds/click");
    // "clic" begins both click.ogg and clicker.ogg, but a name without extension has to match the
    // whole stem, so the path stays unchanged.
    EXPECT_EQ(variant_resource_path("data/sounds/clic"), "data/sounds/clic");
    // Paths outside the data folder have no variant.
    EXPECT_EQ(variant_resource_path("images/a.png"), "images/a.png");
}

// The engine's resource fixture as the working folder, its manifests read.
class WrapperResourceTest : public ::testing::Test {
protected:
    WrapperResourceTest() : app(trace), cwd(folder.path()), manager(&app)
    {
        delete app.soundManager;  // the test application's own
        // The old object is deleted first because this assignment drops the pointer to it. The
        // swap comes before SetUp, so no manifest is read with the former sound manager in place.
        app.soundManager = new testing_support::RecordingSounds;
    }
    // Parsing sits here and not in the constructor because ASSERT_TRUE needs a function returning
    // void; when it fails here, the test body is skipped. The bare file names resolve through cwd.
    void SetUp() override
    {
        ASSERT_TRUE(manager.ParseResourcesFile("init.xml")) << manager.GetErrorText();
        ASSERT_TRUE(manager.ParseResourcesFile("common.xml")) << manager.GetErrorText();
    }
    // The order of these members matters: app is built from trace, cwd from the folder's path and
    // manager from the address of app. Destruction runs backwards, so manager goes before the app
    // it points to.
    testing_support::Trace trace;
    testing_support::SoundSurroundings soundSurroundings;
    testing_support::TestApp app;
    testing_support::ResourceFolder folder;
    testing_support::ScopedWorkingFolder cwd;
    nelvo::brisko::ResourceManager manager;
};

TEST_F(WrapperResourceTest, AGroupLoadsOneResourcePerCall)
{
    // Five images declared for the group, and one the program makes.
    const std::int32_t total = manager.start_group("Init");
    EXPECT_EQ(total, 5);
    for (std::int32_t i = 0; i < total; ++i)
        ASSERT_TRUE(manager.load_next()) << i << ": " << manager.GetErrorText();
    // Five calls have returned true and the group still doesn't count as loaded. The sixth finds
    // nothing left, returns false and completes the group, so a caller has to go on until false
    // and not stop at the total.
    EXPECT_FALSE(manager.IsGroupLoaded("Init"));
    EXPECT_FALSE(manager.load_next());
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    EXPECT_EQ(manager.loaded_count(), total);
    EXPECT_EQ(manager.total_count(), total);
}

TEST_F(WrapperResourceTest, ResourcesLoadedBeforeAreNotCountedAgain)
{
    manager.start_group("Init");
    ASSERT_TRUE(manager.load_next());
    ASSERT_TRUE(manager.load_next());
    // Starting again sets the loaded count back to 0 but keeps the full total of 5. The two images
    // already loaded are passed over, so the loop below counts 3, and progress ends at 3 of 5
    // although the group is complete.
    EXPECT_EQ(manager.start_group("Init"), 5);
    EXPECT_EQ(manager.loaded_count(), 0);
    while (manager.load_next()) {
    }
    EXPECT_EQ(manager.loaded_count(), 3);
    EXPECT_EQ(manager.total_count(), 5);
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
}

TEST_F(WrapperResourceTest, ResourcesNamedWithoutExtensionLoadFromTheSkinFolder)
{
    nelvo::brisko::set_skin_folder("en");
    // A local object does the reset so that it also happens when a failed ASSERT returns early
    // from the test.
    struct SkinFolderReset {
        ~SkinFolderReset() { nelvo::brisko::set_skin_folder(nullptr); }
    } reset;
    // The default path is put before each name, so "Images/B" becomes "data/Images/B", which the
    // skin folder turns into "data/en/images/b".
    testing_support::write_bytes(folder / "variant.xml",
                                 "<ResourceManifest><Resources id=\"V\"><SetDefaults path=\"data/\" idprefix=\"\"/>"
                                 "<Image id=\"B\" path=\"Images/B\"/><Sound id=\"DING\" path=\"sounds/ding\"/>"
                                 "</Resources></ResourceManifest>");
    // Only the skin folder's copies exist: 3 x 1 pictures and a wave.
    std::filesystem::create_directories(folder / "data/en/images");
    std::filesystem::create_directories(folder / "data/en/sounds");
    testing_support::write_bytes(folder / "data/en/images/b.tga",
                                 testing_support::tga_file(3, 1, std::vector<uint32_t>(3, 0xFF00FF00)));
    testing_support::write_bytes(folder / "data/en/sounds/ding.wav",
                                 testing_support::WaveFile(testing_support::FmtChunk(1, 1, 22050, 16) +
                                                           testing_support::Chunk("data", testing_support::Pcm16({1, 2}))));
    ASSERT_TRUE(manager.ParseResourcesFile("variant.xml")) << manager.GetErrorText();
    EXPECT_EQ(manager.start_group("V"), 2);
    while (manager.load_next()) {
    }
    // The loop ends on false whatever was loaded; the count of 2 shows that both the image and the
    // sound came in.
    EXPECT_EQ(manager.loaded_count(), 2) << manager.GetErrorText();

    // The records hold the variant's path, still without extension.
    EXPECT_EQ(manager.Images().at("B")->path, "data/en/images/b");
    EXPECT_EQ(manager.Sounds().at("DING")->path, "data/en/sounds/ding");
    ASSERT_NE(manager.LookupImage("B").Get(), nullptr);
    // The width of 3 ties the image to the 3 x 1 picture written above.
    EXPECT_EQ(manager.LookupImage("B").Get()->Width(), 3);
}

TEST_F(WrapperResourceTest, AFailingResourceThrowsAndKeepsTheCount)
{
    testing_support::write_bytes(folder / "bad.xml",
                                 "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"images/\" idprefix=\"\"/>"
                                 "<Image id=\"OK\" path=\"plain.tga\"/><Image id=\"BAD\" path=\"broken.png\"/>"
                                 "</Resources></ResourceManifest>");
    // The file exists under the declared name but holds no picture, so the first load succeeds and
    // the second fails on the contents.
    testing_support::write_bytes(folder / "images/broken.png", "not a picture");
    ASSERT_TRUE(manager.ParseResourcesFile("bad.xml")) << manager.GetErrorText();
    EXPECT_EQ(manager.start_group("G"), 2);
    EXPECT_TRUE(manager.load_next());
    try {
        manager.load_next();
        // Reached only if load_next returns; without it, a missing exception would let the test
        // pass.
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Can't load resources");
        // The exception's text is fixed, so the file at fault can be learnt only from the
        // manager's error text.
        EXPECT_NE(manager.GetErrorText().find("broken.png"), std::string::npos) << manager.GetErrorText();
    }
    // The failed resource isn't counted: 1 of 2, and the group stays unloaded.
    EXPECT_EQ(manager.loaded_count(), 1);
    EXPECT_FALSE(manager.IsGroupLoaded("G"));
}

} // namespace

namespace {

TEST_F(WrapperResourceTest, TheSkinHandsOutResourcesById)
{
    nelvo::brisko::Skin skin(0, &manager);
    EXPECT_EQ(skin.find_image("IMAGE_PLAIN"), nullptr);
    // One call loads the whole group, with no start_group and load_next loop for the caller.
    EXPECT_TRUE(skin.load_resources("Init"));
    EXPECT_TRUE(manager.IsGroupLoaded("Init"));
    EXPECT_NE(skin.image("IMAGE_PLAIN"), nullptr);
    EXPECT_EQ(skin.find_font("FONT_NONE"), nullptr);
    try {
        // For an unknown id find_image answers null, while image throws and names the id; the font
        // calls are split the same way.
        skin.image("IMAGE_NONE");
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Image resource not found: IMAGE_NONE");
    }
    try {
        skin.font("FONT_NONE");
        ADD_FAILURE() << "nothing thrown";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Font resource not found: FONT_NONE");
    }
    // No id: no font, and no error.
    EXPECT_EQ(skin.font_at("menu/nothing"), nullptr);
}

} // namespace

} // namespace resource_manager_test
