// Fill rate of the nearest-texel routines: a rotated 256 × 256 quad drawn
// through the rasteriser's entry into a 512 × 512 destination, per format,
// plain, tinted by a translucent draw colour (kind 2), with vertex colours
// and the draw colour (kind 6), and blended by the texels' own alpha
// (kind 8, and kind 14 with every option).
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

void FillQuad(benchmark::State& state, int formatCode, uint32_t bytesPerPixel,
              Vivra::Color color = Vivra::Color::White, bool vertexColors = false, bool translucent = false)
{
    Vivra::InitTriangleFillTable();
    Vivra::BasicImageServices services;
    Vivra::MemoryImage texture(services);
    std::vector<uint32_t> texels(256 * 256);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = (translucent ? uint32_t(i * 40503u) << 24 : 0xFF000000u) | uint32_t(i * 2654435761u >> 8);
    texture.SetPixels(texels.data(), 256, 256, true);

    const int size = 512;
    std::vector<uint32_t> dest(size_t(size) * size, 0x80604020u);
    const float c = std::cos(0.3f) * 181.0f;
    const float s = std::sin(0.3f) * 181.0f;
    const float mid = 256.0f;
    // Top left, top right, bottom left, bottom right of a square turned 0.3 rad.
    const Vivra::TriVertex quad[4] = {
        {mid - c + s, mid - s - c, 0, 0, 0xFFFF8040},
        {mid + c + s, mid + s - c, 1, 0, 0xC040FF80},
        {mid - c - s, mid - s + c, 0, 1, 0x808040FF},
        {mid + c - s, mid + s + c, 1, 1, 0xFFFFFFFF},
    };
    for (auto _ : state) {
        Vivra::FillTriangleFan(quad, 4, &texture, color, 0, Vivra::IntRect(0, 0, size, size), dest.data(),
                               uint32_t(size) * bytesPerPixel, formatCode, false, vertexColors);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    // About 362 × 362 pixels a draw.
    state.counters["pixels/s"] = benchmark::Counter(362.0 * 362.0, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RasterPlain8888(benchmark::State& state) { FillQuad(state, 0x8888, 4); }
void BM_RasterPlain565(benchmark::State& state) { FillQuad(state, 0x565, 2); }

const Vivra::Color kHalfTint(255, 200, 128, 128);

void BM_RasterTint8888(benchmark::State& state) { FillQuad(state, 0x8888, 4, kHalfTint); }
void BM_RasterTint888(benchmark::State& state) { FillQuad(state, 0x888, 4, kHalfTint); }
void BM_RasterTint565(benchmark::State& state) { FillQuad(state, 0x565, 2, kHalfTint); }
void BM_RasterTintVertex8888(benchmark::State& state) { FillQuad(state, 0x8888, 4, kHalfTint, true); }
void BM_RasterBlend8888(benchmark::State& state) { FillQuad(state, 0x8888, 4, Vivra::Color::White, false, true); }
void BM_RasterBlend888(benchmark::State& state) { FillQuad(state, 0x888, 4, Vivra::Color::White, false, true); }
void BM_RasterBlend555(benchmark::State& state) { FillQuad(state, 0x555, 2, Vivra::Color::White, false, true); }
void BM_RasterBlendTintVertex8888(benchmark::State& state) { FillQuad(state, 0x8888, 4, kHalfTint, true, true); }

BENCHMARK(BM_RasterPlain8888);
BENCHMARK(BM_RasterPlain565);
BENCHMARK(BM_RasterTint8888);
BENCHMARK(BM_RasterTint888);
BENCHMARK(BM_RasterTint565);
BENCHMARK(BM_RasterTintVertex8888);
BENCHMARK(BM_RasterBlend8888);
BENCHMARK(BM_RasterBlend888);
BENCHMARK(BM_RasterBlend555);
BENCHMARK(BM_RasterBlendTintVertex8888);

} // namespace
