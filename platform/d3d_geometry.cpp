// What the 3D stand-in works out itself: texture coordinates SDL takes, and
// shaded line segments.
#include "platform/d3d_geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace platform::d3d_geometry {

namespace {

// A quarter of a texel at 1,024 texels across: 1 / 1024 / 4. Coordinates this close outside 0 to 1
// are pulled to the edge, not refused.
constexpr float kSlack = 1.0f / 4096.0f;

Uint8 Mix(Uint8 a, Uint8 b, float t)
{
    // Rounded, not cut off: from 0 to 255 at t 0.5 gives 127.5, stored as 128.
    return Uint8(std::clamp(std::lround(float(a) + (float(b) - float(a)) * t), 0L, 255L));
}

} // namespace

bool HoldTextureCoordinates(std::vector<SDL_Vertex>& vertices)
{
    for (SDL_Vertex& v : vertices) {
        for (float* c : {&v.tex_coord.x, &v.tex_coord.y}) {
            // Written as a negated test so that a NaN fails too. On false, the coordinates before
            // the failing one are already clamped.
            if (!(*c >= -kSlack && *c <= 1.0f + kSlack))
                return false;
            *c = std::min(std::max(*c, 0.0f), 1.0f);
        }
    }
    return true;
}

void DrawShadedSegment(SDL_Renderer* renderer, SDL_FPoint a, SDL_FPoint b, SDL_Color from, SDL_Color to,
                       const SDL_Rect& clip, bool withStart)
{
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    // One step per pixel along the longer axis; the minimum of 1 keeps a zero-length segment from
    // dividing by zero below.
    const long long steps = std::max<long long>(1, std::llround(std::max(std::fabs(dx), std::fabs(dy))));
    // The part of the segment (as a fraction of it) within a pixel of clip.
    double first = 0.0, last = 1.0;
    const auto limit = [&](double start, double delta, double low, double high) {
        // A line parallel to this edge pair never crosses it, so it is wholly in or wholly out;
        // last = -1 falls below first and rejects it.
        if (delta == 0.0) {
            if (start < low || start > high)
                last = -1.0;
            return;
        }
        double t0 = (low - start) / delta, t1 = (high - start) / delta;
        if (t0 > t1)
            std::swap(t0, t1);
        first = std::max(first, t0);
        last = std::min(last, t1);
    };
    limit(a.x, dx, clip.x - 1.0, double(clip.x) + clip.w + 1.0);
    limit(a.y, dy, clip.y - 1.0, double(clip.y) + clip.h + 1.0);
    if (first > last)
        return;
    // Rounding outwards keeps the steps at the clip margin. Skipping step 0 lets joined segments
    // share a pixel without blending it twice.
    const long long begin = std::max<long long>(withStart ? 0 : 1, (long long)std::floor(first * double(steps)));
    const long long end = std::min<long long>(steps, (long long)std::ceil(last * double(steps)));
    for (long long k = begin; k <= end; ++k) {
        // t is a fraction of the whole segment, so clipping shifts neither colours nor positions.
        const float t = float(double(k) / double(steps));
        SDL_SetRenderDrawColor(renderer, Mix(from.r, to.r, t), Mix(from.g, to.g, t), Mix(from.b, to.b, t),
                               Mix(from.a, to.a, t));
        SDL_RenderDrawPoint(renderer, int(std::floor(a.x + dx * double(t))), int(std::floor(a.y + dy * double(t))));
    }
}

} // namespace platform::d3d_geometry
