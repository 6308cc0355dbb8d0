// The memory image's software drawing on an 800 × 600 destination, each scene
// beside an anchor that does the same work: pixman (premultiplied, so the
// bytes differ) and, for the opaque copy, memcpy of the same rows. Sources
// are generated from fixed seeds at run time. Throughput is in pixels
// (items); tools/bench_ratios.py turns a JSON run into ours ÷ anchor ratios.
//
// Names: "mem/<scene>/ours" beside "mem/<scene>/pixman", ".../memcpy",
// ".../memset" or, for plain and additive lines, ".../sdl" (SDL2's software
// line drawer); "mem/first_blit/<picture>_fresh" beside "..._steady". The
// blends onto transparency also run as "mem/<scene>_avx2/..." and
// "mem/<scene>_sse2/...": ours held to the eight-pixel rows or the SSE2 ones
// (the label names the form that ran), pixman as in the plain scene.
#include "engine/images/BlendRows.h"
#include "engine/images/ImageServices.h"
#include "engine/images/MemoryImage.h"
#include "bench/engine/draw_scenes.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <algorithm>
#include <cmath>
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

// The caller's vector must hold at least kW × kH pixels, since SetPixels gets a bare pointer and
// the dimensions. The image is built on services by reference, so each benchmark declares its
// services before its images; locals are destroyed in reverse order, and the images go first.
std::unique_ptr<MemoryImage> Image(Vivra::ImageServices& services, const std::vector<uint32_t>& px)
{
    auto image = std::make_unique<MemoryImage>(services);
    image->SetPixels(px.data(), kW, kH, true);
    return image;
}

// --- blits ---------------------------------------------------------------

struct BlitScene {
    const char* name;
    // A function rather than ready pixels, so that a picture is made only inside the benchmark
    // that needs it. Ours and pixman call the same function and so start from equal pixels.
    std::function<std::vector<uint32_t>()> source;
    std::function<std::vector<uint32_t>()> dest;
    // Makes OursBlit set the transparency hints, and also selects the scenes that are registered
    // again for the narrower widths.
    bool destHasTransparency;
    Color color;
    // The mode for Blit and the pixman operator below are paired by hand: 0 goes with SRC or OVER,
    // 1 with ADD. Change both together, or the two sides draw different things.
    int32_t mode;
    pixman_op_t op;
    // Has to fit the colour: 0 leaves the colour out altogether, and 1 reads just its red and
    // alpha, so it suits greys alone.
    int mask;  // 0 none, 1 solid alpha, 2 solid component alpha
};

// Sse2 leaves the switch to share the last return, so the function ends in a return whatever value
// comes in.
const char* WidthName(Vivra::blend::Width width)
{
    switch (width) {
    case Vivra::blend::Width::Avx512:
        return "avx512";
    case Vivra::blend::Width::Avx2:
        return "avx2";
    case Vivra::blend::Width::Sse2:
        break;
    }
    return "sse2";
}

// The destination is not restored between iterations: from the second pass on, the source is laid
// over the result of the pass before. PixmanBlit does likewise, so both sides work on a ground
// that has already been drawn on.
void OursBlit(benchmark::State& state, const BlitScene& scene, Vivra::blend::Width widest = Vivra::blend::Width::Avx512)
{
    // Held until the function returns, so the limit covers the label, the set-up and the timed
    // loop. The default is the widest form WidthName knows.
    const Vivra::blend::ScopedWidthLimit limit(widest);
    // Has to come after the limit: asked earlier, FastestWidth would not take it into account and
    // a narrowed run could carry the wrong label.
    state.SetLabel(WidthName(Vivra::blend::FastestWidth()));
    Vivra::BasicImageServices services;
    auto src = Image(services, scene.source());
    auto dst = Image(services, scene.dest());
    // Done before the loop, so that the first timed blit already sees the destination marked as
    // having transparency.
    if (scene.destHasTransparency)
        dst->SetTransparencyHints(true, true);
    const IntRect all(0, 0, kW, kH);
    for (auto _ : state) {
        dst->Blit(src.get(), 0, 0, all, scene.color, scene.mode);
        // Lets the pixel pointer escape, and the clobber below makes the compiler assume that
        // memory is read. Without the pair it could treat the stores as dead and drop them.
        benchmark::DoNotOptimize(dst->pixels.get());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// The draw colour has no parameter of its own in a pixman composite, so it travels as a mask, by
// which pixman multiplies the source before applying the operator. The conversion to premultiplied
// pixels and the mask are done ahead of the loop and are not timed.
void PixmanBlit(benchmark::State& state, const BlitScene& scene)
{
    PixmanImage src(Premultiplied(scene.source()));
    PixmanImage dst(Premultiplied(scene.dest()));
    const Color& c = scene.color;
    pixman_image_t* mask = nullptr;
    if (scene.mask == 1) {
        // Folds grey and alpha into one factor for all four channels. Colour (160, 160, 160, 200)
        // gives 200 × 160 / 255 = 125 after truncation. Just the red is read, so red, green and
        // blue must be equal.
        mask = Solid(0, 0, 0, uint32_t(c.a) * uint32_t(c.r) / 255u);
    } else if (scene.mask == 2) {
        // Premultiplies one colour channel by the draw alpha. Colour (255, 128, 64, 200) becomes
        // 200, 100 and 50, and the mask's alpha stays 200.
        const auto m = [&](int32_t v) { return uint32_t(v) * uint32_t(c.a) / 255u; };
        mask = Solid(m(c.r), m(c.g), m(c.b), uint32_t(c.a));
        // Makes pixman multiply each source channel by the mask channel of the same name. Without
        // it the mask's alpha alone would count, and the tint would be lost.
        pixman_image_set_component_alpha(mask, 1);
    }
    for (auto _ : state) {
        pixman_image_composite32(scene.op, src.image, mask, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    // Pixman images are reference counted; this gives back the reference held here. Scenes with
    // mask 0 have none to release.
    if (mask)
        pixman_image_unref(mask);
    Finish(state, kPixels);
}

void MemcpyRows(benchmark::State& state)
{
    const std::vector<uint32_t> src = Opaque(1);
    std::vector<uint32_t> dst = Opaque(2);
    for (auto _ : state) {
        // One memcpy a row, 3200 bytes at a width of 800, instead of a single copy of the whole
        // picture, so the anchor keeps the row-wise pattern of a blit.
        for (int32_t y = 0; y < kH; ++y)
            std::memcpy(dst.data() + size_t(y) * kW, src.data() + size_t(y) * kW, kW * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// A freshly made picture's first blit beside the steady blit of one that
// has been drawn before: the first builds nothing the next ones reuse.
void FirstBlit(benchmark::State& state, std::vector<uint32_t> (*picture)(uint32_t), bool fresh)
{
    Vivra::BasicImageServices services;
    // Kept for the whole run, because the fresh case builds its source again from these same
    // pixels in every iteration.
    const std::vector<uint32_t> px = picture(9);
    auto dst = Image(services, Opaque(10));
    auto src = Image(services, px);
    const IntRect all(0, 0, kW, kH);
    // An untimed blit before the loop. In the steady case it makes sure that src has been drawn
    // once; in both cases it takes the destination's own first blit out of the measurement.
    dst->Blit(src.get(), 0, 0, all, Color::White, 0);
    for (auto _ : state) {
        if (fresh) {
            // The clock stops while the source is replaced, so neither making the new image nor
            // destroying the old one, which the assignment does, is counted. The timed part is the
            // blit alone, as in the steady case.
            state.PauseTiming();
            src = Image(services, px);
            state.ResumeTiming();
        }
        dst->Blit(src.get(), 0, 0, all, Color::White, 0);
        benchmark::DoNotOptimize(dst->pixels.get());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// The sprites at a fractional position (as scene objects are drawn): ours
// samples each pixel bilinearly and lays it on in normal mode; pixman does
// the same with a bilinear filter, a translation and OVER.
constexpr float kSubpixelX = 0.37f, kSubpixelY = 0.61f;

void OursSubpixelBlit(benchmark::State& state)
{
    Vivra::BasicImageServices services;
    auto src = Image(services, Sprites(11));
    auto dst = Image(services, Opaque(12));
    const IntRect all(0, 0, kW, kH);
    for (auto _ : state) {
        // Both rectangles are the whole picture, so the fractional position is the one thing that
        // sets this apart from a plain blit. PixmanSubpixelBlit must use the same seeds, 11 and
        // 12, and the same shift.
        dst->BlitAt(src.get(), kSubpixelX, kSubpixelY, all, all, Color::White, 0);
        benchmark::DoNotOptimize(dst->pixels.get());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

void PixmanSubpixelBlit(benchmark::State& state)
{
    PixmanImage src(Premultiplied(Sprites(11)));
    // Goes in without conversion: where alpha is 255, premultiplying changes nothing.
    PixmanImage dst(Opaque(12));
    pixman_transform_t shift;
    // A pixman transform maps destination positions back to source positions, so moving the
    // picture right by 0.37 takes a translation of −0.37. In 16.16 fixed point that is −24248 /
    // 65536. A positive value would shift it the other way.
    pixman_transform_init_translate(&shift, pixman_double_to_fixed(-double(kSubpixelX)),
                                    pixman_double_to_fixed(-double(kSubpixelY)));
    pixman_image_set_transform(src.image, &shift);
    // The bilinear filter takes no parameters, hence the null pointer and the count of 0.
    pixman_image_set_filter(src.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src.image, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// --- fills ---------------------------------------------------------------

void OursFill(benchmark::State& state, Color color)
{
    Vivra::BasicImageServices services;
    auto dst = Image(services, Opaque(3));
    for (auto _ : state) {
        // Each pass fills over the one before. An opaque colour leaves the same picture every
        // time, whereas a translucent one brings the ground closer to the fill colour with each
        // pass.
        dst->FillRect(IntRect(0, 0, kW, kH), color, 0);
        benchmark::DoNotOptimize(dst->pixels.get());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// memset of the same bytes, row by row: the anchor of the opaque fill (one
// byte value, so not the same pixels, but the same stores).
void MemsetRows(benchmark::State& state)
{
    std::vector<uint32_t> dst = Opaque(3);
    for (auto _ : state) {
        for (int32_t y = 0; y < kH; ++y)
            std::memset(dst.data() + size_t(y) * kW, 0x5A, kW * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    Finish(state, kPixels);
}

// The operator is the caller's choice and must suit the colour: SRC replaces the ground for the
// opaque fill, OVER blends for the translucent one.
void PixmanFill(benchmark::State& state, Color color, pixman_op_t op)
{
    PixmanImage dst(Opaque(3));
    const uint32_t a = uint32_t(color.a);
    // Premultiplied by hand, as pixman expects. Colour (10, 20, 30, 100) becomes 3, 7, 11 with
    // alpha 100, each division rounding down.
    pixman_image_t* solid = Solid(uint32_t(color.r) * a / 255u, uint32_t(color.g) * a / 255u,
                                  uint32_t(color.b) * a / 255u, a);
    for (auto _ : state) {
        pixman_image_composite32(op, solid, nullptr, dst.image, 0, 0, 0, 0, 0, 0, kW, kH);
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    Finish(state, kPixels);
}

// --- lines ---------------------------------------------------------------

struct Line {
    // End points in pixels, kept as doubles because the lines start and end between whole
    // positions.
    double x1, y1, x2, y2;
};

// count lines of the given length, x- or y-major, spread over the image.
std::vector<Line> Lines(int count, double length, bool xMajor)
{
    std::vector<Line> lines;
    // The seed is fixed, so calls with the same arguments give the same lines. That is how ours
    // and its anchor come to draw the same set though each builds its own.
    Random r(42);
    for (int i = 0; i < count; ++i) {
        // The length is measured along the major axis, not along the slope: a length of 16 spans
        // 16 by 5.92 before the end points are trimmed below.
        const double along = length, across = length * 0.37;
        const double maxX = (xMajor ? along : across), maxY = (xMajor ? across : along);
        // The random factor runs from 0 to 0.999, which keeps both ends inside the picture. With
        // 700 on a width of 800, x lies between 1 and 98 and the line ends before 798. The length
        // must stay below the picture's size less 3, or the range turns negative.
        const double x = 1 + (r.Next() % 1000) / 1000.0 * (kW - 3 - maxX);
        const double y = 1 + (r.Next() % 1000) / 1000.0 * (kH - 3 - maxY);
        // The fractions keep the ends from lying a whole number of pixels apart. For length 16,
        // x-major, the line runs 15.75 across and 5.17 down.
        lines.push_back({x + 0.25, y + 0.5, x + maxX, y + maxY - 0.25});
    }
    return lines;
}

// Counts one pixel for each step along the longer axis: a run of 15.75 gives 15 + 1 = 16. Smooth
// lines may touch more pixels than that, but both sides report the same count, so their ratio
// depends on time alone.
int64_t LinePixels(const std::vector<Line>& lines)
{
    int64_t n = 0;
    for (const Line& l : lines)
        n += int64_t(std::max(std::fabs(l.x2 - l.x1), std::fabs(l.y2 - l.y1))) + 1;
    return n;
}

// Plain and Smooth blend with alpha 180, Smooth with softened edges; Additive adds at alpha 255.
enum class LineKind { Plain, Additive, Smooth };

void OursLines(benchmark::State& state, LineKind kind, std::vector<Line> lines)
{
    Vivra::BasicImageServices services;
    auto dst = Image(services, Opaque(4));
    // The same colour and alphas are written out again in PixmanLines and SdlLines. Change all
    // three together to keep the pairs comparable.
    const Color color(200, 120, 40, kind == LineKind::Additive ? 255 : 180);
    for (auto _ : state) {
        for (const Line& l : lines) {
            if (kind == LineKind::Smooth)
                dst->DrawLineSmooth(l.x1, l.y1, l.x2, l.y2, color, 0);
            else
                dst->DrawLine(l.x1, l.y1, l.x2, l.y2, color, kind == LineKind::Additive ? 1 : 0);
        }
        benchmark::DoNotOptimize(dst->pixels.get());
        benchmark::ClobberMemory();
    }
    Finish(state, LinePixels(lines));
}

// A convex polygon cut into trapezoids between the y values of its corners.
void AddPolygon(const pixman_point_fixed_t* p, int n, std::vector<pixman_trapezoid_t>& out)
{
    // The corner heights cut the polygon into horizontal bands. Between two neighbouring heights
    // no edge begins or ends, so in each band a convex polygon is bounded by one left and one
    // right edge.
    std::vector<pixman_fixed_t> ys;
    for (int i = 0; i < n; ++i)
        ys.push_back(p[i].y);
    std::sort(ys.begin(), ys.end());
    // std::unique drops just adjacent duplicates, hence the sort first. A duplicate left in would
    // make a band of no height.
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    // Written as b + 1 < size because size() − 1 would wrap round for an empty list. A polygon
    // whose corners all share one height has no band and adds nothing.
    for (size_t b = 0; b + 1 < ys.size(); ++b) {
        const pixman_fixed_t top = ys[b], bottom = ys[b + 1];
        // The edges are compared halfway down the band, since at its top or bottom two of them may
        // meet in a corner and have the same x.
        const double mid = (double(top) + double(bottom)) / 2;
        std::vector<std::pair<double, pixman_line_fixed_t>> edges;
        for (int i = 0; i < n; ++i) {
            const pixman_point_fixed_t a = p[i], c = p[(i + 1) % n];
            // Keeps the edges that span the whole band. Level edges are left out, which also keeps
            // the division below from having a zero divisor.
            if (std::min(a.y, c.y) <= top && std::max(a.y, c.y) >= bottom && a.y != c.y) {
                // The edge's x at mid-height. From (0, 0) to (4, 8) with mid 2 it is 0 + 4 × 2 / 8
                // = 1.
                const double x = a.x + (c.x - a.x) * ((mid - a.y) / double(c.y - a.y));
                // Each edge is stored with its upper end first, whichever way round the polygon it
                // ran.
                edges.push_back({x, a.y < c.y ? pixman_line_fixed_t{a, c} : pixman_line_fixed_t{c, a}});
            }
        }
        if (edges.size() != 2)
            continue;
        // The trapezoid takes its left edge before its right one, so the edge with the smaller x
        // must come first.
        if (edges[0].first > edges[1].first)
            std::swap(edges[0], edges[1]);
        out.push_back(pixman_trapezoid_t{top, bottom, edges[0].second, edges[1].second});
    }
}

// Each line as a one-pixel-wide quad about its centre line.
std::vector<pixman_trapezoid_t> Quads(const std::vector<Line>& lines)
{
    std::vector<pixman_trapezoid_t> traps;
    for (const Line& l : lines) {
        // The line must have some length: len is the divisor below, and two equal end points would
        // make it 0.
        const double dx = l.x2 - l.x1, dy = l.y2 - l.y1, len = std::hypot(dx, dy);
        // Half a pixel at right angles to the line. For a direction of (3, 4) the length is 5 and
        // the offset (−0.4, 0.3); adding it on one side and taking it off on the other gives a
        // width of one.
        const double nx = -dy / len * 0.5, ny = dx / len * 0.5;
        const auto pt = [](double x, double y) {
            // Pixman puts pixel centres at .5, so the added half moves a whole-number position
            // onto the centre of its pixel.
            return pixman_point_fixed_t{pixman_double_to_fixed(x + 0.5), pixman_double_to_fixed(y + 0.5)};
        };
        // The corners go round the quad in order, because AddPolygon joins each to the next and
        // the last to the first. Swapping two would make the outline cross itself.
        const pixman_point_fixed_t quad[4] = {pt(l.x1 + nx, l.y1 + ny), pt(l.x2 + nx, l.y2 + ny),
                                              pt(l.x2 - nx, l.y2 - ny), pt(l.x1 - nx, l.y1 - ny)};
        AddPolygon(quad, 4, traps);
    }
    return traps;
}

void PixmanLines(benchmark::State& state, LineKind kind, std::vector<Line> lines)
{
    PixmanImage dst(Opaque(4));
    const uint32_t a = kind == LineKind::Additive ? 255u : 180u;
    // The draw colour premultiplied: at alpha 180 it becomes 141, 84 and 28, at 255 it stays 200,
    // 120 and 40.
    pixman_image_t* solid = Solid(200 * a / 255, 120 * a / 255, 40 * a / 255, a);
    // Cutting the lines into trapezoids happens once, before the loop; the timed part is pixman's
    // rasterising and compositing.
    const std::vector<pixman_trapezoid_t> traps = Quads(lines);
    const pixman_op_t op = kind == LineKind::Additive ? PIXMAN_OP_ADD : PIXMAN_OP_OVER;
    const pixman_format_code_t maskFormat = kind == LineKind::Smooth ? PIXMAN_a8 : PIXMAN_a1;
    for (auto _ : state) {
        pixman_composite_trapezoids(op, solid, dst.image, maskFormat, 0, 0, 0, 0, int(traps.size()), traps.data());
        benchmark::DoNotOptimize(dst.bits.data());
        benchmark::ClobberMemory();
    }
    pixman_image_unref(solid);
    Finish(state, LinePixels(lines));
}

// SDL2's software line drawer on an ARGB8888 surface: each line as a
// two-point SDL_RenderDrawLinesF, blended (alpha 180) or added, then flushed.
void SdlLines(benchmark::State& state, LineKind kind, std::vector<Line> lines)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
    // Reached when either the surface or the renderer could not be made. The run is marked as
    // skipped and must return without entering the timed loop; a surface that was made is freed
    // first.
    if (!renderer) {
        state.SkipWithError("no SDL software renderer");
        if (surface)
            SDL_FreeSurface(surface);
        return;
    }
    const std::vector<uint32_t> ground = Opaque(4);
    // Copied row by row because SDL chooses the surface's pitch, which may be wider than kW × 4
    // bytes.
    for (int32_t y = 0; y < kH; ++y)
        std::memcpy(static_cast<uint8_t*>(surface->pixels) + size_t(y) * size_t(surface->pitch),
                    ground.data() + size_t(y) * kW, kW * sizeof(uint32_t));
    const bool additive = kind == LineKind::Additive;
    SDL_SetRenderDrawBlendMode(renderer, additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 200, 120, 40, additive ? 255 : 180);
    // The conversion to SDL's float points is done ahead of the loop and not timed. Points 2i and
    // 2i + 1 are the ends of line i, so the loop below steps by two and draws each pair as a line
    // of its own.
    std::vector<SDL_FPoint> points;
    for (const Line& l : lines) {
        points.push_back({float(l.x1), float(l.y1)});
        points.push_back({float(l.x2), float(l.y2)});
    }
    for (auto _ : state) {
        for (size_t i = 0; i < points.size(); i += 2)
            SDL_RenderDrawLinesF(renderer, &points[i], 2);
        // SDL's renderer may only queue its drawing commands. Flushing inside the loop makes each
        // iteration pay for the pixels, not just for the queueing.
        SDL_RenderFlush(renderer);
        benchmark::DoNotOptimize(surface->pixels);
        benchmark::ClobberMemory();
    }
    // The renderer goes before the surface it draws into.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    Finish(state, LinePixels(lines));
}

// --- registration ----------------------------------------------------------

[[maybe_unused]] const bool kRegistered = [] {
    const auto sprites = [] { return Sprites(5); };
    const auto ramp = [] { return Ramp(6); };
    const auto opaque = [] { return Opaque(7); };
    const auto mixed = [] { return Mixed(8); };
    // Static because the lambdas registered below hold references to the elements and run long
    // after this initialiser has returned. An array on the stack would leave them dangling.
    static const BlitScene scenes[] = {
        {"opaque_copy", opaque, opaque, false, Color::White, 0, PIXMAN_OP_SRC, 0},
        {"sprites_fast", sprites, opaque, false, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"sprites_white", sprites, mixed, true, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"ramp_fast", ramp, opaque, false, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"ramp_white", ramp, mixed, true, Color::White, 0, PIXMAN_OP_OVER, 0},
        {"grey", sprites, opaque, false, Color(160, 160, 160, 200), 0, PIXMAN_OP_OVER, 1},
        {"coloured", sprites, opaque, false, Color(255, 128, 64, 200), 0, PIXMAN_OP_OVER, 2},
        {"grey_white", sprites, mixed, true, Color(160, 160, 160, 200), 0, PIXMAN_OP_OVER, 1},
        {"coloured_white", sprites, mixed, true, Color(255, 128, 64, 200), 0, PIXMAN_OP_OVER, 2},
        {"additive", sprites, opaque, false, Color::White, 1, PIXMAN_OP_ADD, 0},
        {"additive_tinted", sprites, opaque, false, Color(255, 128, 64, 200), 1, PIXMAN_OP_ADD, 2},
    };
    for (const BlitScene& s : scenes) {
        const std::string base = std::string("mem/") + s.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [&s](benchmark::State& st) { OursBlit(st, s); });
        benchmark::RegisterBenchmark((base + "/pixman").c_str(), [&s](benchmark::State& st) { PixmanBlit(st, s); });
    }
    // The blends onto transparency on the narrower forms, for processors
    // without AVX-512 or AVX2, each beside pixman again in the same run.
    for (const BlitScene& s : scenes) {
        // Four scenes pass, each registered at two widths with ours and pixman, which makes 16
        // more benchmarks.
        if (!s.destHasTransparency)
            continue;
        for (const auto width : {Vivra::blend::Width::Avx2, Vivra::blend::Width::Sse2}) {
            const std::string base = std::string("mem/") + s.name + "_" + WidthName(width);
            // The width is captured by value, since the loop variable is gone when the benchmark
            // runs; the scene may stay a reference because its array is static.
            benchmark::RegisterBenchmark((base + "/ours").c_str(),
                                         [&s, width](benchmark::State& st) { OursBlit(st, s, width); });
            benchmark::RegisterBenchmark((base + "/pixman").c_str(), [&s](benchmark::State& st) { PixmanBlit(st, s); });
        }
    }
    benchmark::RegisterBenchmark("mem/opaque_copy/memcpy", MemcpyRows);
    benchmark::RegisterBenchmark("mem/sprites_subpixel/ours", OursSubpixelBlit);
    benchmark::RegisterBenchmark("mem/sprites_subpixel/pixman", PixmanSubpixelBlit);
    benchmark::RegisterBenchmark("mem/first_blit/background_fresh",
                                 [](benchmark::State& st) { FirstBlit(st, Opaque, true); });
    benchmark::RegisterBenchmark("mem/first_blit/background_steady",
                                 [](benchmark::State& st) { FirstBlit(st, Opaque, false); });
    benchmark::RegisterBenchmark("mem/first_blit/sprites_fresh",
                                 [](benchmark::State& st) { FirstBlit(st, Sprites, true); });
    benchmark::RegisterBenchmark("mem/first_blit/sprites_steady",
                                 [](benchmark::State& st) { FirstBlit(st, Sprites, false); });

    benchmark::RegisterBenchmark("mem/fill_opaque/ours", [](benchmark::State& st) { OursFill(st, Color(10, 20, 30)); });
    benchmark::RegisterBenchmark("mem/fill_opaque/pixman",
                                 [](benchmark::State& st) { PixmanFill(st, Color(10, 20, 30), PIXMAN_OP_SRC); });
    benchmark::RegisterBenchmark("mem/fill_opaque/memset", MemsetRows);
    benchmark::RegisterBenchmark("mem/fill_translucent/ours",
                                 [](benchmark::State& st) { OursFill(st, Color(10, 20, 30, 100)); });
    benchmark::RegisterBenchmark("mem/fill_translucent/pixman",
                                 [](benchmark::State& st) { PixmanFill(st, Color(10, 20, 30, 100), PIXMAN_OP_OVER); });

    struct LineScene {
        const char* name;
        LineKind kind;
        int count;
        // The extent along the major axis, as Lines takes it. The long y-major scenes use 500
        // because 700 would not fit a height of 600.
        double length;
        bool xMajor;
    };
    // Static for the same reason as the blit scenes: the lambdas keep references to the elements.
    static const LineScene lineScenes[] = {
        {"line_plain_short_x", LineKind::Plain, 2000, 16, true},
        {"line_plain_short_y", LineKind::Plain, 2000, 16, false},
        {"line_plain_long_x", LineKind::Plain, 100, 700, true},
        {"line_plain_long_y", LineKind::Plain, 100, 500, false},
        {"line_additive_short_x", LineKind::Additive, 2000, 16, true},
        {"line_additive_long_y", LineKind::Additive, 100, 500, false},
        {"line_smooth_short_x", LineKind::Smooth, 2000, 16, true},
        {"line_smooth_short_y", LineKind::Smooth, 2000, 16, false},
        {"line_smooth_long_x", LineKind::Smooth, 100, 700, true},
        {"line_smooth_long_y", LineKind::Smooth, 100, 500, false},
    };
    for (const LineScene& l : lineScenes) {
        const std::string base = std::string("mem/") + l.name;
        benchmark::RegisterBenchmark((base + "/ours").c_str(), [&l](benchmark::State& st) {
            // The lines are built when the benchmark runs, before OursLines starts its loop, so
            // making them is not timed.
            OursLines(st, l.kind, Lines(l.count, l.length, l.xMajor));
        });
        // Plain and additive lines are paired with SDL2's line drawer; the
        // anti-aliased ones, which SDL2 lacks, with pixman's trapezoids.
        if (l.kind == LineKind::Smooth) {
            benchmark::RegisterBenchmark((base + "/pixman").c_str(), [&l](benchmark::State& st) {
                PixmanLines(st, l.kind, Lines(l.count, l.length, l.xMajor));
            });
        } else {
            benchmark::RegisterBenchmark((base + "/sdl").c_str(), [&l](benchmark::State& st) {
                SdlLines(st, l.kind, Lines(l.count, l.length, l.xMajor));
            });
        }
    }
    // The value itself has no meaning; it gives the constant something to hold, so that its
    // initialisation carries out the registration before main.
    return true;
}();

} // namespace
