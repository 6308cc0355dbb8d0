/*
 * Checks the geometry and the binary records of ObjDrawingParams and AnimationKey, along with the
 * quad and line helpers they are used with. Geometry tests start from the default quad, or set its
 * corners by hand, call one operation and compare the corners with hand-worked positions. Record
 * tests build the expected bytes with Bytes, then run the object through an in-memory stream with
 * written and read_back. Corners are numbered 0 to 3 as left top, right top, right bottom and left
 * bottom, and the expected numbers here depend on that order. A change to the record layout has to
 * be matched in colours, corners and default_record, since the golden strings are assembled from
 * them.
 */
#include "logic/obj_drawing_params.h"

#include "record_bytes.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "nelvo/math/line.h"
#include "nelvo/math/math.h"

#include <gtest/gtest.h>

#include <cmath>

namespace obj_drawing_params_test {

using logic_tests::Bytes;
using nelvo::brannoc::logic::AnimationKey;
using nelvo::brannoc::logic::ObjDrawingParams;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::Quad;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;

namespace {

// The subdivision's precision.
constexpr float tolerance = 0.1f;

// The text in what is appended to a failed check, so a failure inside expect_square tells which
// corner was off.
void expect_near(const Point& got, const Point& expected, const char* what = "")
{
    EXPECT_NEAR(got.x, expected.x, tolerance) << what;
    EXPECT_NEAR(got.y, expected.y, tolerance) << what;
}

// Takes the sides of an upright rectangle and spells out its corners in numbering order, so a quad
// with the right outline but rotated or mirrored corner numbers still fails.
void expect_square(const ObjDrawingParams& p, float left, float top, float right, float bottom)
{
    expect_near(p.corner(0), Point(left, top), "corner 0");
    expect_near(p.corner(1), Point(right, top), "corner 1");
    expect_near(p.corner(2), Point(right, bottom), "corner 2");
    expect_near(p.corner(3), Point(left, bottom), "corner 3");
}

// The third and fourth vertex values run from 0 to 1 along with x and y, so corner 0 gets (0, 0)
// and corner 2 gets (1, 1).
Quad square(float a, float b)
{
    return {Vivra::TriVertex{a, a, 0, 0, 0}, Vivra::TriVertex{b, a, 1, 0, 0}, Vivra::TriVertex{b, b, 1, 1, 0},
            Vivra::TriVertex{a, b, 0, 1, 0}};
}

// Returns the raw bytes as a std::string, which lets a whole record be compared with one
// EXPECT_EQ, embedded zero bytes included.
template <class T>
std::string written(const T& value)
{
    MemBuf buffer;
    OStream out(&buffer, nullptr);
    value.write(out);
    return buffer.str();
}

// Reads into a default-constructed T, so a field absent from the bytes shows up with its default.
// With left given, it reports how many bytes the read did not consume, which catches a reader that
// takes too much or too little.
template <class T>
T read_back(const std::string& bytes, std::size_t* left = nullptr)
{
    MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    T value;
    value.read(in);
    EXPECT_EQ(in.state(), 0u);
    if (left)
        *left = static_cast<std::size_t>(in.remaining());
    return value;
}

// Seven floats, 28 bytes. Brightness comes first, angle and scale come last, and the four between
// them stay zero in these tests.
Bytes colours(float brightness, float angle, float scale)
{
    return Bytes().f32(brightness).f32(0).f32(0).f32(0).f32(0).f32(angle).f32(scale);
}

// Eight floats, 32 bytes: the x and y of corners 0 to 3 of a square from (a, a) to (b, b), in the
// same order as square.
Bytes corners(float a, float b)
{
    return Bytes().f32(a).f32(a).f32(b).f32(a).f32(b).f32(b).f32(a).f32(b);
}

// The default record, laid out field by field.
Bytes default_record()
{
    // The version byte leads, because the reader needs it to know which trailing fields follow.
    // Size and anchor come after the corners, and the two mirror flags close the record.
    return Bytes()
        .u8(5)
        .append(colours(0, 0, 1.0f))
        .u8(0)
        .i32(0).i32(0).i32(0)
        .append(corners(-64, 64))
        .f32(128).f32(128)
        .f32(0.5f).f32(0.5f)
        .u8(0).u8(0);
}

} // namespace

// The first pair of lines is given by two points each, the second pair by a point and a direction.
// Directions (1, 0) and (-1, 0) are opposite yet parallel, so there is no crossing and the call
// must return false.
TEST(MathHelpers, SignAndLineCrossings)
{
    EXPECT_EQ(nelvo::math::sign(2.5f), 1.0f);
    EXPECT_EQ(nelvo::math::sign(-0.1f), -1.0f);
    EXPECT_EQ(nelvo::math::sign(0.0f), 0.0f);
    using nelvo::math::Line;
    Point x;
    EXPECT_TRUE(nelvo::math::intersect_lines(Line::through(Point(0, 0), Point(2, 2)),
                                             Line::through(Point(0, 2), Point(2, 0)), x));
    expect_near(x, Point(1, 1));
    EXPECT_FALSE(nelvo::math::intersect_lines(Line(Point(0, 0), Point(1, 0)), Line(Point(0, 1), Point(-1, 0)), x));
    // Both sides are small whole numbers, which floats hold exactly, so no tolerance is needed.
    EXPECT_EQ(Point(5, 7) - Point(2, 3), Point(3, 4));
}

TEST(QuadHelpers, EdgesCentresAndCornerTables)
{
    Quad q = square(0, 10);
    // An edge is the vector from its own corner to the next one, wrapping after 3: edge 3 goes
    // from (0, 10) back to (0, 0), giving (0, -10).
    EXPECT_EQ(nelvo::brannoc::logic::quad_edge(q, 0), Point(10, 0));
    EXPECT_EQ(nelvo::brannoc::logic::quad_edge(q, 3), Point(0, -10));
    // All four edges are 10 long here, and the tie goes to the lowest index.
    EXPECT_EQ(nelvo::brannoc::logic::quad_longest_edge(q), 0u);
    q[2].y = 30;
    EXPECT_EQ(nelvo::brannoc::logic::quad_longest_edge(q), 1u);  // 30 against 10, 22.4 and 10
    expect_near(nelvo::brannoc::logic::quad_centre(square(0, 10)), Point(5, 5));

    // The order of the two corners does not matter, and the pair 3 and 0 is the wrapping edge 3,
    // not edge 0.
    EXPECT_EQ(nelvo::brannoc::logic::edge_between(3, 0), 3u);
    EXPECT_EQ(nelvo::brannoc::logic::edge_between(0, 3), 3u);
    EXPECT_EQ(nelvo::brannoc::logic::edge_between(2, 1), 1u);
    EXPECT_EQ(nelvo::brannoc::logic::edge_between(0, 1), 0u);
    EXPECT_EQ(nelvo::brannoc::logic::edge_between(2, 3), 2u);
    using Bits = std::array<unsigned, 3>;
    EXPECT_EQ(nelvo::brannoc::logic::corner_bits(0), (Bits{0, 1, 0}));
    EXPECT_EQ(nelvo::brannoc::logic::corner_bits(3), (Bits{1, 0, 1}));
    using Pair = std::array<unsigned, 2>;
    // Corners 0 and 3 share one pair and corners 1 and 2 share the other, so the answer does not
    // alternate with the corner number.
    EXPECT_EQ(nelvo::brannoc::logic::corner_pair(0), (Pair{1, 3}));
    EXPECT_EQ(nelvo::brannoc::logic::corner_pair(1), (Pair{0, 2}));
    EXPECT_EQ(nelvo::brannoc::logic::corner_pair(2), (Pair{0, 2}));
    EXPECT_EQ(nelvo::brannoc::logic::corner_pair(3), (Pair{1, 3}));
}

TEST(ObjDrawingParams, DefaultQuadMapsItsCentreAndCorners)
{
    ObjDrawingParams p;
    EXPECT_EQ(p.corner(0), Point(-64, -64));
    EXPECT_EQ(p.corner(2), Point(64, 64));
    // The point is a fraction of the picture. With a size of 128, 0.25 lands at -64 + 0.25 * 128 =
    // -32 and 0.75 at 32.
    expect_near(p.map_point(Point(0.5f, 0.5f), 128, 128), Point(0, 0));
    expect_near(p.map_point(Point(0.25f, 0.75f), 128, 128), Point(-32, 32));
    expect_near(p.map_box_point(Point(1, 1)), Point(64, 64));
}

// In a perspective mapping the centre of the box goes to the crossing of the diagonals. Averaging
// the four corners would give (0, 50) instead, so this tells a true perspective mapping from a
// bilinear one.
TEST(ObjDrawingParams, PerspectiveQuadMapsThroughItsVanishingPoints)
{
    // A trapezoid narrowing upwards: the box's middle row lies above the
    // halfway height, where the diagonals cross.
    ObjDrawingParams p;
    p.corner(0) = Point(-50, 0);
    p.corner(1) = Point(50, 0);
    p.corner(2) = Point(100, 100);
    p.corner(3) = Point(-100, 100);
    // Diagonals (-50,0)-(100,100) and (50,0)-(-100,100) cross at (0, 100/3).
    expect_near(p.map_box_point(Point(0.5f, 0.5f)), Point(0, 100.0f / 3));
}

// The first argument picks a pair of opposite edges, 0 for edges 0 and 2, 1 for edges 1 and 3. The
// result starts at the given point and has a direction of length one.
TEST(ObjDrawingParams, VanishingLinesOfTheEdgePairs)
{
    ObjDrawingParams p;
    p.corner(0) = Point(-50, 0);
    p.corner(1) = Point(50, 0);
    p.corner(2) = Point(100, 100);
    p.corner(3) = Point(-100, 100);
    // Edges 1 and 3 meet at (0, -100); the line from (30, 50) runs toward it.
    nelvo::math::Line toward = p.vanishing_line(1, Point(30, 50));
    expect_near(toward.point, Point(30, 50));
    // From (30, 50) to the meeting point (0, -100) the step is (-30, -150); dividing by its
    // length, about 153, gives the expected direction.
    float n = std::sqrt(30.0f * 30.0f + 150.0f * 150.0f);
    EXPECT_NEAR(toward.direction.x, -30 / n, 1e-5f);
    EXPECT_NEAR(toward.direction.y, -150 / n, 1e-5f);
    // Edges 0 and 2 are parallel: the line runs along them.
    nelvo::math::Line along = p.vanishing_line(0, Point(30, 50));
    expect_near(along.point, Point(30, 50));
    // Parallel edges have no meeting point to aim at, so either sense along them is accepted and
    // the sign is dropped.
    EXPECT_NEAR(std::fabs(along.direction.x), 1, 1e-6f);
    EXPECT_NEAR(along.direction.y, 0, 1e-6f);
}

// Tripling keeps the centre in place: the unit square has its centre at 0.5 and reaches 0.5 to
// each side, which becomes 1.5, hence -1 to 2.
TEST(ObjDrawingParams, TripleGrowsAboutTheCentre)
{
    ObjDrawingParams p;
    p.corner(0) = Point(0, 0);
    p.corner(1) = Point(1, 0);
    p.corner(2) = Point(1, 1);
    p.corner(3) = Point(0, 1);
    ASSERT_TRUE(p.triple());
    expect_square(p, -1, -1, 2, 2);

    // Four corners on one line enclose no area. The call then has to return false and leave the
    // corners as they were.
    ObjDrawingParams flat;
    for (unsigned i = 0; i < 4; ++i)
        flat.corner(i) = Point(static_cast<float>(i), 0);
    EXPECT_FALSE(flat.triple());
    EXPECT_EQ(flat.corner(3), Point(3, 0));
}

TEST(ObjDrawingParams, ScaleAngleAndRescale)
{
    ObjDrawingParams p;
    EXPECT_TRUE(p.set_scale(2));
    expect_square(p, -128, -128, 128, 128);
    EXPECT_EQ(p.scale(), 2);
    // The scale is absolute, not a factor on top of the current one: setting 2 again keeps the
    // half size at 128 instead of doubling it to 256.
    EXPECT_TRUE(p.set_scale(2));
    expect_square(p, -128, -128, 128, 128);

    ObjDrawingParams turned;
    const float pi = 3.14159265f;
    EXPECT_TRUE(turned.set_angle(pi / 4));
    // After a turn of 45 degrees the quad is the upright box around the turned picture, so its
    // half size grows from 64 to the half diagonal, about 90.5.
    const float r = 64 * std::sqrt(2.0f);
    expect_square(turned, -r, -r, r, r);
    EXPECT_FLOAT_EQ(turned.angle(), pi / 4);

    // Extents per side grow 0.5, 1.5 (one tripling) and 4.5, 13.5 (three).
    for (float factor : {3.0f, 10.0f}) {
        ObjDrawingParams q;
        EXPECT_TRUE(q.rescale(factor, factor, Point(0.5f, 0.5f)));
        const float half = 64 * factor;
        expect_square(q, -half, -half, half, half);
    }
    // Pivot at the top-left: the old anchor becomes the new picture's corner 0.
    ObjDrawingParams q;
    // The default anchor sits at the centre, which is at (0, 0). That spot is kept and becomes the
    // top left of a picture now 256 by 128.
    EXPECT_TRUE(q.rescale(2, 1, Point(0, 0)));
    expect_square(q, 0, 0, 256, 128);
}

// At 0.005 the 128 long edges would shrink to 0.64. The call reports failure and must leave both
// the stored scale and the corners untouched, so a caller can carry on with the old picture.
TEST(ObjDrawingParams, ScaleThatWouldCollapseAnEdgeFails)
{
    ObjDrawingParams p;
    EXPECT_FALSE(p.set_scale(0.005f));
    EXPECT_EQ(p.scale(), 1);
    expect_square(p, -64, -64, 64, 64);
    EXPECT_EQ(p.corner(0), Point(-64, -64));
}

TEST(ObjDrawingParams, SetRectKeepsTheNewAnchorInPlace)
{
    ObjDrawingParams p;
    // An anchor of one half on both axes centres the new 256 by 128 rectangle on the origin.
    p.set_rect(Point(256, 128), Point(0.5f, 0.5f));
    expect_square(p, -128, -64, 128, 64);
    EXPECT_EQ(p.size(), Point(256, 128));
    // Too small a rect: the quad keeps its size and the values are stored.
    ObjDrawingParams tiny;
    tiny.set_rect(Point(0.1f, 0.1f), Point(0.5f, 0.5f));
    expect_square(tiny, -64, -64, 64, 64);
    // The stored size and the quad can therefore disagree after a call like this; code that needs
    // the drawn extent has to look at the corners.
    EXPECT_EQ(tiny.size(), Point(0.1f, 0.1f));
}

TEST(ObjDrawingParams, EdgeHandles)
{
    ObjDrawingParams p;
    // Both ends move outwards by the full amount, so an edge of 128 becomes 148 long.
    p.stretch_edge(0, 10);  // edge line 0: corner 0 to corner 1
    expect_near(p.corner(0), Point(-74, -64));
    expect_near(p.corner(1), Point(74, -64));
    // Sliding moves both ends the same way along the line, here by 6 to the right, and keeps the
    // length of 128.
    p.slide_edge(2, 6);  // edge line 2: corner 3 to corner 2
    expect_near(p.corner(3), Point(-58, 64));
    expect_near(p.corner(2), Point(70, 64));
    // Shrinking an edge past nothing leaves it one pixel long.
    ObjDrawingParams q;
    // Moving both ends inwards by 100 would turn the 128 long edge inside out, at -72, so the
    // length is held at 1.
    q.stretch_edge(0, -100);
    EXPECT_NEAR(q.corner(1).x - q.corner(0).x, 1, 1e-3f);
    // A corner never reaches the crossing with the opposite edge's line.
    ObjDrawingParams r;
    r.corner(2) = Point(32, 64);
    r.corner(3) = Point(-32, 64);  // left and right lines meet at (0, 192)
    // The line points upwards, so a negative amount pushes both corners down towards the crossing.
    // Going beyond y = 192 would swap the left and right sides of the quad.
    r.slide_edge(1, -1000);        // edge line 1 runs from corner 2 up to corner 1
    EXPECT_LT(r.corner(2).y, 192);
    EXPECT_LT(r.corner(1).y, 192);
}

TEST(ObjDrawingParams, EdgeLinesRunFromTheirFirstCornerDiagonalsIncluded)
{
    const ObjDrawingParams p;  // corners (±64, ±64)
    const float h = std::sqrt(0.5f);
    const struct {
        unsigned line;
        Point from, direction;
    } cases[] = {
        {0, {-64, -64}, {1, 0}}, {1, {64, 64}, {0, -1}},  {2, {-64, 64}, {1, 0}},
        {3, {-64, 64}, {0, -1}}, {4, {-64, 64}, {h, -h}}, {5, {64, 64}, {-h, -h}},
    };
    for (const auto& c : cases) {
        const nelvo::math::Line line = p.edge_line(c.line);
        expect_near(line.point, c.from);
        expect_near(line.direction, c.direction);
    }
}

// The size adds up as 1 version byte, 28 for the colours, 1 flag, 12 for the tint, 32 for the
// corners, 8 for the size, 8 for the anchor and 2 mirror flags.
TEST(ObjDrawingParams, DefaultRecordIs92BytesOfVersion5)
{
    const std::string golden = default_record().data();
    ASSERT_EQ(golden.size(), 92u);
    EXPECT_EQ(written(ObjDrawingParams()), golden);
    ObjDrawingParams back = read_back<ObjDrawingParams>(golden);
    EXPECT_EQ(written(back), golden);
}

TEST(ObjDrawingParams, OlderRecordsTakeTheDefaults)
{
    // Version 3: no size, anchor or mirror flags.
    const std::string v3 = Bytes()
                               .u8(3)
                               .append(colours(0.25f, 0, 2))
                               .u8(1)
                               .i32(10).i32(-20).i32(30)
                               .append(corners(-10, 10))
                               .data();
    // Starts at a value the check below would reject, so the 4 must come from the read. It equals
    // the length of "tail", showing that a version 3 read stops after the corners.
    std::size_t left = 1;
    ObjDrawingParams p3 = read_back<ObjDrawingParams>(v3 + "tail", &left);
    EXPECT_EQ(left, 4u);
    EXPECT_EQ(p3.size(), Point(128, 128));
    EXPECT_EQ(p3.anchor(), Point(0.5f, 0.5f));
    EXPECT_FALSE(p3.mirror_x);
    EXPECT_FALSE(p3.mirror_y);
    EXPECT_EQ(p3.brightness, 0.25f);
    EXPECT_TRUE(p3.tinted);
    EXPECT_EQ(p3.tint[1], -20);
    EXPECT_EQ(p3.scale(), 2);
    // The corners come back as stored, although the record also holds a scale of 2; reading does
    // not apply the scale again.
    EXPECT_EQ(p3.corner(2), Point(10, 10));
    // Writing does not keep the old version: the record goes out as version 5 with the defaults
    // filled in.
    EXPECT_EQ(written(p3), Bytes()
                               .u8(5)
                               .append(colours(0.25f, 0, 2))
                               .u8(1)
                               .i32(10).i32(-20).i32(30)
                               .append(corners(-10, 10))
                               .f32(128).f32(128).f32(0.5f).f32(0.5f)
                               .u8(0).u8(0)
                               .data());

    // Version 4: size and anchor, no mirror flags.
    const Bytes v4_body = Bytes().append(colours(0, 1, 1)).u8(0).i32(0).i32(0).i32(0).append(corners(0, 50))
                              .f32(100).f32(50).f32(0).f32(1);
    ObjDrawingParams p4 = read_back<ObjDrawingParams>(Bytes().u8(4).append(v4_body).data() + "zz", &left);
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(p4.size(), Point(100, 50));
    EXPECT_EQ(p4.anchor(), Point(0, 1));
    EXPECT_EQ(p4.angle(), 1);
    EXPECT_FALSE(p4.mirror_x);
    // The version 4 body is a prefix of the version 5 one, so the upgrade changes the first byte
    // and appends two zero flags.
    EXPECT_EQ(written(p4), Bytes().u8(5).append(v4_body).u8(0).u8(0).data());
}

TEST(ObjDrawingParams, ShortRecordRaisesTheStreamError)
{
    // The corners begin at byte 42, so 50 bytes end right after corner 0 and the read runs dry at
    // corner 1.
    const std::string bytes = default_record().data().substr(0, 50);
    MemBuf buffer;
    buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    IStream in(&buffer, nullptr);
    ObjDrawingParams p;
    EXPECT_THROW(p.read(in), nelvo::io::Failure);
}

// The 214 bytes are 1 for the version, 21 for the plain fields, 92 for each of the two quads and 8
// for the text, which is four more than its characters.
TEST(AnimationKey, RecordWithLightingImageIs214Bytes)
{
    AnimationKey key(1, 2, Point(3, 4), 5, true);
    key.lighting_image() = "lamp";
    key.shadow_quad.mirror_y = true;
    std::string shadow = default_record().data();
    // The last byte of a drawing record is mirror_y. Setting it in the shadow alone would expose a
    // key that writes its two quads in the wrong order.
    shadow.back() = 1;
    const std::string golden = Bytes()
                                   .u8(1)
                                   .u32(1).i32(2).f32(3).f32(4).i32(5).u8(1)
                                   .append(default_record())
                                   .bytes(shadow)
                                   .text("lamp")
                                   .data();
    ASSERT_EQ(golden.size(), 214u);
    EXPECT_EQ(written(key), golden);

    AnimationKey back = read_back<AnimationKey>(golden);
    EXPECT_EQ(back.window_index, 1u);
    EXPECT_EQ(back.plane_index, 2);
    EXPECT_EQ(back.position, Point(3, 4));
    EXPECT_EQ(back.level, 5);
    EXPECT_TRUE(back.visible);
    EXPECT_TRUE(back.shadow_quad.mirror_y);
    EXPECT_EQ(back.lighting_image(), "lamp");

    AnimationKey fresh;
    EXPECT_EQ(fresh.plane_index, -1);
    EXPECT_FALSE(fresh.visible);
    fresh.set_window_index(7);
    EXPECT_EQ(fresh.window_index, 7u);
}

// The key and its nested quads carry versions of their own, so a version 0 key may hold one quad
// of version 5 and one of version 3.
TEST(AnimationKey, Version0HasNoLightingImage)
{
    const Bytes v3_quad = Bytes().u8(3).append(colours(0, 0, 1)).u8(0).i32(0).i32(0).i32(0).append(corners(-64, 64));
    const std::string v0 = Bytes()
                               .u8(0)
                               .u32(0).i32(-1).f32(0).f32(0).i32(0).u8(1)
                               .append(default_record())
                               .append(v3_quad)
                               .data();
    std::size_t left = 1;
    AnimationKey key;
    key.lighting_image() = "stale";
    {
        // The stream is set up by hand because read_back would start from a fresh key, and the
        // stale text has to be there beforehand to show that reading clears it.
        MemBuf buffer;
        const std::string bytes = v0 + "xy";
        buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        IStream in(&buffer, nullptr);
        key.read(in);
        EXPECT_EQ(in.state(), 0u);
        left = static_cast<std::size_t>(in.remaining());
    }
    EXPECT_EQ(left, 2u);
    EXPECT_EQ(key.lighting_image(), "");
    EXPECT_EQ(key.shadow_quad.size(), Point(128, 128));
    // The rewritten key is version 1, its shadow quad has grown to a full version 5 record, and an
    // empty text is written where version 0 had none.
    EXPECT_EQ(written(key), Bytes()
                                .u8(1)
                                .u32(0).i32(-1).f32(0).f32(0).i32(0).u8(1)
                                .append(default_record())
                                .append(default_record())
                                .text("")
                                .data());
}

} // namespace obj_drawing_params_test
