// Every play mode's demo level played headless for 100 frames with its
// interface, drawn into an 800 × 600 picture and saved as a PNG: the probed
// parts of the interface (from the content's "demo_probes.tsv") show over
// the level's own picture, and the tasks column holds every shown task.
#include "gui/scene/interface.h"

#include "gui/game_screen_fixture.h"
#include "logic/tasks_list.h"
#include "support/test_paths.h"

#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace interface_demo_levels_test {

namespace {

namespace core = nelvo::brannoc::core;

// A rectangle in pixels of the 800 × 600 picture, with x and y at its top-left corner.
struct Probe {
    int x, y, width, height;
};

// The probes of the interface's parts, by skin path.
std::map<std::string, Probe> interface_probes()
{
    std::ifstream in(std::string(BRANNOC_DEMO_CONTENT) + "/demo_probes.tsv");
    std::map<std::string, Probe> probes;
    std::string line;
    // Lines without a path and four whole numbers are skipped, and so are paths outside the
    // interface. A path listed twice keeps its last rectangle.
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string path;
        Probe probe{};
        if (fields >> path >> probe.x >> probe.y >> probe.width >> probe.height &&
            path.rfind("menu/game/interface/", 0) == 0)
            probes[path] = probe;
    }
    return probes;
}

class InterfaceDemoLevelsThreads : public testing_support::GameScreenFixture,
                                   public testing::WithParamInterface<const char*> {};

TEST_P(InterfaceDemoLevelsThreads, ShowsItsTasksClockAndFoulsOverTheLevel)
{
    const std::map<std::string, Probe> probes = interface_probes();
    // A file that fails to open gives an empty map, and the loop over the probes would then pass
    // without checking anything.
    ASSERT_EQ(probes.size(), 3u);
    const std::string level = GetParam();
    play(core::LevelID(0, 0, 0), "data/logic/levels/" + level);
    Vivra::MemoryImage target;
    target.Allocate(800, 600);
    for (int frame = 0; frame < 100; ++frame) {
        step();
        // Each frame starts from a cleared picture, so what is saved and compared is the hundredth
        // frame alone.
        target.ClearPixels();
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }

    ImageLib::Image saved(800, 600);
    // The size comes from the saved picture, so the target must hold as many 32-bit pixels: both
    // are 800 × 600.
    std::memcpy(saved.bits.get(), target.Pixels(), saved.PixelCount() * sizeof(std::uint32_t));
    EXPECT_TRUE(ImageLib::WritePngImage(level + ".png", &saved));

    // The scene has to be 800 pixels wide too, because one index reads both pictures.
    std::unique_ptr<ImageLib::Image> scene(ImageLib::DecodeImageFile("data/gui/objects/scene_" + level + ".png", false));
    ASSERT_TRUE(scene);
    for (const auto& [path, probe] : probes) {
        int differing = 0;
        for (int y = probe.y; y < probe.y + probe.height; ++y)
            for (int x = probe.x; x < probe.x + probe.width; ++x)
                differing += target.Pixels()[y * 800 + x] != scene->bits[std::size_t(y) * 800 + std::size_t(x)];
        // More than half must differ, which leaves room for clear spots in a part: a probe of 10 ×
        // 5 needs at least 26 differing pixels.
        EXPECT_GT(differing, probe.width * probe.height / 2) << path;
    }
    const auto& list = desktop()->game().tasks_list();
    ASSERT_TRUE(list);
    // With no task shown, the comparison below could pass with 0 on both sides.
    EXPECT_GT(list->shown().size(), 0u);
    EXPECT_EQ(desktop()->interface().tasks_list_size(), int(list->shown().size()));
}

// A new name needs a level and a scene picture called after it, and the three probes must fit it,
// since the levels share them.
INSTANTIATE_TEST_SUITE_P(PlayModes, InterfaceDemoLevelsThreads,
                         testing::Values("by_title_1", "search_pairs_1", "search_differences_1", "by_image_1",
                                         "by_keys_1"));

} // namespace

} // namespace interface_demo_levels_test
