// The surface image's software drawing: the screen image of an 800 × 600
// software display at 32 bits (0x00RRGGBB), as the game draws a frame,
// each scene beside pixman doing the same work on an x8r8g8b8 picture
// (premultiplied sources, as the surface's native entries are) and, for the
// opaque copy and fill, memcpy and memset of the same rows. Sources are
// memory images, read through their native entries.
//
// Names: "surf/<scene>/ours" beside "surf/<scene>/pixman", ".../memcpy" or
// ".../memset"; "surf/first_blit/<picture>_fresh" beside "..._steady".
#include "bench/engine/draw_scenes.h"
#include "bench/gui/software_surface.h"
#include "engine/images/DDImage.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace draw_scenes;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::MemoryImage;

const IntRect kAll(0, 0, kW, kH);

// The screen image with an opaque picture drawn on it, or an error when the
// display cannot be had.
struct Screen {
    bench_support::SoftwareSurface surface{u"SurfaceBlitBench"};
    // Null after construction means the benchmark has been skipped, so each user of Screen tests
    // it before going on. The pointer is obtained from surface and is not freed here.
    Vivra::Image* image = nullptr;

    explicit Screen(benchmark::State& state)
    {
        image = surface.ready() ? surface.image() : nullptr;
        // The size must match because the source pictures and kAll are kW by kH, and the pixman
        // peers composite that same area.
        if (!image || image->Width() != kW || image->Height() != kH) {
            state.SkipWithError("no 800 x 600 software display");
            image = nullptr;
            return;
        }
        // These are the same Opaque(20) pixels that the pixman destinations start from, so both
        // sides blend onto equal ground. The picture itself is released when the constructor ends.
        auto ground = Picture(Opaque(20));
        image->Blit(ground.get(), 0, 0, kAll, Color::White, 0);
    }
    std::unique_ptr<MemoryImage> Picture(const std::vector<uint32_t>& px)
    {
        // px must hold kW * kH pixels, since SetPixels is given just a pointer and the size. The
        // picture is made with this surface's app, so callers keep it in a local declared after
        // their Screen, and it is destroyed before the surface.
        auto picture = std::make_unique<MemoryImage>(surface.app());
        picture->SetPixels(px.data(), kW, kH, true);
        return picture;
    }
};

// One row drives both sides: color and mode go to Blit, op and mask to pixman. The two halves must
// describe the same drawing or the comparison means nothing. In the table below, mode 0 goes with
// SRC or OVER and mode 1 with ADD.
struct Scene {
    const char* name;
    std::vector<uint32_t> (*source)(uint32_t);
    Color color;
    int32_t mode;
    pixman_op_t op;
    int mask;  // 0 none, 1 solid alpha, 2 solid component alpha
};

void OursBlit(benchmark::State& state, const Scene& scene)
{
    Screen screen(state);
    if (!screen.image)
        return;
    auto source = screen.Picture(scene.source(5));
    for (auto _ : state) {
        screen.image->Blit(source.get(), 0, 0, kAll, scene.color, scene.mode);
        // Makes the compiler assume that memory is read here, so the drawing cannot be dropped as
        // unused.
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

void PixmanBlit(benchmark::State& state, const Scene& scene)
{
    // pixman's operators expect colour already multiplied by alpha, so the picture OursBlit also
    // draws (seed 5) is converted before the timing starts.
    PixmanImage src(Premultiplied(scene.source(5)));
    PixmanImage dst(Opaque(20), PIXMAN_x8r8g8b8);
    const Color& c = scene.color;
    pixman_image_t* mask = nullptr;
    if (scene.mask == 1) {
        // A single alpha carries both opacity and brightness. That works only while r, g and b are
        // equal, because just r is read. For the grey scene, 200 * 160 / 255 gives 125.
        mask = Solid(0, 0, 0, uint32_t(c.a) * uint32_t(c.r) / 255u);
    } else if (scene.mask == 2) {
        // Multiplies a channel by the colour's alpha, rounding down: (255, 128, 64) with alpha 200
        // becomes 200, 100 and 50.
        const auto m = [&](int32_t v) { return uint32_t(v) * uint32_t(c.a) / 255u; };
        mask = Solid(m(c.r), m(c.g), m(c.b), uint32_t(c.a));
        // Without component alpha pixman would apply the mask's alpha alone to every channel, and
        // the tint would be lost.
        pixman_image_set_component_alpha(mask, 1);
    }
    for (auto _ : state) {
        pixman_image_composite32(scene.op, src.image, mask, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    if (mask)
        pixman_image_unref(mask);
    Finish(state, kPixels);
}

// A fresh picture's first blit (its native entries made on the way)
// beside the steady blit of one drawn before.
void FirstBlit(benchmark::State& state, std::vector<uint32_t> (*picture)(uint32_t), bool fresh)
{
    Screen screen(state);
    if (!screen.image)
        return;
    const std::vector<uint32_t> px = picture(9);
    auto source = screen.Picture(px);
    // Gives the steady case a source that has been drawn once before timing. In the fresh case
    // this picture is replaced before the first timed blit.
    screen.image->Blit(source.get(), 0, 0, kAll, Color::White, 0);
    for (auto _ : state) {
        if (fresh) {
            // Building the new picture and destroying the one it replaces both happen with the
            // clock stopped, which leaves just the blit in the measured time.
            state.PauseTiming();
            source = screen.Picture(px);
            state.ResumeTiming();
        }
        screen.image->Blit(source.get(), 0, 0, kAll, Color::White, 0);
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

void OursFill(benchmark::State& state, Color color, int32_t mode)
{
    Screen screen(state);
    if (!screen.image)
        return;
    for (auto _ : state) {
        screen.image->FillRect(kAll, color, mode);
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

void PixmanFill(benchmark::State& state, Color color, pixman_op_t op)
{
    PixmanImage dst(Opaque(20), PIXMAN_x8r8g8b8);
    const uint32_t a = uint32_t(color.a);
    // The solid source has to be premultiplied too: (10, 20, 30) with alpha 100 becomes 3, 7 and
    // 11, rounded down.
    pixman_image_t* solid =
        Solid(uint32_t(color.r) * a / 255u, uint32_t(color.g) * a / 255u, uint32_t(color.b) * a / 255u, a);
    for (auto _ : state) {
        pixman_image_composite32(op, solid, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    Finish(state, kPixels);
}

// memcpy and memset of the same rows: the anchors of the opaque copy and
// fill.
void Rows(benchmark::State& state, bool copy)
{
    const std::vector<uint32_t> src = Opaque(1);
    std::vector<uint32_t> dst = Opaque(2);
    for (auto _ : state) {
        for (int32_t y = 0; y < kH; ++y) {
            uint32_t* row = dst.data() + size_t(y) * kW;
            // memset repeats one byte, so each pixel becomes 0x5A5A5A5A and not the fill scene's
            // colour. It measures the cost of writing the rows, not the picture.
            if (copy)
                std::memcpy(row, src.data() + size_t(y) * kW, kW * sizeof(uint32_t));
            else
                std::memset(row, 0x5A, kW * sizeof(uint32_t));
        }
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// The benchmarks are registered as a side effect of initialising this constant. Its value is not
// read, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    // Static because the registered lambdas hold references to these rows and run after this
    // initialiser has returned.
    static const Scene scenes[] = {
        {"opaque_copy", Opaque, Color::White, 0, PIXMAN_OP_SRC, 0},
        {"sprites", Sprites, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"ramp", Ramp, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"grey", Sprites, Color(160, 160, 160, 200), 0, PIXMAN_OP_OVER, 1},
        {"coloured", Sprites, Color(255, 128, 64, 200), 0, PIXMAN_OP_OVER, 2},
        {"additive", Sprites, Color::White, 1, PIXMAN_OP_ADD, 0},
        {"additive_tinted", Sprites, Color(255, 128, 64, 200), 1, PIXMAN_OP_ADD, 2},
    };
    for (const Scene& s : scenes) {
        const std::string base = std::string("surf/") + s.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [&s](benchmark::State& st) { OursBlit(st, s); });
        benchmark::RegisterBenchmark((base + "/pixman").c_str(), [&s](benchmark::State& st) { PixmanBlit(st, s); });
    }
    benchmark::RegisterBenchmark("surf/opaque_copy/memcpy", [](benchmark::State& st) { Rows(st, true); });
    benchmark::RegisterBenchmark("surf/first_blit/background_fresh",
                                 [](benchmark::State& st) { FirstBlit(st, Opaque, true); });
    benchmark::RegisterBenchmark("surf/first_blit/background_steady",
                                 [](benchmark::State& st) { FirstBlit(st, Opaque, false); });
    benchmark::RegisterBenchmark("surf/first_blit/sprites_fresh",
                                 [](benchmark::State& st) { FirstBlit(st, Sprites, true); });
    benchmark::RegisterBenchmark("surf/first_blit/sprites_steady",
                                 [](benchmark::State& st) { FirstBlit(st, Sprites, false); });

    struct FillScene {
        const char* name;
        Color color;
        int32_t mode;
        pixman_op_t op;
    };
    // Must be static for the same reason as the scenes: each lambda refers to its row when the
    // benchmark runs.
    static const FillScene fills[] = {
        {"fill_opaque", Color(10, 20, 30), 0, PIXMAN_OP_SRC},
        {"fill_translucent", Color(10, 20, 30, 100), 0, PIXMAN_OP_OVER},
        {"fill_additive", Color(10, 20, 30, 100), 1, PIXMAN_OP_ADD},
    };
    for (const FillScene& f : fills) {
        const std::string base = std::string("surf/") + f.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(),
                                     [&f](benchmark::State& st) { OursFill(st, f.color, f.mode); });
        benchmark::RegisterBenchmark((base + "/pixman").c_str(),
                                     [&f](benchmark::State& st) { PixmanFill(st, f.color, f.op); });
    }
    benchmark::RegisterBenchmark("surf/fill_opaque/memset", [](benchmark::State& st) { Rows(st, false); });
    return true;
}();

} // namespace
