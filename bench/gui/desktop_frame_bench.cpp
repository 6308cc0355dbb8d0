// The desktop's own frame of the demo by_title level, as the game draws it:
// the level played on the game screen of the tests' application (its
// loading worker has built every object picture), then the desktop's whole
// drawing pass onto the draw surface of an 800 × 600 software display at 32
// bits (SDL's dummy video driver). "desktop_frame_warm" draws with every
// cache ready; "desktop_frame_rebuilt" drops every object renderer's caches
// before each frame, so that the frame builds them all again. Reported
// beside "picture_pipeline/frame_memcpy" (picture_pipeline_bench.cpp).
#include "bench/gui/software_surface.h"
#include "gui/game_screen_fixture.h"
#include "gui/scene/obj_renderer.h"

#include "engine/graphics/Graphics.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The by_title level played, outside a test run.
class PlayedLevel : public testing_support::GameScreenFixture {
public:
    PlayedLevel()
    {
        SetUp();
        play(nelvo::brannoc::core::LevelID(0, 0, 0));
    }
    ~PlayedLevel() override { TearDown(); }
    void TestBody() override {}
    using GameScreenFixture::desktop;
};

void DesktopFrame(benchmark::State& state, bool rebuilt)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The application's per-user folders lie in the build, never in the
    // user's own.
    const std::string home = BRANNOC_TEST_HOME;
    for (const char* part : {"data", "config", "run"})
        std::filesystem::create_directories(home + "/" + part);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home + "/run").c_str(), 1);
    // The surface first: the game's pictures are made with the game's
    // application as the image services, and go before the surface's.
    bench_support::SoftwareSurface surface(u"DesktopFrameBench");
    if (!surface.ready()) {
        state.SkipWithError("no software display");
        return;
    }
    PlayedLevel level;
    nelvo::brannoc::gui::GameDesktop* desktop = level.desktop();
    if (!desktop || !desktop->is_enabled()) {
        state.SkipWithError("the demo level did not load");
        return;
    }
    Vivra::Graphics g(surface.image());
    desktop->draw(&g);  // the first frame fits and draws every object
    std::size_t objects = 0;
    for (const auto& renderer : desktop->renderers())
        objects += dynamic_cast<nelvo::brannoc::gui::ObjRenderer*>(renderer.get()) != nullptr;

    for (auto _ : state) {
        if (rebuilt)
            for (const auto& renderer : desktop->renderers())
                if (auto* shown = dynamic_cast<nelvo::brannoc::gui::ObjRenderer*>(renderer.get()))
                    shown->drawer().clear();
        desktop->draw(&g);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(objects);
}

void DesktopFrameWarm(benchmark::State& state) { DesktopFrame(state, false); }
void DesktopFrameRebuilt(benchmark::State& state) { DesktopFrame(state, true); }

} // namespace

BENCHMARK(DesktopFrameWarm)->Name("picture_pipeline/desktop_frame_warm")->Unit(benchmark::kMicrosecond);
BENCHMARK(DesktopFrameRebuilt)->Name("picture_pipeline/desktop_frame_rebuilt")->Unit(benchmark::kMillisecond);
