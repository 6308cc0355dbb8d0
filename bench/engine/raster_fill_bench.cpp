// Fill and set-up rates of every rasteriser routine, beside two anchors:
//
//   raster_fill/<routine>/<format>   an 800 × 600 destination covered by a
//                                    two-triangle quad from a 256 × 256
//                                    texture (none for the Gouraud fills)
//   raster_setup/<routine>           2000 small triangles (about 30 pixels
//                                    each) scattered over 800 × 600, one
//                                    call each (so is pixman_setup)
//   pixman_fill/<filter>/<format>    pixman_composite_triangles, OVER, a 1-bit
//                                    mask (hard edges), the texture scaled by
//                                    a transform with a nearest or bilinear
//                                    filter: the anchor of kinds 0, 8 and 9
//   sdl_fill/<routine>/<format>      SDL2's software renderer, RenderGeometry
//                                    on an ARGB8888 or RGB565 surface: the
//                                    anchor of the vertex-colour kinds and the
//                                    Gouraud fill
//
// Textures and destinations are made at run time from fixed seeds. Nothing
// compares bits with the anchors: fill rules, rounding and premultiplication
// differ. docs/performance.md holds the ratios of the last full run.
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "engine/raster/TriangleFill.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kTextureSize = 256;
constexpr int kSetupTriangles = 2000;

// A format's place in this table is the group number used throughout. The names below and pixman's
// formats follow the same order, and the pitch calculations rely on groups 0 and 1 having four
// bytes a pixel and groups 2 and 3 two.
const int kFormatCodes[4] = {0x8888, 0x888, 0x565, 0x555};
const char* const kFormatNames[4] = {"8888", "888", "565", "555"};

// Texels with random colours; opaque, or with alpha in a ramp and a share of
// transparent ones.
std::vector<uint32_t> MakeTexels(bool translucent)
{
    // The seeds are fixed, so ours, pixman and SDL get the same texels when they ask for the same
    // sort of texture.
    std::mt19937 random(translucent ? 91 : 90);
    std::vector<uint32_t> texels(size_t(kTextureSize) * kTextureSize);
    for (size_t i = 0; i < texels.size(); ++i) {
        uint32_t alpha = 255;
        // About one texel in eight is fully transparent. The others take their alpha from the
        // column: with a size of 256 the ramp is column × 255 / 255, so column 0 has alpha 0,
        // column 128 has 128 and column 255 is opaque.
        if (translucent)
            alpha = (random() % 8 == 0) ? 0 : uint32_t((i % kTextureSize) * 255 / (kTextureSize - 1));
        texels[i] = alpha << 24 | (uint32_t(random()) & 0xFFFFFF);
    }
    return texels;
}

// The alpha byte is random as well as the colours. Runs that pass the same seed start from the
// same ground.
std::vector<uint32_t> MakeDestination(uint32_t seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);  // room for 32-bit pixels; 16-bit use half
    for (uint32_t& p : pixels)
        p = uint32_t(random());
    return pixels;
}

// The routine a scene runs: a textured kind or the Gouraud fill.
struct Routine {
    // For textured kinds the number is a set of bits: 1 smooth sampling, 2 draw colour, 4 vertex
    // colours, 8 blending by the texels' alpha. Kind 13 is 8 + 4 + 1.
    int kind;           // 0 to 15, or -1 for the Gouraud fill
    // Read for the Gouraud fill alone; textured kinds take the draw colour from bit 2 of their
    // number.
    bool drawColour;    // Gouraud: scaled by the draw colour
    std::string Name() const
    {
        if (kind < 0)
            return drawColour ? "gouraud_tinted" : "gouraud";
        return "kind" + std::to_string(kind);
    }
};

struct Scene {
    // Must stay above the texture: members are initialised in the order they are declared, and the
    // texture is built on the services. They are also destroyed in reverse, so the texture goes
    // first.
    Vivra::BasicImageServices services;
    Vivra::MemoryImage texture{services};
    Vivra::Color color = Vivra::Color::White;
    bool smooth = false;
    bool vertexColors = false;
    // When false, the fills pass a null texture, although SetUpScene has filled one.
    bool textured = true;
};

// FillTriangleFan is never told the kind. This function turns the kind's bits into the inputs that
// go with it: the texels' alpha, the draw colour and the two flags. Kind 6, for example, gets
// opaque texels, the tint and vertex colours, without smoothing.
void SetUpScene(Scene& scene, const Routine& routine)
{
    Vivra::InitTriangleFillTable();
    const bool blends = routine.kind >= 8;
    const std::vector<uint32_t> texels = MakeTexels(blends);
    scene.texture.SetPixels(texels.data(), kTextureSize, kTextureSize, true);
    scene.textured = routine.kind >= 0;
    // The test for a negative kind matters: −1 has all its bits set, so testing bit 1 alone would
    // turn smoothing on for the Gouraud fill. The draw colour below is guarded in the same way.
    scene.smooth = routine.kind >= 0 && (routine.kind & 1);
    scene.vertexColors = routine.kind < 0 || (routine.kind & 4);
    const bool modulate = routine.kind < 0 ? routine.drawColour : (routine.kind & 2) != 0;
    // The tint has alpha 200, so a scene with the draw colour is translucent as well as coloured,
    // even over opaque texels.
    scene.color = modulate ? Vivra::Color(255, 200, 128, 200) : Vivra::Color::White;
}

// Top left, top right, bottom left, bottom right of the whole destination.
const Vivra::TriVertex kQuad[4] = {
    {0, 0, 0, 0, 0xFFFF8040},
    {kWidth, 0, 1, 0, 0xC040FF80},
    {0, kHeight, 0, 1, 0x808040FF},
    {kWidth, kHeight, 1, 1, 0xFFFFFFFF},
};

void OurFill(benchmark::State& state, Routine routine, int group)
{
    Scene scene;
    SetUpScene(scene, routine);
    std::vector<uint32_t> dest = MakeDestination(7);
    // Bytes from one row to the next: 3200 for the 32-bit formats, 1600 for the 16-bit ones.
    const uint32_t pitch = uint32_t(kWidth) * (group < 2 ? 4 : 2);
    for (auto _ : state) {
        Vivra::FillTriangleFan(kQuad, 4, scene.textured ? &scene.texture : nullptr, scene.color, 0,
                               Vivra::IntRect(0, 0, kWidth, kHeight), dest.data(), pitch, kFormatCodes[group],
                               scene.smooth, scene.vertexColors);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    // The counter holds the work of one iteration, 0.48 million pixels; the flag multiplies it by
    // the iterations and divides by the time. An iteration of 10 ms would show as 48.
    state.counters["Mpixel/s"] =
        benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The small triangles of the set-up scenes, each about 30 pixels.
std::vector<Vivra::TriVertex> SmallTriangles()
{
    std::mt19937 random(5);
    // The starting points stop 10 short of the right and bottom edges. The corners reach at most
    // 8.3 further right and 7.7 further down, so every triangle lies wholly inside the destination
    // and clipping cuts nothing off.
    std::uniform_real_distribution<float> x(0, kWidth - 10), y(0, kHeight - 10), t(0, 1);
    std::vector<Vivra::TriVertex> out;
    for (int i = 0; i < kSetupTriangles; ++i) {
        // Scaling by 0.9 leaves room for the 0.03 added below, so the texture coordinates stay
        // under 1.
        const float px = x(random), py = y(random), u = t(random) * 0.9f, v = t(random) * 0.9f;
        // Setting the top bit keeps the vertex alpha at 128 or more.
        const uint32_t c = uint32_t(random()) | 0x80000000u;
        out.push_back({px, py, u, v, c});
        // The two sides (8.3, 0.6) and (1.2, 7.7) span (8.3 × 7.7 − 0.6 × 1.2) / 2, about 31.6
        // pixels. A step of 0.03 in u is 7.7 texels of 256, close to one texel a pixel. The XOR
        // inverts green here and red in the next corner, so the colours always vary across the
        // triangle.
        out.push_back({px + 8.3f, py + 0.6f, u + 0.03f, v, c ^ 0x00FF00u});
        out.push_back({px + 1.2f, py + 7.7f, u, v + 0.03f, c ^ 0xFF0000u});
    }
    return out;
}

void OurSetup(benchmark::State& state, Routine routine)
{
    Scene scene;
    SetUpScene(scene, routine);
    std::vector<uint32_t> dest = MakeDestination(8);
    const std::vector<Vivra::TriVertex> triangles = SmallTriangles();
    for (auto _ : state) {
        // One call for each triangle, so that the work done per call weighs heavily against the
        // few pixels it fills. Triangle i begins at vertex 3i.
        for (int i = 0; i < kSetupTriangles; ++i)
            Vivra::FillTriangleFan(&triangles[size_t(i) * 3], 3, scene.textured ? &scene.texture : nullptr,
                                   scene.color, 0, Vivra::IntRect(0, 0, kWidth, kHeight), dest.data(),
                                   uint32_t(kWidth) * 4, 0x8888, scene.smooth, scene.vertexColors);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.counters["triangles/s"] =
        benchmark::Counter(kSetupTriangles, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- pixman ----------------------------------------------------------------

const pixman_format_code_t kPixmanFormats[4] = {PIXMAN_a8r8g8b8, PIXMAN_x8r8g8b8, PIXMAN_r5g6b5, PIXMAN_x1r5g5b5};

// pixman takes premultiplied ARGB.
std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& texels)
{
    std::vector<uint32_t> out(texels.size());
    for (size_t i = 0; i < texels.size(); ++i) {
        const uint32_t t = texels[i], a = t >> 24;
        // Each colour is scaled by alpha / 255 and rounded down. 0x80FF4000 has alpha 128, so red
        // 255 becomes 128, green 64 becomes 32, and the result is 0x80802000. Alpha 0 clears the
        // whole pixel.
        out[i] = a << 24 | (((t >> 16) & 0xFF) * a / 255) << 16 | (((t >> 8) & 0xFF) * a / 255) << 8 | (t & 0xFF) * a / 255;
    }
    return out;
}

// Pixman's coordinates are 16.16 fixed point, so whole pixel positions are exact.
pixman_point_fixed_t Point(double x, double y) { return {pixman_double_to_fixed(x), pixman_double_to_fixed(y)}; }

// One pixman call for all triangles, or (perTriangle) one call for each, as
// our rasteriser is called.
void PixmanComposite(benchmark::State& state, pixman_filter_t filter, bool translucent, int group,
                     const std::vector<pixman_triangle_t>& triangles, bool perTriangle = false)
{
    // Has to live as long as the source image: pixman works on the caller's memory and does not
    // copy it. The same goes for dest and the target.
    std::vector<uint32_t> texels = Premultiplied(MakeTexels(translucent));
    pixman_image_t* source =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kTextureSize, kTextureSize, texels.data(), kTextureSize * 4);
    pixman_transform_t transform;
    // The transform leads from destination to texture, so the factors are 256 / 800 = 0.32 and 256
    // / 600, about 0.43. Destination column 400 thus reads near texel 128. Turning the fractions
    // over would shrink the texture instead of stretching it.
    pixman_transform_init_scale(&transform, pixman_double_to_fixed(double(kTextureSize) / kWidth),
                                pixman_double_to_fixed(double(kTextureSize) / kHeight));
    pixman_image_set_transform(source, &transform);
    pixman_image_set_filter(source, filter, nullptr, 0);
    std::vector<uint32_t> dest = MakeDestination(7);
    const int pitch = kWidth * (group < 2 ? 4 : 2);
    pixman_image_t* target = pixman_image_create_bits(kPixmanFormats[group], kWidth, kHeight, dest.data(), pitch);
    for (auto _ : state) {
        // The separate calls make pixman pay its set-up for every triangle, which is what the
        // set-up scenes compare. The single call suits the fill, where two triangles cover
        // everything.
        if (perTriangle) {
            for (const pixman_triangle_t& t : triangles)
                pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a1, 0, 0, 0, 0, 1, &t);
        } else {
            pixman_composite_triangles(PIXMAN_OP_OVER, source, target, PIXMAN_a1, 0, 0, 0, 0,
                                       int(triangles.size()), triangles.data());
        }
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    // Both images are released while the vectors they point into still exist.
    pixman_image_unref(target);
    pixman_image_unref(source);
}

void PixmanFill(benchmark::State& state, pixman_filter_t filter, bool translucent, int group)
{
    // The destination is split along the diagonal from top right to bottom left, the same cut that
    // SdlFill's indices make.
    const std::vector<pixman_triangle_t> quad = {
        {Point(0, 0), Point(kWidth, 0), Point(0, kHeight)},
        {Point(kWidth, 0), Point(0, kHeight), Point(kWidth, kHeight)},
    };
    PixmanComposite(state, filter, translucent, group, quad);
    state.counters["Mpixel/s"] =
        benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

void PixmanSetup(benchmark::State& state, pixman_filter_t filter, bool translucent)
{
    std::vector<pixman_triangle_t> triangles;
    // The same triangles as OurSetup, but just their positions: pixman takes its texels from the
    // scaled source, so the u, v and colours go unused.
    const std::vector<Vivra::TriVertex> v = SmallTriangles();
    for (int i = 0; i < kSetupTriangles; ++i)
        triangles.push_back({Point(v[3 * i].x, v[3 * i].y), Point(v[3 * i + 1].x, v[3 * i + 1].y),
                             Point(v[3 * i + 2].x, v[3 * i + 2].y)});
    // Group 0 is the 8888 format, the one OurSetup draws to; the last argument asks for one call a
    // triangle.
    PixmanComposite(state, filter, translucent, 0, triangles, true);
    state.counters["triangles/s"] =
        benchmark::Counter(kSetupTriangles, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- SDL2's software renderer ----------------------------------------------

SDL_Vertex SdlVertex(const Vivra::TriVertex& v, float scaleX, float scaleY)
{
    // Unpacks ARGB into SDL's order of red, green, blue, alpha; each cast keeps the low byte.
    // 0xC040FF80 gives 0x40, 0xFF, 0x80 and alpha 0xC0.
    const SDL_Color c{uint8_t(v.color >> 16), uint8_t(v.color >> 8), uint8_t(v.color), uint8_t(v.color >> 24)};
    return {{v.x * scaleX, v.y * scaleY}, c, {v.u, v.v}};
}

void SdlFill(benchmark::State& state, Routine routine, int group)
{
    // The dummy driver needs no display, so the benchmark can run on a machine without one.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    // Any group but 0 draws to RGB565, so this may be registered for groups 0 and 2 only.
    const uint32_t format = group == 0 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB565;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, group == 0 ? 32 : 16, format);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    if (!renderer) {
        // The error text is read before the surface is freed, as a later SDL call could replace
        // it.
        state.SkipWithError(SDL_GetError());
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    // Applies to geometry drawn without a texture, the Gouraud fill. Textured geometry follows the
    // texture's own blend mode, set further down.
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_Texture* texture = nullptr;
    if (routine.kind >= 0) {
        const std::vector<uint32_t> texels = MakeTexels(routine.kind >= 8);
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kTextureSize,
                                    kTextureSize);
        SDL_UpdateTexture(texture, nullptr, texels.data(), kTextureSize * 4);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    }
    const SDL_Vertex quad[4] = {SdlVertex(kQuad[0], 1, 1), SdlVertex(kQuad[1], 1, 1), SdlVertex(kQuad[2], 1, 1),
                                SdlVertex(kQuad[3], 1, 1)};
    // Two triangles share the diagonal between corners 1 and 2; the order 1, 3, 2 gives the second
    // the same winding as the first.
    const int indices[6] = {0, 1, 2, 1, 3, 2};
    for (auto _ : state) {
        SDL_RenderGeometry(renderer, texture, quad, 4, indices, 6);
        // Carries out the queued geometry within the timed iteration.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    // The texture must go before its renderer: destroying the renderer frees its textures too, and
    // the pointer would then be stale.
    if (texture)
        SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    state.counters["Mpixel/s"] =
        benchmark::Counter(kWidth * kHeight / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// ---- Registration ------------------------------------------------------------

const bool g_registered = [] {
    // Twelve textured kinds and two Gouraud fills, each in four formats, make 56 fill benchmarks.
    std::vector<Routine> routines;
    for (int kind : {0, 2, 4, 6, 8, 9, 10, 11, 12, 13, 14, 15})
        routines.push_back({kind, false});
    routines.push_back({-1, false});
    routines.push_back({-1, true});
    // The library copies the routine and the group into each registered benchmark, so this local
    // list may disappear once registration is done.
    for (const Routine& r : routines)
        for (int group = 0; group < 4; ++group)
            benchmark::RegisterBenchmark(("raster_fill/" + r.Name() + "/" + kFormatNames[group]).c_str(), OurFill,
                                         r, group)
                ->Unit(benchmark::kMillisecond);
    for (const Routine& r : {Routine{0, false}, Routine{9, false}, Routine{-1, false}})
        benchmark::RegisterBenchmark(("raster_setup/" + r.Name()).c_str(), OurSetup, r)->Unit(benchmark::kMillisecond);

    // pixman: kind 0 (opaque, nearest), 8 (translucent, nearest), 9 (bilinear).
    struct PixmanScene {
        const char* name;
        pixman_filter_t filter;
        bool translucent;
    };
    // Needs no static storage, because the fields are handed over by value and nothing keeps a
    // reference to a scene.
    const PixmanScene pixmanScenes[] = {{"kind0_nearest", PIXMAN_FILTER_NEAREST, false},
                                        {"kind8_nearest", PIXMAN_FILTER_NEAREST, true},
                                        {"kind9_bilinear", PIXMAN_FILTER_BILINEAR, true}};
    for (const PixmanScene& s : pixmanScenes) {
        for (int group = 0; group < 4; ++group)
            benchmark::RegisterBenchmark((std::string("pixman_fill/") + s.name + "/" + kFormatNames[group]).c_str(),
                                         PixmanFill, s.filter, s.translucent, group)
                ->Unit(benchmark::kMillisecond);
        if (s.translucent || s.filter == PIXMAN_FILTER_NEAREST)
            benchmark::RegisterBenchmark((std::string("pixman_setup/") + s.name).c_str(), PixmanSetup, s.filter,
                                         s.translucent)
                ->Unit(benchmark::kMillisecond);
    }

    // SDL2: vertex colours over an opaque (kind 4) or translucent (kind 12)
    // texture, nearest; the Gouraud fill without a texture.
    for (const Routine& r : {Routine{4, false}, Routine{12, false}, Routine{-1, false}})
        for (int group : {0, 2})
            benchmark::RegisterBenchmark(("sdl_fill/" + r.Name() + "/" + kFormatNames[group]).c_str(), SdlFill, r,
                                         group)
                ->Unit(benchmark::kMillisecond);
    return true;
}();

} // namespace
