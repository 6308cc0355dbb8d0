// The frame of a whole level in the software display, in the worst case that
// every object picture is rebuilt: each object the demo by_title level places
// (started through the game model with a fixed seed) is colour-adjusted and
// warped for its placement's drawing parameters, then drawn at its place onto
// the draw surface of an 800 × 600 display at 32 bits without acceleration
// (SDL's dummy video driver). Reported beside "picture_pipeline/frame_memcpy"
// (picture_pipeline_bench.cpp) as "picture_pipeline/level_frame".
#include "bench/gui/software_surface.h"
#include "Core/image_file_loader.h"
#include "Core/objs_data_reader.h"
#include "Core/settings.h"
#include "engine/graphics/Graphics.h"
#include "engine/imagelib/ImageLib.h"
#include "gui/scene/color_adjust.h"
#include "gui/scene/quad_warp.h"
#include "logic/Game.h"
#include "logic/material_obj.h"
#include "logic/objs_data_manager.h"
#include "logic/settings.h"
#include "nelvo/crt_random.h"
#include "support/config_guard.h"
#include "support/test_game_creator.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using nelvo::brannoc::logic::Point;

// Pictures decoded from the content's files, never kept.
class FileImageLoader : public nelvo::brannoc::core::ImageFileLoader {
public:
    std::shared_ptr<Vivra::Image> image_file(const std::string& name, bool) override
    {
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::DecodeImageFile(name, true));
        if (!decoded)
            return nullptr;
        auto image = std::make_shared<Vivra::MemoryImage>();
        image->SetPixels(decoded->bits.get(), decoded->width, decoded->height, true);
        return image;
    }
};

// One object of the level as the frame draws it.
struct Placed {
    std::string name;
    std::shared_ptr<Vivra::MemoryImage> picture;
    nelvo::brannoc::logic::ObjDrawingParams params;
    Point junction;
    Point position;  // the place's level point
};

// The objects of the started level: its windows and planes place them.
std::vector<Placed> level_objects(const std::string& run)
{
    testing_support::ConfigGuard config;
    config.set("data/@objects_folder", run + "/data/Logic/Objects", nelvo::brannoc::core::objects_folder);
    config.set("data/@objects_images_folder", run + "/data/Gui/Objects", nelvo::brannoc::core::objects_images_folder);
    nelvo::brannoc::logic::screen_lx.load();
    nelvo::brannoc::logic::screen_ly.load();

    testing_support::TestGameCreator creator;
    creator.reader().set_image_loader(std::make_shared<FileImageLoader>());
    creator.reader().read_all(false);
    creator.level = run + "/data/logic/levels/by_title_1";
    nelvo::brannoc::logic::Game game;
    nelvo::srand(1);
    game.init(creator, nullptr);
    nelvo::brannoc::logic::ObjsDataManager manager(game.objs_data());

    std::vector<Placed> placed;
    for (const auto& obj : game.objects()) {
        auto material = std::dynamic_pointer_cast<nelvo::brannoc::logic::MaterialObj>(obj);
        if (!material || !material->placement().visible)
            continue;
        const nelvo::brannoc::logic::AnimationKey& key = material->placement();
        const std::string name = material->current_presentation();
        auto data = manager.presentation_data(name);
        auto picture = std::dynamic_pointer_cast<Vivra::MemoryImage>(creator.reader().load_obj_image(name, true));
        const nelvo::brannoc::logic::Plane* plane = game.planes().plane(static_cast<unsigned>(key.plane_index));
        if (!data || !picture || !plane || key.window_index >= game.windows().size())
            continue;
        const auto& window = game.windows().window(key.window_index);
        placed.push_back(Placed{name, picture, key.object_quad, data->junction_point,
                                Point(window.x, window.y) + plane->position() + key.position});
    }
    return placed;
}

void LevelFrame(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::vector<Placed> placed;
    try {
        placed = level_objects(BRANNOC_DEMO_CONTENT);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    if (placed.empty()) {
        state.SkipWithError("the demo level places no object");
        return;
    }

    bench_support::SoftwareSurface surface(u"PicturePipelineBench");
    if (!surface.ready()) {
        state.SkipWithError("no software display");
        return;
    }
    Vivra::Graphics g(surface.image());

    for (auto _ : state) {
        for (const Placed& p : placed) {
            std::shared_ptr<Vivra::MemoryImage> built;
            nelvo::brannoc::gui::adjust_image_colors(built, nelvo::brannoc::gui::PixelRegion{}, *p.picture,
                                                     p.params);
            const nelvo::brannoc::gui::WarpSource source{p.params,
                                                         *built,
                                                         static_cast<float>(built->Width()),
                                                         static_cast<float>(built->Height()),
                                                         p.junction,
                                                         p.name};
            const nelvo::brannoc::gui::WarpedImage warped = nelvo::brannoc::gui::warp_image(source);
            if (warped.image)
                g.DrawImage(warped.image.get(), static_cast<int>(p.position.x - warped.offset.x),
                            static_cast<int>(p.position.y - warped.offset.y));
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["objects"] = static_cast<double>(placed.size());
}

} // namespace

BENCHMARK(LevelFrame)->Name("picture_pipeline/level_frame")->Unit(benchmark::kMillisecond);
