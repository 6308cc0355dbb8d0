// The object picture pipeline: what rebuilding object pictures costs, as a
// ratio to copying one 800 × 600 frame of 32-bit pixels with memcpy, measured
// in the same run (tools/bench_ratios.py prints the ratios).
//
// Names: "picture_pipeline/frame_memcpy" (the peer), and beside it
// "picture_pipeline/warp_perspective_256" (a 256 × 256 picture warped onto a
// quad whose ends are 200 and 10 pixels high) and
// "picture_pipeline/adjust_256_all_factors" (one colour adjustment of that
// picture with every factor set, into a fresh copy as a rebuilt cache does).
#include "gui/scene/color_adjust.h"
#include "gui/scene/quad_warp.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using nelvo::brannoc::gui::ObjDrawingParams;
using nelvo::brannoc::gui::Point;

constexpr std::int32_t kFrameWidth = 800;
constexpr std::int32_t kFrameHeight = 600;
constexpr std::int32_t kPicture = 256;

// A picture with colour, translucency and detail: diagonal colour ramps,
// a checkerboard of 8-pixel squares and an alpha falling toward the corners.
std::shared_ptr<Vivra::MemoryImage> make_picture()
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(kPicture) * kPicture);
    for (std::int32_t y = 0; y < kPicture; ++y) {
        for (std::int32_t x = 0; x < kPicture; ++x) {
            const std::uint32_t check = ((x / 8 + y / 8) % 2) ? 60u : 0u;
            const std::uint32_t r = static_cast<std::uint32_t>(x) * 195u / 255u + check;
            const std::uint32_t g = static_cast<std::uint32_t>(y) * 195u / 255u + check;
            const std::uint32_t b = static_cast<std::uint32_t>(x + y) * 97u / 255u + check;
            const int dx = x - kPicture / 2, dy = y - kPicture / 2;
            const int d = (dx * dx + dy * dy) / 128;
            const std::uint32_t a = d >= 255 ? 0u : 255u - static_cast<std::uint32_t>(d);
            pixels[static_cast<std::size_t>(y) * kPicture + static_cast<std::size_t>(x)] =
                a << 24 | r << 16 | g << 8 | b;
        }
    }
    auto image = std::make_shared<Vivra::MemoryImage>();
    image->SetPixels(pixels.data(), kPicture, kPicture, false);
    return image;
}

void FrameMemcpy(benchmark::State& state)
{
    const std::size_t bytes = static_cast<std::size_t>(kFrameWidth) * kFrameHeight * 4;
    std::vector<std::uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}

void WarpPerspective(benchmark::State& state)
{
    auto picture = make_picture();
    ObjDrawingParams params;
    params.corner(0) = Point(0, -100);
    params.corner(1) = Point(256, -5);
    params.corner(2) = Point(256, 5);
    params.corner(3) = Point(0, 100);
    const nelvo::brannoc::gui::WarpSource source{params, *picture, kPicture, kPicture, Point(128, 128), "bench"};
    for (auto _ : state) {
        nelvo::brannoc::gui::WarpedImage warped = nelvo::brannoc::gui::warp_image(source);
        benchmark::DoNotOptimize(warped.image->Pixels());
    }
    state.SetItemsProcessed(state.iterations());
}

void AdjustAllFactors(benchmark::State& state)
{
    auto picture = make_picture();
    ObjDrawingParams params;
    params.brightness = 0.1f;
    params.contrast = 0.3f;
    params.saturation = -0.2f;
    params.hue = 0.4f;
    params.alpha = -0.25f;
    params.mirror_x = true;
    params.mirror_y = true;
    for (auto _ : state) {
        std::shared_ptr<Vivra::MemoryImage> out;
        nelvo::brannoc::gui::adjust_image_colors(out, nelvo::brannoc::gui::PixelRegion{}, *picture, params);
        benchmark::DoNotOptimize(out->Pixels());
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(FrameMemcpy)->Name("picture_pipeline/frame_memcpy");
BENCHMARK(WarpPerspective)->Name("picture_pipeline/warp_perspective_256")->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustAllFactors)->Name("picture_pipeline/adjust_256_all_factors")->Unit(benchmark::kMillisecond);
