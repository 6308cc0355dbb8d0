// Fill rate of the plain textured routines: a rotated 256 × 256 quad drawn
// through the rasteriser's entry into a 512 × 512 destination, per format.
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void FillQuad(benchmark::State& state, int formatCode, uint32_t bytesPerPixel)
{
    Vivra::InitTriangleFillTable();
    Vivra::BasicImageServices services;
    Vivra::MemoryImage texture(services);
    std::vector<uint32_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
    texture.SetPixels(texels.data(), 256, 256, true);

    const int size = 512;
    std::vector<uint32_t> dest(size_t(size) * size);
    const float c = std::cos(0.3f) * 181.0f;
    const float s = std::sin(0.3f) * 181.0f;
    const float mid = 256.0f;
    // Top left, top right, bottom left, bottom right of a square turned 0.3 rad.
    const Vivra::TriVertex quad[4] = {
        {mid - c + s, mid - s - c, 0, 0, 0xFFFFFFFF},
        {mid + c + s, mid + s - c, 1, 0, 0xFFFFFFFF},
        {mid - c - s, mid - s + c, 0, 1, 0xFFFFFFFF},
        {mid + c - s, mid + s + c, 1, 1, 0xFFFFFFFF},
    };
    for (auto _ : state) {
        Vivra::FillTriangleFan(quad, 4, &texture, Vivra::Color::White, 0, Vivra::IntRect(0, 0, size, size),
                               dest.data(), uint32_t(size) * bytesPerPixel, formatCode, false, false);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    // About 362 × 362 pixels a draw.
    state.counters["pixels/s"] = benchmark::Counter(362.0 * 362.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RasterPlain8888(benchmark::State& state) { FillQuad(state, 0x8888, 4); }
void BM_RasterPlain565(benchmark::State& state) { FillQuad(state, 0x565, 2); }

BENCHMARK(BM_RasterPlain8888);
BENCHMARK(BM_RasterPlain565);

} // namespace
