// The reference model of the fill routines: one function per stage, each a
// plain transcription of its rule. Accumulators are signed 32-bit words that
// wrap (kept in int64 and cut back through Wrap); per-pixel colour
// arithmetic is unsigned 32-bit.
//
// Two choices of ours that the rules leave open are modelled as the engine
// makes them: in group 0 a blend whose divisor is 0 leaves the pixel, and a
// channel quotient above 255 is stored as 255; a Gouraud source term is kept
// to its 8-bit lane, and the group-1 and 16-bit blends add the lanes.
// Rows and spans are cut to the clip rectangle, a span's attributes are
// then taken at its first drawn column.
#include "reference_model.h"

#include <cstring>
#include <functional>

namespace raster_reference {

using Vivra::FillColor;
using Vivra::FillTexture;
using Vivra::FillVertex;

namespace {

int32_t Wrap(int64_t value) { return int32_t(uint32_t(uint64_t(value))); }

// ---- Triangle set-up and span stepping ---------------------------------

int64_t CeilToWhole(int32_t p) { return int64_t(Wrap(int64_t(p) + 0xFFFF)) >> 16; }
int64_t Reciprocal(int64_t d) { return (int64_t(1) << 48) / d; }
int32_t HighOfLow64(__int128 product)
{
    const uint64_t low = uint64_t(product);  // modulo 2^64
    return Wrap(int64_t(low >> 32));
}
int32_t SlopeOf(int64_t delta, int64_t d) { return HighOfLow64(__int128(delta) * Reciprocal(d)); }
int32_t Scaled(int32_t s, int64_t t) { return Wrap((int64_t(s) * t) >> 16); }

// The six carried attributes of a vertex: u, v, a, r, g, b.
void Attributes(const FillVertex& v, int64_t out[6])
{
    out[0] = v.u;
    out[1] = v.v;
    out[2] = v.a;
    out[3] = v.r;
    out[4] = v.g;
    out[5] = v.b;
}

using PixelFunc = std::function<void(unsigned char* at, const int32_t* q)>;

// Calls draw(at, q) for every covered pixel, row by row, left to right.
void Rasterise(const FillVertex* in, unsigned char* dest, uint32_t pitch, int bytes, const Vivra::IntRect& clip,
               const PixelFunc& draw)
{
    const FillVertex* t = &in[0];
    const FillVertex* m = &in[1];
    const FillVertex* b = &in[2];
    if (t->y > m->y) { const FillVertex* x = t; t = m; m = x; }
    if (m->y > b->y) { const FillVertex* x = m; m = b; b = x; }
    if (t->y > m->y) { const FillVertex* x = t; t = m; m = x; }

    const int64_t yT = CeilToWhole(t->y), yM = CeilToWhole(m->y), yB = CeilToWhole(b->y);
    if (yT == yB)
        return;
    int64_t qT[6], qM[6], qB[6];
    Attributes(*t, qT);
    Attributes(*m, qM);
    Attributes(*b, qB);

    const int64_t dyL = Wrap(int64_t(b->y) - t->y);
    const int32_t sX = SlopeOf(Wrap(int64_t(b->x) - t->x), dyL);
    int32_t sQ[6];
    for (int i = 0; i < 6; ++i)
        sQ[i] = SlopeOf(Wrap(qB[i] - qT[i]), dyL);

    const int64_t dyM = Wrap(int64_t(m->y) - t->y);
    const int32_t xLM = Wrap(int64_t(t->x) + Scaled(sX, dyM));
    if (xLM == m->x)
        return;
    const bool longIsLeft = xLM < m->x;

    const int64_t pY = Wrap(yT * 65536 - t->y);
    int32_t xLong = Wrap(int64_t(t->x) + Scaled(sX, pY));
    int32_t qLong[6];
    for (int i = 0; i < 6; ++i)
        qLong[i] = Wrap(qT[i] + Scaled(sQ[i], pY));

    const int64_t inverseWidth = Reciprocal(Wrap(int64_t(m->x) - xLM));
    int32_t gQ[6];
    for (int i = 0; i < 6; ++i) {
        const int64_t dQ = qM[i] - qT[i] - ((int64_t(sQ[i]) * dyM) >> 16);
        gQ[i] = HighOfLow64(__int128(dQ) * inverseWidth);
    }

    const int64_t stride = int64_t(pitch / uint32_t(bytes)) * bytes;
    auto rows = [&](int64_t from, int64_t to, int32_t xShort, int32_t sS) {
        for (int64_t row = from; row < to; ++row) {
            if (row >= clip.y && row < int64_t(clip.y) + clip.height) {
                int64_t first = CeilToWhole(longIsLeft ? xLong : xShort);
                int64_t last = CeilToWhole(longIsLeft ? xShort : xLong);
                if (first < clip.x)
                    first = clip.x;
                if (last > int64_t(clip.x) + clip.width)
                    last = int64_t(clip.x) + clip.width;
                // The first pixel takes the pre-step from the long edge,
                // every next one adds the gradients once more.
                int32_t q[6];
                for (int i = 0; i < 6; ++i)
                    q[i] = Wrap(int64_t(qLong[i]) + Scaled(gQ[i], Wrap(first * 65536 - xLong)));
                for (int64_t column = first; column < last; ++column) {
                    draw(dest + row * stride + column * bytes, q);
                    for (int i = 0; i < 6; ++i)
                        q[i] = Wrap(int64_t(q[i]) + gQ[i]);
                }
            }
            xLong = Wrap(int64_t(xLong) + sX);
            for (int i = 0; i < 6; ++i)
                qLong[i] = Wrap(int64_t(qLong[i]) + sQ[i]);
            xShort = Wrap(int64_t(xShort) + sS);
        }
    };
    if (yM > yT) {
        const int32_t sS = SlopeOf(Wrap(int64_t(m->x) - t->x), dyM);
        rows(yT, yM, Wrap(int64_t(t->x) + Scaled(sS, pY)), sS);
    }
    if (yB > yM) {
        const int32_t sS = SlopeOf(Wrap(int64_t(b->x) - m->x), Wrap(int64_t(b->y) - m->y));
        rows(yM, yB, Wrap(int64_t(m->x) + Scaled(sS, Wrap(yM * 65536 - m->y))), sS);
    }
}

// ---- Texel fetches -------------------------------------------------------

uint32_t Texel(const FillTexture& texture, uint32_t index)
{
    return index < texture.pixelCount ? texture.pixels[index] : 0u;
}

uint32_t Nearest(const FillTexture& texture, int32_t u, int32_t v)
{
    return Texel(texture, (uint32_t(v) >> 16) * uint32_t(texture.width) + (uint32_t(u) >> 16));
}

uint32_t Channel(uint32_t word, int shift) { return (word >> shift) & 0xFFu; }

} // namespace

uint32_t ReferenceBilinear(const FillTexture& texture, int32_t u, int32_t v)
{
    const int64_t su = Wrap(int64_t(u) - 0x8000);
    const int64_t sv = Wrap(int64_t(v) - 0x8000);
    // The cell: floor in whole texels; the fractions from 1 to 0xFFFF.
    const int64_t i = su >= 0 ? su / 65536 : -((-su + 65535) / 65536);
    const int64_t j = sv >= 0 ? sv / 65536 : -((-sv + 65535) / 65536);
    const uint32_t fu = ((uint32_t(su - i * 65536)) & 0xFFFEu) + 1u;
    const uint32_t fv = ((uint32_t(sv - j * 65536)) & 0xFFFEu) + 1u;
    const int32_t p = Wrap(j * texture.width + i);
    const uint32_t t[4] = {Texel(texture, uint32_t(p)), Texel(texture, uint32_t(Wrap(int64_t(p) + 1))),
                           Texel(texture, uint32_t(Wrap(int64_t(p) + texture.width))),
                           Texel(texture, uint32_t(Wrap(int64_t(p) + texture.width + 1)))};
    const uint32_t bilinear[4] = {((0x10000u - fu) * (0x10000u - fv)) >> 16, (fu * (0x10000u - fv)) >> 16,
                                  ((0x10000u - fu) * fv) >> 16, (fu * fv) >> 16};
    uint32_t alpha = 0;
    uint32_t sums[3] = {0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        const uint32_t w = (bilinear[k] * Channel(t[k], 24)) >> 16;
        alpha += w;
        for (int c = 0; c < 3; ++c)
            sums[c] += Channel(t[k], 16 - 8 * c) * w;
    }
    return alpha << 24 | (sums[0] >> 8) << 16 | (sums[1] >> 8) << 8 | (sums[2] >> 8);
}

namespace {

// ---- The write stage of each group --------------------------------------

uint32_t Read(const unsigned char* at, int bytes)
{
    if (bytes == 4) {
        uint32_t d;
        std::memcpy(&d, at, 4);
        return d;
    }
    uint16_t d;
    std::memcpy(&d, at, 2);
    return d;
}

void Store(unsigned char* at, int bytes, uint32_t value)
{
    if (bytes == 4) {
        std::memcpy(at, &value, 4);
    } else {
        const uint16_t v = uint16_t(value);
        std::memcpy(at, &v, 2);
    }
}

uint32_t Pack(uint32_t group, uint32_t r, uint32_t g, uint32_t b)
{
    if (group == 2)
        return (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
    return (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
}

// The colour (r, g, b) written without reading the destination.
void OpaqueWrite(uint32_t group, unsigned char* at, uint32_t r, uint32_t g, uint32_t b)
{
    if (group < 2)
        Store(at, 4, 0xFF000000u | r << 16 | g << 8 | b);
    else
        Store(at, 2, Pack(group, r, g, b));
}

// The blend with alpha α and the source terms s[3] (red, green, blue).
void BlendWrite(uint32_t group, unsigned char* at, uint32_t alpha, const uint32_t s[3])
{
    if (group == 0) {
        const uint32_t d = Read(at, 4);
        const uint32_t da = d >> 24;
        const uint32_t n = 256u - (((256u - da) * (256u - alpha)) >> 8);
        if (n == 0)
            return;
        uint32_t out[3];
        for (int c = 0; c < 3; ++c) {
            const uint32_t weighted = (Channel(d, 16 - 8 * c) * da) >> 8;
            const uint32_t q = (weighted * (256u - alpha) + 256u * s[c]) / n;
            out[c] = q > 255u ? 255u : q;
        }
        Store(at, 4, (n - 1u) << 24 | out[0] << 16 | out[1] << 8 | out[2]);
    } else if (group == 1) {
        const uint32_t d = Read(at, 4);
        uint32_t out[3];
        for (int c = 0; c < 3; ++c)
            out[c] = ((Channel(d, 16 - 8 * c) * (255u - alpha)) >> 8) + s[c];
        Store(at, 4, 0xFF000000u | ((out[0] << 16) + (out[1] << 8) + out[2]));
    } else {
        const uint32_t d = Read(at, 2);
        const uint32_t ia = (255u - alpha) >> 3;
        uint32_t red, green, blue;
        if (group == 2) {
            red = (((d >> 11) & 31u) * ia) >> 5;
            green = (((d >> 5) & 63u) * ia) >> 5;
            blue = ((d & 31u) * ia) >> 5;
            Store(at, 2, (red << 11 | green << 5 | blue) + Pack(2, s[0], s[1], s[2]));
        } else {
            red = (((d >> 10) & 31u) * ia) >> 5;
            green = (((d >> 5) & 31u) * ia) >> 5;
            blue = ((d & 31u) * ia) >> 5;
            Store(at, 2, (red << 10 | green << 5 | blue) + Pack(3, s[0], s[1], s[2]));
        }
    }
}

// ---- Colour factors ------------------------------------------------------

// (T × K) >> 8 within the channel's byte, the product unsigned 32-bit.
uint32_t Tint(uint32_t channel, uint32_t factor) { return ((channel * factor) >> 8) & 0xFFu; }

struct FactorSet {
    uint32_t ka, kr, kg, kb;
};

FactorSet Factors(uint32_t kind, const int32_t q[6], const FillColor& color)
{
    if (kind & Vivra::FILL_VERTEX_COLORS)
        return {uint32_t(q[2]) >> 16, uint32_t(q[3]) >> 16, uint32_t(q[4]) >> 16, uint32_t(q[5]) >> 16};
    if (kind & Vivra::FILL_MODULATE)
        return {uint32_t(color.a), uint32_t(color.r), uint32_t(color.g), uint32_t(color.b)};
    return {0, 0, 0, 0};  // kinds 8 and 9 have none
}

// ---- One textured pixel --------------------------------------------------

void TexturedPixel(uint32_t group, uint32_t kind, unsigned char* at, const int32_t q[6], const FillTexture& texture,
                   const FillColor& color)
{
    const bool bilinear = (kind & 1u) != 0;
    const bool blendBit = (kind & 8u) != 0;
    const bool hasFactors = (kind & 6u) != 0;

    if (kind == 0) {
        const uint32_t t = Nearest(texture, q[0], q[1]);
        OpaqueWrite(group, at, Channel(t, 16), Channel(t, 8), Channel(t, 0));
        return;
    }
    const uint32_t t = bilinear ? ReferenceBilinear(texture, q[0], q[1]) : Nearest(texture, q[0], q[1]);
    // Kinds 2, 4 and 6 take 255 for the texel's alpha and skip nothing.
    const uint32_t fetchedAlpha = blendBit ? Channel(t, 24) : 255u;
    if (blendBit && fetchedAlpha <= 8u)
        return;
    const FactorSet k = Factors(kind, q, color);
    uint32_t c[3] = {Channel(t, 16), Channel(t, 8), Channel(t, 0)};
    uint32_t alpha = fetchedAlpha;
    if (hasFactors) {
        c[0] = Tint(c[0], k.kr);
        c[1] = Tint(c[1], k.kg);
        c[2] = Tint(c[2], k.kb);
        alpha = (k.ka * fetchedAlpha) >> 8;
        if (bilinear)
            for (uint32_t& channel : c)
                channel = Tint(channel, k.ka);
    }
    if (alpha >= 240u) {
        OpaqueWrite(group, at, c[0], c[1], c[2]);
        return;
    }
    uint32_t s[3];
    for (int i = 0; i < 3; ++i)
        s[i] = bilinear ? c[i] : (c[i] * alpha) >> 8;
    BlendWrite(group, at, alpha, s);
}

// ---- One Gouraud pixel ---------------------------------------------------

void GouraudPixel(uint32_t group, unsigned char* at, const int32_t q[6])
{
    const uint32_t a = uint32_t(q[2]);
    const uint32_t r = uint32_t(q[3]), g = uint32_t(q[4]), b = uint32_t(q[5]);
    auto byteOf = [](uint32_t c) { return (c >> 16) & 0xFFu; };
    if (a > 0xF00000u) {
        OpaqueWrite(group, at, byteOf(r), byteOf(g), byteOf(b));
        return;
    }
    if (a <= 0x80000u)
        return;
    const uint32_t sa = a >> 16;
    uint32_t s[3];
    if (group == 0) {
        s[0] = (r * sa) >> 24;
        s[1] = ((g >> 8) * sa) >> 16;
        s[2] = ((b >> 16) * sa) >> 8;
    } else {
        s[0] = (byteOf(r) * sa) >> 8;
        s[1] = (byteOf(g) * sa) >> 8;
        s[2] = ((b >> 16) * sa) >> 8;
    }
    for (uint32_t& term : s)
        term &= 0xFFu;
    BlendWrite(group, at, sa, s);
}

} // namespace

void ReferenceFill(uint32_t index, const FillVertex* vertices, void* dest, uint32_t pitch,
                   const FillTexture& texture, const FillColor& color, const Vivra::IntRect& clip)
{
    const uint32_t group = index >> 5;
    const uint32_t kind = index & 15u;
    const bool textured = (index & Vivra::FILL_TEXTURED) != 0;
    const int bytes = group < 2 ? 4 : 2;
    if (!textured && !(kind & Vivra::FILL_VERTEX_COLORS))
        return;
    if (textured && (kind == 1 || kind == 3 || kind == 5 || kind == 7))
        return;

    // The draw colour scales copies of the vertex colours once, when the
    // routine has both.
    FillVertex v[3];
    for (int i = 0; i < 3; ++i) {
        v[i] = vertices[i];
        if ((kind & Vivra::FILL_VERTEX_COLORS) && (kind & Vivra::FILL_MODULATE)) {
            v[i].a = int32_t((uint32_t(v[i].a) * uint32_t(color.a)) >> 8);
            v[i].r = int32_t((uint32_t(v[i].r) * uint32_t(color.r)) >> 8);
            v[i].g = int32_t((uint32_t(v[i].g) * uint32_t(color.g)) >> 8);
            v[i].b = int32_t((uint32_t(v[i].b) * uint32_t(color.b)) >> 8);
        }
    }
    Rasterise(v, static_cast<unsigned char*>(dest), pitch, bytes, clip, [&](unsigned char* at, const int32_t* q) {
        if (textured)
            TexturedPixel(group, kind, at, q, texture, color);
        else
            GouraudPixel(group, at, q);
    });
}

} // namespace raster_reference
