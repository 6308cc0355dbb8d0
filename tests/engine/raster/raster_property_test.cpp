// Seeded random draws with hostile coordinates: nothing is ever written
// outside the clip rectangle, and a triangle with a NaN vertex draws nothing.
#include "raster_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace raster_property_test {

namespace {

using namespace raster_test;
using Vivra::IntRect;
using Vivra::TriVertex;

// Every value comes from one generator, so the order of calls fixes what each later draw returns.
// Adding or moving a single draw changes all the cases that follow it under the same seed.
class Hostile {
public:
    explicit Hostile(uint32_t seed) : m_random(seed) {}

    // Both ends are included, so Int(0, 3) has four outcomes; lo must not exceed hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }
    float Real(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(m_random); }

    // Mostly ordinary coordinates around the destination, sometimes not.
    float Coordinate(int extent)
    {
        // Each special case has one chance in twenty; values 5 to 19 reach the default, leaving 15
        // in 20 ordinary.
        switch (Int(0, 19)) {
        case 0: return std::numeric_limits<float>::quiet_NaN();
        case 1: return Int(0, 1) ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
        case 2: return Int(0, 1) ? 3e38f : -3e38f;
        case 3: return Real(-1e9f, 1e9f);
        case 4: return float(Int(-2, extent + 2)) + 0.5f * float(Int(-1, 1));  // on centres and halves
        default: return Real(-8.0f, float(extent) + 8.0f);
        }
    }

    TriVertex Vertex(int width, int height)
    {
        // Braced initialisers are evaluated left to right, which keeps the five draws in a fixed
        // order.
        return {Coordinate(width), Coordinate(height), Real(-1.5f, 2.5f), Real(-1.5f, 2.5f),
                uint32_t(m_random())};
    }

    // A clip rectangle inside the destination, often touching its edges.
    IntRect Clip(int width, int height)
    {
        // One time in four the side sits flush with the edge. x may equal width, and then w can
        // only be 0, so empty clips occur too. Bounding w by width - x keeps the clip inside the
        // destination.
        const int x = Int(0, 3) ? Int(0, width) : 0;
        const int y = Int(0, 3) ? Int(0, height) : 0;
        const int w = Int(0, 3) ? Int(0, width - x) : width - x;
        const int h = Int(0, 3) ? Int(0, height - y) : height - y;
        return IntRect(x, y, w, h);
    }

    uint32_t Word() { return uint32_t(m_random()); }

private:
    std::mt19937 m_random;
};

// The right and bottom edges are excluded, so an empty clip contains no pixel and any write at all
// fails the check.
bool InsideClip(const Pixel& p, const IntRect& clip)
{
    return p.first >= clip.x && p.first < clip.x + clip.width && p.second >= clip.y &&
           p.second < clip.y + clip.height;
}

// Returns whether anything was drawn.
template <class P>
bool CheckStrip(Hostile& random, Vivra::MemoryImage* texture, int formatCode, int round)
{
    const int width = random.Int(1, 40);
    const int height = random.Int(1, 40);
    Canvas<P> canvas(width, height, 8);
    const IntRect clip = random.Clip(width, height);

    TriVertex vertices[6];
    const int count = random.Int(3, 6);
    for (int i = 0; i < count; ++i)
        vertices[i] = random.Vertex(width, height);
    if (random.Int(0, 3) == 0) {
        // A sliver: the third vertex almost on the line of the first two.
        const float t = random.Real(-0.5f, 1.5f);
        // With t between -0.5 and 1.5 the point can lie beyond either end of the edge. A NaN or
        // infinity in the first two vertices can spread into this one, so the NaN scan has to come
        // after this step.
        vertices[2].x = vertices[0].x + (vertices[1].x - vertices[0].x) * t + random.Real(-0.01f, 0.01f);
        vertices[2].y = vertices[0].y + (vertices[1].y - vertices[0].y) * t + random.Real(-0.01f, 0.01f);
    }
    const bool smooth = random.Int(0, 7) == 0;
    const bool vertexColors = random.Int(0, 7) == 0;
    // Origin is pixel (0, 0) inside the guard band, so a write slightly left of or above the
    // destination lands on guard pixels and shows up in Written.
    Vivra::FillTriangleFan(vertices, count, texture, Vivra::Color::White, 0, clip, canvas.Origin(),
                           canvas.Pitch(), formatCode, smooth, vertexColors);
    const PixelSet written = canvas.Written();
    for (const Pixel& p : written)
        EXPECT_TRUE(InsideClip(p, clip)) << "round " << round << ": pixel " << p.first << ", " << p.second;

    bool hasNaN = false;
    for (int i = 0; i < 3; ++i)
        hasNaN = hasNaN || std::isnan(vertices[i].x) || std::isnan(vertices[i].y);
    // Only a lone triangle must stay blank: with more vertices, triangles that don't use the NaN
    // vertex may still draw.
    if (count == 3 && hasNaN) {
        EXPECT_TRUE(written.empty()) << "round " << round << ": a NaN vertex drew";
    }
    return !written.empty();
}

TEST(RasterProperty, HostileStripsStayInsideTheClip)
{
    Vivra::InitTriangleFillTable();
    Vivra::BasicImageServices services;
    Hostile random(20240611);
    int drawn = 0;
    for (int round = 0; round < 4000; ++round) {
        const int tw = random.Int(1, 6);
        const int th = random.Int(1, 6);
        std::vector<uint32_t> texels(size_t(tw * th));
        for (uint32_t& t : texels)
            t = random.Word() | 0xFF000000u;
        auto texture = MakeTexture(services, texels, tw, th);
        // The pixel type must match the format's size, since the canvas derives its pitch from it.
        // Each format gets 1000 of the 4000 rounds.
        switch (round % 4) {
        case 0: drawn += CheckStrip<uint32_t>(random, texture.get(), 0x8888, round); break;
        case 1: drawn += CheckStrip<uint32_t>(random, texture.get(), 0x888, round); break;
        case 2: drawn += CheckStrip<uint16_t>(random, texture.get(), 0x565, round); break;
        default: drawn += CheckStrip<uint16_t>(random, texture.get(), 0x555, round); break;
        }
        // The checks in CheckStrip don't end the test by themselves, so this stops at the first
        // failing round.
        if (HasFailure())
            return;
    }
    // The draws must reach the routines often enough to mean something.
    EXPECT_GT(drawn, 400);
}

// The routines themselves, handed any records at all (as after a slope
// overflow), keep to the clip rectangle and read only inside the texture.
TEST(RasterProperty, RoutinesKeepToTheClipForAnyRecords)
{
    Vivra::InitTriangleFillTable();
    Hostile random(77);
    // Two rows of three texels; the 6 given to FillTexture is the texel count, not a height.
    const uint32_t texels[6] = {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112};
    const Vivra::FillTexture texture{texels, 3, 6};
    const Vivra::FillColor color{255, 255, 255, 255};
    for (int round = 0; round < 4000; ++round) {
        Vivra::FillVertex tri[3];
        for (Vivra::FillVertex& v : tri) {
            // Zeroes the colour members, which the loop doesn't set.
            v = Vivra::FillVertex{};
            // Whole-range words, or positions near the canvas in 16.16.
            v.x = random.Int(0, 2) ? random.Int(-40 * 65536, 80 * 65536) : int32_t(random.Word());
            v.y = random.Int(0, 2) ? random.Int(-40 * 65536, 80 * 65536) : int32_t(random.Word());
            v.u = int32_t(random.Word());
            v.v = int32_t(random.Word());
        }
        const int group = round % 4;
        const IntRect clip = random.Clip(32, 24);
        if (group < 2) {
            Canvas<uint32_t> canvas(32, 24, 8);
            // ReferenceFill splits such an index into group (index >> 5) and kind (index & 15).
            // Here 16 and 48 give groups 0 and 1, both kind 0, which stores the nearest texel
            // without blending.
            Vivra::TriangleFillTable[16 + 32 * group](tri, canvas.Origin(), canvas.Pitch(), &texture, &color, clip);
            for (const Pixel& p : canvas.Written())
                ASSERT_TRUE(InsideClip(p, clip)) << "round " << round;
        } else {
            Canvas<uint16_t> canvas(32, 24, 8);
            // Indices 80 and 112, groups 2 and 3, store 16-bit pixels and so need the narrower
            // canvas.
            Vivra::TriangleFillTable[16 + 32 * group](tri, canvas.Origin(), canvas.Pitch(), &texture, &color, clip);
            for (const Pixel& p : canvas.Written())
                ASSERT_TRUE(InsideClip(p, clip)) << "round " << round;
        }
    }
}

} // namespace

} // namespace raster_property_test
