// The whole fixture: a manifest split over two files declaring the groups
// "Init" and "Common" with every kind of resource, loaded from the folder and
// again from the archive mkpak makes of it.
#include "engine/fonts/ImageFont.h"
#include "engine/font/SysFont.h"
#include "engine/images/MemoryImage.h"
#include "engine/pak/pak.h"
#include "engine/resources/ResourceManager.h"
#include "support/font_folder.h"
#include "support/memory_pak_layer.h"
#include "support/test_app.h"
#include "tests/engine/resources/resource_folder.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fixture_test {

using testing_support::CountingManager;
using testing_support::FixturePictures;
using testing_support::ResourceFolder;
using testing_support::ScopedWorkingFolder;
using testing_support::TempDir;
using testing_support::TestApp;
using testing_support::Trace;
using Vivra::ResourceManager;

namespace {

// Reads both manifests from the working folder (or the archive standing in
// for it), loads both groups step by step and checks what came of them.
void LoadAndCheckFixture()
{
    testing_support::ScopedDejaVuFonts systemFonts;
    testing_support::SoundSurroundings soundSurroundings;
    Trace trace;
    TestApp app(trace);
    auto* sounds = new testing_support::RecordingSounds;
    delete app.soundManager;  // the test application's own
    app.soundManager = sounds;
    CountingManager manager(&app);

    ASSERT_TRUE(manager.ParseResourcesFile("init.xml")) << manager.GetErrorText();
    ASSERT_TRUE(manager.ParseResourcesFile("common.xml")) << manager.GetErrorText();
    // Six images, one of them the program's; two sounds and four fonts.
    EXPECT_EQ(manager.CountGroupResources("Init"), 5);
    EXPECT_EQ(manager.CountGroupResources("Common"), 6);

    for (const char* group : {"Init", "Common"}) {
        const int declared = manager.CountGroupResources(group);
        const int before = int(manager.loaded.size());
        manager.BeginGroupLoad(group);
        for (int step = 1; step <= declared; ++step) {
            ASSERT_TRUE(manager.LoadNextInGroup()) << group << ": " << manager.GetErrorText();
            EXPECT_EQ(int(manager.loaded.size()), before + step);
        }
        EXPECT_FALSE(manager.LoadNextInGroup());
        EXPECT_EQ(manager.GetErrorText(), "");
    }

    // Images: the alpha image and the grid merged.
    Vivra::MemoryImage* masked = manager.LookupImage("IMAGE_MASKED").Get();
    ASSERT_NE(masked, nullptr);
    const uint32_t* pixels = masked->Pixels();
    EXPECT_EQ(std::vector<uint32_t>(pixels, pixels + 4),
              (std::vector<uint32_t>{0x00112233, 0x40445566, 0x80778899, 0xFFAABBCC}));
    Vivra::MemoryImage* strip = manager.LookupImage("IMAGE_STRIP").Get();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->Pixels()[2], (FixturePictures::Strip()[2] & 0xFFFFFF) | 0x10000000u);
    EXPECT_EQ(strip->Pixels()[9], (FixturePictures::Strip()[9] & 0xFFFFFF) | 0x40000000u);
    EXPECT_EQ(manager.LookupImage("IMAGE_CANVAS").Get(), nullptr);

    // Sounds: the manager was told the declared volume and pan.
    const int32_t click = manager.RequireSound("SOUND_CLICK");
    EXPECT_GE(click, 0);
    EXPECT_EQ(sounds->volumes, (std::vector<std::pair<int32_t, double>>{{click, 0.5}}));
    EXPECT_EQ(sounds->pans, (std::vector<std::pair<int32_t, int32_t>>{{click, -300}}));

    // Fonts of the four kinds.
    auto* small = dynamic_cast<Vivra::SysFont*>(manager.RequireFont("FONT_SMALL"));
    auto* copy = dynamic_cast<Vivra::SysFont*>(manager.RequireFont("FONT_SMALL_COPY"));
    ASSERT_TRUE(small && copy);
    EXPECT_NE(small, copy);
    EXPECT_EQ(copy->MeasureText(u"Sample"), small->MeasureText(u"Sample"));
    Vivra::Font* stripFont = manager.RequireFont("FONT_STRIP");
    EXPECT_EQ(stripFont->MeasureText(u"AB A"), 3 + 2 + 2 + 3);
    // Both tags were on before the layers were chosen: the main layer and
    // the two tagged ones, not the one whose tag is missing.
    auto* title = dynamic_cast<Vivra::ImageFont*>(manager.RequireFont("FONT_TITLE"));
    ASSERT_NE(title, nullptr);
    EXPECT_TRUE(title->IsTagEnabled("shadow"));
    EXPECT_TRUE(title->IsTagEnabled("glow"));
    EXPECT_EQ(title->ActiveLayers().size(), 3u);
    EXPECT_EQ(title->MeasureText(u"AB"), 6);

    // Unloaded and loaded again: loaded anew, the sound slots freed between.
    manager.UnloadGroup("Common");
    EXPECT_EQ(sounds->CountLoadedSlots(), 0);
    EXPECT_EQ(manager.LookupFont("FONT_TITLE"), nullptr);
    const int before = int(manager.loaded.size());
    ASSERT_TRUE(manager.LoadGroup("Common")) << manager.GetErrorText();
    EXPECT_EQ(int(manager.loaded.size()), before + 6);
    EXPECT_EQ(sounds->CountLoadedSlots(), 2);
    EXPECT_TRUE(manager.IsGroupLoaded("Common"));
}

// Runs mkpak without a shell; answers its exit code.
int RunMkpak(const std::string& folder, const std::string& archive)
{
    pid_t child = fork();
    if (child == 0) {
        execl(BRANNOC_MKPAK, BRANNOC_MKPAK, folder.c_str(), archive.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

TEST(ResourceFixture, LoadsFromTheFolder)
{
    ResourceFolder folder;
    ScopedWorkingFolder cwd(folder.path());
    LoadAndCheckFixture();
}

TEST(ResourceFixture, LoadsFromTheArchiveOfTheFolder)
{
    ResourceFolder folder;
    TempDir packed;
    const std::string archive = packed / "main.pak";
    ASSERT_EQ(RunMkpak(folder.path(), archive), 0);
    // An empty working folder: every file comes from the archive, but for
    // the widths file, which the font reads from the disk only.
    TempDir empty;
    std::filesystem::create_directories(empty / "fonts");
    std::filesystem::copy_file(folder / "fonts/strip_widths.txt", empty / "fonts/strip_widths.txt");
    ScopedWorkingFolder cwd(empty.path());
    PakInterface pak;
    testing_support::ScopedPakLayer usePak(pak);
    ASSERT_TRUE(pak.AddArchive(archive.c_str()));
    ASSERT_EQ(pak.Entries().count("INIT.XML"), 1u);
    LoadAndCheckFixture();
}

} // namespace fixture_test
