/*
 * Checks which calls the drawing context makes on its target image once translation, clip, scale,
 * colour and draw mode have been applied. A context is put on a recording image, told to draw, and
 * the text records left in the target's calls are compared with the expected ones, in number,
 * order and arguments. The table-driven tests make new images and a new context for each row, so
 * state set by one row cannot reach the next. Text takes another path: the context hands it to a
 * font, and a fake font records what it was given.
 */
#include "engine/graphics/Graphics.h"

#include "engine/graphics/Truncate.h"
#include "support/fake_font.h"
#include "support/recording_image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace graphics_test {

namespace {

using testing_support::RecordingImage;
using Vivra::Color;
using Vivra::Graphics;
using Vivra::IntRect;
using Vivra::Transform;
using Calls = std::vector<std::string>;

// Converting an out-of-range double or a NaN with a plain cast is undefined in C++, so the
// function has to fix a result, INT32_MIN. The limits apply after truncation: 2147483647.9 still
// fits as INT32_MAX, while 2147483648.0 is the first value too large.
TEST(Truncation, TowardZeroAndIndefiniteOutsideTheRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        int32_t expected;
    } cases[] = {
        {-0.5, 0},           {-1.5, -1},         {2.9, 2},          {-2.9, -2},
        {2147483647.9, INT32_MAX}, {-2147483648.9, INT32_MIN}, {2147483648.0, INT32_MIN},
        {-2147483649.0, INT32_MIN}, {3e9, INT32_MIN}, {nan, INT32_MIN}, {inf, INT32_MIN}, {-inf, INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Vivra::TruncToInt32(c.value), c.expected) << c.value;
}

// One row: what is done to a fresh context on a target of the given size, and
// the exact slot calls that must reach the target.
struct Case {
    const char* name;
    // The size also sets the starting clip, (0, 0, width, height), and so decides which edges cut
    // the drawing.
    int targetWidth;
    int targetHeight;
    // Sets up the state and draws. The source is 10 × 5; rows that draw no image ignore it.
    std::function<void(Graphics&, RecordingImage& source)> draw;
    // An empty list means that nothing may reach the target.
    Calls expected;
};

// The colour recorded for images while tinting is off, even though a new context's own colour is
// black.
const char* const kWhite = "#255,255,255,255";

TEST(Graphics, TranslatesAndClipsIntoSlotCalls)
{
    const std::string white = kWhite;
    const Case cases[] = {
        {"alpha 0, normal mode", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // A fill or an outline with alpha 0 is dropped before it reaches the target.
             g.SetColor(Color(1, 2, 3, 0));
             g.FillRect(0, 0, 4, 4);
             g.DrawRect(0, 0, 4, 4);
         },
         {}},
        {"alpha 0, additive mode", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // The same holds in additive mode; the draw mode does not bring the call back.
             g.SetColor(Color(1, 2, 3, 0));
             g.SetDrawMode(1);
             g.FillRect(0, 0, 4, 4);
             g.DrawRect(0, 0, 4, 4);
         },
         {}},
        {"translation -0.5 truncates toward zero", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // Rounding down would start the fill at -1 and leave only 3 of its 4 columns.
             g.transX = -0.5f;
             g.FillRect(0, 0, 4, 4);
         },
         {"FillRect (0,0,4,4) #0,0,0,255 m0"}},
        {"translation -1.5 starts at -1, clipped to 0", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // The fill covers columns -1 to 2, of which 0 to 2 remain.
             g.transX = -1.5f;
             g.FillRect(0, 0, 4, 4);
         },
         {"FillRect (0,0,3,4) #0,0,0,255 m0"}},
        {"fill wholly outside reaches the slot empty", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // The colour and mode are unusual on purpose: the call is made with an empty
             // rectangle and still carries both.
             g.SetColor(Color(9, 8, 7, 6));
             g.SetDrawMode(2);
             g.FillRect(20, 20, 4, 4);
         },
         {"FillRect (0,0,0,0) #9,8,7,6 m2"}},
        {"outline inside the clip is one DrawRect", 10, 10,
         [](Graphics& g, RecordingImage&) { g.DrawRect(0, 0, 9, 9); },
         {"DrawRect (0,0,9,9) #0,0,0,255 m0"}},
        // The right edge (10, 1, 1, 8) only touches the clip: the intersection
        // of touching rectangles is a zero-width one at the seam.
        {"outline past the clip is four fills", 10, 10,
         [](Graphics& g, RecordingImage&) { g.DrawRect(0, 0, 10, 9); },
         {"FillRect (0,0,10,1) #0,0,0,255 m0", "FillRect (0,9,10,1) #0,0,0,255 m0",
          "FillRect (0,1,1,8) #0,0,0,255 m0", "FillRect (10,1,0,8) #0,0,0,255 m0"}},
        {"translated outline", 20, 20,
         [](Graphics& g, RecordingImage&) {
             // The corner moves from (1, 1) to (4, 5) and the size stays. An outline reaches one
             // pixel beyond its width and height, here to column 9 and row 10, well inside the
             // target.
             g.Translate(3, 4);
             g.DrawRect(1, 1, 5, 5);
         },
         {"DrawRect (4,5,5,5) #0,0,0,255 m0"}},
        {"line clipped at the right edge", 50, 50,
         [](Graphics& g, RecordingImage&) { g.DrawLine(0, 0, 100, 50); },
         {"DrawLine 0,0 49,24.5 #0,0,0,255 m0"}},
        {"line clipped at the top, ends exchanged", 50, 50,
         [](Graphics& g, RecordingImage&) { g.DrawLine(10, 20, 20, -20); },
         {"DrawLine 15,0 10,20 #0,0,0,255 m0"}},
        {"line wholly left of the clip", 50, 50,
         [](Graphics& g, RecordingImage&) {
             // The clip spans columns 10 to 29 and the line ends at x 5, so it is rejected
             // although its rows cross those of the clip.
             g.IntersectClip(10, 10, 20, 20);
             g.DrawLine(0, 0, 5, 30);
         },
         {}},
        {"line with both ends below the clip", 50, 50,
         [](Graphics& g, RecordingImage&) {
             // Both ends, at y 40 and 35, lie below the clip's last row, 29.
             g.IntersectClip(10, 10, 20, 20);
             g.DrawLine(15, 40, 20, 35);
         },
         {}},
        {"line of colour alpha 0 is still drawn", 50, 50,
         [](Graphics& g, RecordingImage&) {
             // Unlike fills and outlines, lines are not dropped for a colour with alpha 0.
             g.SetColor(Color(1, 2, 3, 0));
             g.Translate(1, 1);
             g.DrawLine(0, 0, 3, 3);
         },
         {"DrawLine 1,1 4,4 #1,2,3,0 m0"}},
        {"plain image clipped on the left", 10, 10,
         [](Graphics& g, RecordingImage& src) { g.DrawImage(&src, -2, 3); },
         {"Blit img @0,3 (2,0,8,5) " + white + " m0"}},
        {"tinted image with a source", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // With tinting on, the image is recorded with the context's colour instead of white.
             g.SetTintImages(true);
             g.SetColor(Color(10, 20, 30, 40));
             g.SetDrawMode(1);
             g.Translate(2, 2);
             g.DrawImage(&src, 1, 1, IntRect(1, 1, 3, 3));
         },
         {"Blit img @3,3 (1,1,3,3) #10,20,30,40 m1"}},
        {"mirror with 3 columns clipped off", 20, 20,
         [](Graphics& g, RecordingImage& src) { g.DrawImageMirror(&src, -3, 0, IntRect(0, 0, 10, 5)); },
         {"BlitMirrored img @0,0 (0,0,7,5) " + white + " m0"}},
        {"mirror with 3 columns clipped off on the right", 20, 20,
         [](Graphics& g, RecordingImage& src) { g.DrawImageMirror(&src, 13, 0, IntRect(0, 0, 10, 5)); },
         {"BlitMirrored img @13,0 (3,0,7,5) " + white + " m0"}},
        {"mirror switched off is a plain image", 20, 20,
         [](Graphics& g, RecordingImage& src) { g.DrawImageMirror(&src, 1, 2, IntRect(0, 0, 4, 4), false); },
         {"Blit img @1,2 (0,0,4,4) " + white + " m0"}},
        {"image at a float position", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // The position keeps its fraction, 1 + 0.25 and 2 + 0.5. The source is not cut here;
             // the clip goes along as a rectangle for the target to apply.
             g.Translate(1, 2);
             g.DrawImageAt(&src, 0.25f, 0.5f);
         },
         {"BlitAt img @1.25,2.5 (0,0,10,5) (0,0,20,20) " + white + " m0"}},
        {"scaled image ignores the context's scale", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // The size is given by the caller, so 40 × 50 is kept and only the translation is
             // added: (2 + 1, 3 + 1). The part beyond the 20 × 20 target is left to the clip that
             // is passed on.
             g.scaleX = 3;
             g.Translate(1, 1);
             g.DrawImageScaled(&src, 2, 3, 40, 50);
         },
         {"StretchBlit img (3,4,40,50) (0,0,10,5) (0,0,20,20) " + white + " m0 off"}},
        {"scaled mirror", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             g.DrawImageScaledMirror(&src, IntRect(1, 2, 30, 40), IntRect(1, 1, 2, 2));
         },
         {"StretchBlitMirrored img (1,2,30,40) (1,1,2,2) (0,0,20,20) " + white + " m0 off"}},
        {"rotation about the middle of the source", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // The centre is half the size in whole numbers: 7 ÷ 2 = 3 and 3 ÷ 2 = 1. Without a
             // source rectangle the whole 10 × 5 image counts, which gives 5 and 2.
             const IntRect s(0, 0, 7, 3);
             g.DrawImageRotated(&src, 4, 5, 0.5, &s);
             g.DrawImageRotated(&src, 4, 5, 0.25);
         },
         {"BlitRotated img @4,5 (0,0,7,3) (0,0,20,20) " + white + " m0 a0.5 3,1",
          "BlitRotated img @4,5 (0,0,10,5) (0,0,20,20) " + white + " m0 a0.25 5,2"}},
        {"matrix with smoothing", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // The translation goes into the position, (2.5 + 1, 3 + 1); the matrix itself arrives
             // unchanged.
             Vivra::Matrix3x3 m;
             m.Scale(2, 3);
             g.SetSmoothing(true);
             g.Translate(1, 1);
             g.DrawImageMatrix(&src, m, IntRect(0, 0, 4, 4), 2.5f, 3);
         },
         {"BlitTransformed img @3.5,4 [2 0 0 0 3 0 0 0 1] (0,0,20,20) " + white + " m0 (0,0,4,4) on"}},
        {"triangles take the translation apart", 20, 20,
         [](Graphics& g, RecordingImage& src) {
             // The vertices are passed on as they are and the translation travels as the separate
             // pair 2,3.
             const Vivra::TriVertex tri[3] = {{0, 0, 0, 0, 0}, {4, 0, 1, 0, 0}, {0, 4, 0, 1, 0}};
             g.Translate(2, 3);
             g.DrawTexturedTriangles(&src, tri, 1);
         },
         {"BlitTexturedTriangles img 0,0,0,0 4,0,1,0 0,4,0,1 (0,0,20,20) " + white + " m0 2,3 off"}},
        {"push, clip, pop restores the clip", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // The second fill must cover the whole target again. A clip can only be narrowed by
             // intersecting, so restoring a saved state is how the test gets the wider one back.
             g.PushState();
             g.IntersectClip(2, 2, 3, 3);
             g.FillRect(0, 0, 10, 10);
             g.PopState();
             g.FillRect(0, 0, 10, 10);
         },
         {"FillRect (2,2,3,3) #0,0,0,255 m0", "FillRect (0,0,10,10) #0,0,0,255 m0"}},
        {"the clip is translated and truncated", 10, 10,
         [](Graphics& g, RecordingImage&) {
             // 2 + 1.5 = 3.5 is truncated to 3 and the width stays 4. The clip is held in target
             // coordinates, so setting the translation back to 0 afterwards does not move it.
             g.transX = 1.5f;
             g.IntersectClip(2, 3, 4, 5);
             g.transX = 0;
             g.FillRect(0, 0, 10, 10);
         },
         {"FillRect (3,3,4,5) #0,0,0,255 m0"}},
    };
    for (const Case& c : cases) {
        RecordingImage target(c.targetWidth, c.targetHeight, "target");
        // The size matters to the rows above: an image drawn at x -2 keeps 10 - 2 = 8 columns.
        RecordingImage source(10, 5);
        Graphics g(&target);
        c.draw(g, source);
        EXPECT_EQ(target.calls, c.expected) << c.name;
    }
}

TEST(Graphics, ScaledImagesKeepTheScaleOrigin)
{
    RecordingImage target(100, 100, "target");
    RecordingImage source(5, 5);
    Graphics g(&target);
    // A position is scaled about the origin, (x - origin) × scale + origin. With the origin at 0,
    // 10 becomes 20; with the origin at 100 it becomes (10 - 100) × 2 + 100 = -80. The size, 5 × 2
    // = 10, does not depend on the origin.
    g.scaleX = g.scaleY = 2;
    g.DrawImage(&source, 10, 10);
    g.scaleOrigX = g.scaleOrigY = 100;
    // Turns the last field of the record from off to on, and stays set for the third image.
    g.SetStretchQuick(true);
    g.DrawImage(&source, 10, 10);
    // Position floored and size rounded up: ⌊3 × 1.5⌋ = 4, ⌈5 × 1.5⌉ = 8.
    g.scaleOrigX = g.scaleOrigY = 0;
    g.scaleX = g.scaleY = 1.5f;
    g.DrawImage(&source, 3, 3);
    const std::string tail = " (0,0,5,5) (0,0,100,100) #255,255,255,255 m0";
    EXPECT_EQ(target.calls, (Calls{"StretchBlit img (20,20,10,10)" + tail + " off",
                                   "StretchBlit img (-80,-80,10,10)" + tail + " on",
                                   "StretchBlit img (4,4,8,8)" + tail + " on"}));
}

TEST(Graphics, DefaultsAndTheContextWithoutATarget)
{
    RecordingImage target(30, 20);
    // Set before the context is made, which is expected to report its target as accelerated.
    target.acceleratedTarget = true;
    Graphics g(&target);
    EXPECT_EQ(g.destImage, &target);
    EXPECT_EQ(g.clipRect, IntRect(0, 0, 30, 20));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_EQ(g.GetFont(), nullptr);
    EXPECT_EQ(g.GetDrawMode(), 0);
    EXPECT_EQ(g.transX, 0.0f);
    EXPECT_EQ(g.scaleX, 1.0f);
    EXPECT_FALSE(g.tintImages);
    EXPECT_FALSE(g.IsStretchQuick());
    EXPECT_TRUE(g.colorCodes);
    EXPECT_FALSE(g.smoothing);
    EXPECT_TRUE(g.accelerated);

    // A context without a target points at the shared nullImage instead of holding a null pointer,
    // and its clip is empty.
    Graphics none;
    EXPECT_EQ(none.destImage, &Vivra::nullImage);
    EXPECT_EQ(none.clipRect, IntRect(0, 0, 0, 0));
    EXPECT_FALSE(none.accelerated);
    // Draws nowhere: the base slots of nullImage do nothing.
    none.FillRect(0, 0, 5, 5);
    none.DrawRect(0, 0, 5, 5);
    none.DrawLine(0, 0, 5, 5);
    // Here target is the source of the draw, so its list of calls must stay empty.
    none.DrawImage(&target, 0, 0);
    EXPECT_TRUE(target.calls.empty());
}

TEST(Graphics, PopOnAnEmptyStackAndClones)
{
    RecordingImage target(10, 10);
    Graphics g(&target);
    g.Translate(2, 3);
    g.SetColor(Color(1, 2, 3, 4));
    g.IntersectClip(0, 0, 5, 5);
    // A pop without a matching push is harmless: the translation, colour and clip set above must
    // all survive it.
    g.PopState();   // nothing saved: nothing changes
    EXPECT_EQ(g.transX, 2.0f);
    EXPECT_EQ(g.transY, 3.0f);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    // The clip was given as (0, 0, 5, 5) after the translation by (2, 3).
    EXPECT_EQ(g.clipRect, IntRect(2, 3, 5, 5));

    // The translation, colour and mode are all changed after the push, so the checks below fail if
    // a pop leaves out one of them.
    g.PushState();
    g.Translate(1, 1);
    g.SetColor(Color::White);
    g.SetDrawMode(2);
    g.PopState();
    EXPECT_EQ(g.transX, 2.0f);
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(g.GetDrawMode(), 0);

    // A clone has the whole state and no saved states of its own.
    g.PushState();
    g.Translate(5, 5);
    // Made while g still has a saved state with transX 2. The copy starts from the current 2 + 5 =
    // 7 and draws on the same target image, not on a copy of it.
    std::unique_ptr<Graphics> copy = g.Clone();
    EXPECT_EQ(copy->transX, 7.0f);
    EXPECT_EQ(copy->clipRect, IntRect(2, 3, 5, 5));
    EXPECT_EQ(copy->destImage, &target);
    // If the saved states had been cloned too, this would take transX back to 2.
    copy->PopState();
    EXPECT_EQ(copy->transX, 7.0f);
}

TEST(Graphics, DrawStringGoesToTheFontUntranslated)
{
    RecordingImage target(40, 30);
    Graphics g(&target);
    g.DrawString(u"no font", 1, 2);   // nothing, no crash

    testing_support::FakeFont font;
    // The context keeps a plain pointer to the font, so the font must live as long as strings are
    // drawn with it.
    g.SetFont(&font);
    g.Translate(5, 6);
    g.SetColor(Color(7, 8, 9, 10));
    g.DrawString(u"hi", 1, 2);
    ASSERT_EQ(font.paints.size(), 1u);
    // The translation by (5, 6) is not added to the position. A font is handed the context as well
    // and can read the translation from there.
    EXPECT_EQ(font.paints[0].x, 1);
    EXPECT_EQ(font.paints[0].y, 2);
    EXPECT_EQ(font.paints[0].text, u"hi");
    EXPECT_EQ(font.paints[0].color, Color(7, 8, 9, 10));
    // The clip is the context's own, here the whole target.
    EXPECT_EQ(font.paints[0].clip, IntRect(0, 0, 40, 30));
    EXPECT_TRUE(target.calls.empty());
}

// Which operation each kind of transform reaches, for a 20 × 10 source drawn
// at (50, 40): hw = 10, hh = 5.
TEST(Graphics, TransformReachesTheCheapestOperation)
{
    const std::string white = kWhite;
    // The part several records share: the source rectangle, the clip, the colour and the mode.
    const std::string tail = " (0,0,20,10) (0,0,100,100) " + white + " m0";
    const struct {
        const char* name;
        // Builds the transform step by step; the order of the steps matters, since a scale after a
        // translation also scales the offset.
        std::function<void(Transform&)> build;
        // Keeps fractions in the position. The same rotation lands at 49.5,46.5 when smooth and at
        // 49,46 when not, and a plain move goes to BlitAt instead of Blit.
        bool smooth;
        // Together with smooth, this sends even a plain translation through the full matrix
        // operation.
        bool acceleratedTarget;
        std::string expected;
    } cases[] = {
        // Translate (3, 4) then Scale (-2, 1) is complex: [[-2, 0, -6], [0, 1, 4]].
        {"complex", [](Transform& t) { t.Translate(3, 4); t.Scale(-2, 1); }, false, false,
         "BlitTransformed img @50,40 [-2 0 -6 0 1 4 0 0 1] (0,0,100,100) " + white + " m0 (0,0,20,10) off"},
        {"smooth on the accelerated target", [](Transform& t) { t.Translate(5, 6); }, true, true,
         "BlitTransformed img @50,40 [1 0 5 0 1 6 0 0 1] (0,0,100,100) " + white + " m0 (0,0,20,10) off"},
        // rx = 10 − 2 = 8, ry = 5 − 3 = 2; px = 50 + 7 − 8 + 0.5, py = 40 + 8 − 2 + 0.5.
        {"rotation, smooth",
         [](Transform& t) { t.Translate(2, 3); t.RotateRad(0.5f); t.Translate(7, 8); }, true, false,
         "BlitRotated img @49.5,46.5" + tail + " a0.5 8,2"},
        {"rotation, not smooth",
         [](Transform& t) { t.Translate(2, 3); t.RotateRad(0.5f); t.Translate(7, 8); }, false, false,
         "BlitRotated img @49,46" + tail + " a0.5 8,2"},
        {"rotation, smooth, plain target",
         [](Transform& t) { t.RotateRad(0.25f); }, true, false,
         "BlitRotated img @40.5,35.5" + tail + " a0.25 10,5"},
        // x = 50 + 4 − 10 + 0.5, y = 40 + 6 − 5 + 0.5, truncated.
        {"mirror", [](Transform& t) { t.Scale(-1, 1); t.Translate(4, 6); }, false, false,
         "BlitMirrored img @44,41 (0,0,20,10) " + white + " m0"},
        // hw' = 20, hh' = 15: (50 + 1 − 20, 40 + 1 − 15, 40, 30).
        {"scale", [](Transform& t) { t.Scale(2, 3); t.Translate(1, 1); }, false, false,
         "StretchBlit img (31,26,40,30)" + tail + " off"},
        // hw' = −10, hh' = 10: (60, 30, −20, 20) becomes (40, 30, 20, 20), mirrored.
        {"mirror with sy 2", [](Transform& t) { t.Scale(-1, 2); }, false, false,
         "StretchBlitMirrored img (40,30,20,20)" + tail + " off"},
        // x = 50 + 3 − 10 + 0.5, y = 40 + 4 − 5 + 0.5.
        {"plain, smooth", [](Transform& t) { t.Translate(3, 4); }, true, false,
         "BlitAt img @43.5,39.5" + tail},
        {"plain, not smooth", [](Transform& t) { t.Translate(3, 4); }, false, false,
         "Blit img @43,39 (0,0,20,10) " + white + " m0"},
    };
    for (const auto& c : cases) {
        RecordingImage target(100, 100, "target");
        // Must be set before the context below is made, as in the test of the defaults.
        target.acceleratedTarget = c.acceleratedTarget;
        RecordingImage source(20, 10);
        Graphics g(&target);
        Transform t;
        c.build(t);
        // (50, 40) is where the middle of the source goes, not its corner: moved by (3, 4), the
        // left edge is at 50 + 3 - 10 = 43.
        g.DrawImageTransform(&source, t, IntRect(0, 0, 20, 10), 50, 40, c.smooth);
        // A list of one: exactly one operation may be reached, not a cheap one followed by
        // another.
        EXPECT_EQ(target.calls, Calls{c.expected}) << c.name;
    }
}

// Every operation that takes a source rectangle draws nothing for one that is
// not wholly inside the 10 × 8 source, or is empty; the whole source reaches
// the slot, so each operation is known to draw at all.
TEST(Graphics, BadSourceRectanglesDrawNothing)
{
    using Draw = std::function<void(Graphics&, Vivra::Image*, const IntRect&)>;
    const struct {
        const char* name;
        // Position, angle and size are fixed in each row, so the source rectangle is the one thing
        // that varies.
        Draw draw;
    } operations[] = {
        {"DrawImage", [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImage(i, 1, 1, s); }},
        {"DrawImage scaled",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) {
             // A scale other than 1 sends DrawImage down its stretching path, which has to reject
             // bad rectangles as well.
             g.scaleX = 2;
             g.DrawImage(i, 1, 1, s);
         }},
        {"DrawImageMirror", [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageMirror(i, 1, 1, s); }},
        {"DrawImageAt", [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageAt(i, 1, 1, s); }},
        {"DrawImageScaled",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageScaled(i, IntRect(0, 0, 30, 30), s); }},
        {"DrawImageScaledMirror",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) {
             g.DrawImageScaledMirror(i, IntRect(0, 0, 30, 30), s);
         }},
        {"DrawImageRotated float",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageRotated(i, 1.f, 1.f, 0.5, 2.f, 2.f, &s); }},
        {"DrawImageRotated int",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageRotated(i, 1, 1, 0.5, &s); }},
        {"DrawImageMatrix",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageMatrix(i, Vivra::Matrix3x3(), s, 1, 1); }},
        {"DrawImageTransform",
         [](Graphics& g, Vivra::Image* i, const IntRect& s) { g.DrawImageTransform(i, Transform(), s, 20, 20); }},
    };
    // {6, 0, 5, 5} ends at column 11 of 10 and {0, 4, 5, 5} at row 9 of 8. In the last two, x +
    // width exceeds INT32_MAX: a bounds check adding in 32 bits would overflow and could take them
    // for valid, so it must compare in a way that cannot.
    const IntRect bad[] = {
        {-1, 0, 5, 5}, {0, -1, 5, 5}, {0, 0, -1, 5}, {0, 0, 5, -1}, {6, 0, 5, 5},
        {0, 4, 5, 5},  {0, 0, 0, 5},  {0, 0, 5, 0},  {INT32_MAX, 0, 1, 1}, {1, 0, INT32_MAX, 1},
    };
    for (const auto& op : operations) {
        for (const IntRect& s : bad) {
            // New for each rectangle, so one wrong call is reported for the rectangle that caused
            // it and not for those after it.
            RecordingImage target(50, 50, "target");
            RecordingImage source(10, 8);
            Graphics g(&target);
            op.draw(g, &source, s);
            EXPECT_TRUE(target.calls.empty())
                << op.name << " (" << s.x << "," << s.y << "," << s.width << "," << s.height << ")";
        }
        RecordingImage target(50, 50, "target");
        RecordingImage source(10, 8);
        Graphics g(&target);
        // Ends exactly on both edges, 0 + 10 = 10 and 0 + 8 = 8, so a check that is too strict by
        // one pixel fails here.
        op.draw(g, &source, IntRect(0, 0, 10, 8));
        EXPECT_EQ(target.calls.size(), 1u) << op.name;
    }
}

} // namespace

} // namespace graphics_test
