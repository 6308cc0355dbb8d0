// Where each drawing slot of a surface image draws, per situation and mode;
// the edge cases of the dispatch; the hardware-blit shortcut; the 3D
// device's five blits; and the rasteriser on locked surfaces.
#include "dd_image_support.h"

#include <cmath>
#include <functional>
#include <memory>

namespace dd_image_test {
namespace dd_image_dispatch_test {
namespace {

using Vivra::Color;
using Vivra::DDImage;
using Vivra::IntRect;
using Vivra::MemoryImage;

// The situations, in the order of the expectation strings.
enum Situation { kTarget, kOpaque, kTransparent, kTranslucent, kOtherOnAccelerated, kCursorArea, kDisplayTarget };
// Indexed by Situation, so the two lists must keep the same order. A new situation also needs one
// more letter in each string of SlotCase::expected.
const char* const kSituationNames[] = {"accelerated target", "opaque",      "transparent", "translucent",
                                       "other on 3D",        "cursor area", "display target"};

// Puts surface images into the seven situations. The only display state it borrows and has to give
// back is oldAreaImage, which Make points at a test's own image; is3D is simply set anew on each
// call of Make.
class DispatchTest : public SurfaceImageTest {
protected:
    // Runs after the test body, when an image from Make is already destroyed. The display's own
    // pointer therefore goes back before the base class deletes the display, or the display would
    // be torn down holding a dangling pointer.
    void TearDown() override
    {
        if (display && m_savedArea) {
            display->oldAreaImage = m_savedArea;
            m_savedArea = nullptr;
        }
        SurfaceImageTest::TearDown();
    }

    // A recording image in the situation; surfaces that can exist are made
    // up front, so a path's own locks can be counted.
    std::unique_ptr<RecordingDDImage> Make(Situation s)
    {
        // Three situations need a 3D display. kDisplayTarget adopts the same draw surface as
        // kTarget, so this flag and displayTarget are what set the two apart.
        display->is3D = s == kTarget || s == kOtherOnAccelerated || s == kCursorArea;
        auto image = std::make_unique<RecordingDDImage>(display);
        // Opaque black all over. The transparent and translucent situations change just one pixel,
        // column 5 of the top row, which is enough to change how the whole image is classed.
        std::vector<uint32_t> px(16 * 16, 0xFF000000);
        switch (s) {
        case kTarget:
            image->AdoptSurface(display->drawSurface);
            image->SetTransparencyHints(false, false);
            break;
        case kCursorArea:
            image->AdoptSurface(display->oldCursorArea);
            image->SetTransparencyHints(false, false);
            // Saved only once: on a later call oldAreaImage might already be an image from here,
            // and saving that would lose the display's own.
            if (!m_savedArea)
                m_savedArea = display->oldAreaImage;
            display->oldAreaImage = image.get();
            // The returned pointer is not needed. The call reads the adopted surface back into
            // memory now, so that the lock this takes falls before a test starts counting.
            image->Pixels();
            break;
        case kDisplayTarget:
            image->AdoptSurface(display->drawSurface);
            image->displayTarget = true;
            image->SetTransparencyHints(false, false);
            break;
        default:
            if (s == kTransparent)
                px[5] = 0x00000000;
            if (s == kTranslucent)
                px[5] = 0x80FFFFFF;
            image->SetPixels(px.data(), 16, 16, true);
            // A translucent picture cannot become a surface, so none is asked for. For the others
            // the upload locks the new surface, and doing it here keeps that lock out of the count
            // that marks the rasteriser path.
            if (s != kTranslucent) {
                EXPECT_TRUE(image->CreateSurface());
            }
            break;
        }
        return image;
    }

    // The display's own oldAreaImage; null until the first kCursorArea image is made.
    DDImage* m_savedArea = nullptr;
};

// One drawing slot with its expected outcome. The string is picked by mode and the letter by
// situation: for FillRect in mode 2 on an opaque image, "D_MMMM_"[1] is '_', so nothing is drawn
// and the memory copies go.
struct SlotCase {
    const char* name;
    // A O T L X C P per mode 0, 1, 2. D: the 3D device; S: a surface
    // routine; M: the memory pixels; R: the rasteriser on the locked surface;
    // _: nothing drawn, copies dropped; -: nothing drawn, copies kept.
    const char* expected[3];
    // Whether the slot has to mark the source as drawn. This holds even where the letter is '-':
    // Blit in mode 2 on a transparent image draws nothing and still sets the flag.
    bool setsDrawn;
    // Makes the call with fixed geometry inside a 16 × 16 image. The mode is the only thing that
    // varies between calls.
    std::function<void(DDImage&, MemoryImage& source, int32_t mode)> call;
};

// Zero coverage throughout, 16 bytes to a row. The path is expected to be the same as for visible
// spans, since the dispatch does not depend on the coverage.
const uint8_t kCoverage[16 * 16] = {};

// Builds the table that both the path test and NoPictureIsLost walk through, so a slot added here
// is covered by both.
std::vector<SlotCase> Slots()
{
    const Color white = Color::White;
    const IntRect all(0, 0, 16, 16);
    const IntRect src(0, 0, 4, 4);
    // Static because the lambdas outlive this function. They copy the colour and the rectangles,
    // but a static array is used in place and must still exist when they run.
    static const Vivra::PolygonPoint poly[3] = {{1, 1}, {6, 1}, {1, 6}};
    static const Vivra::TriVertex tri[3] = {{1, 1, 0, 0, 0}, {6, 1, 1, 0, 0}, {1, 6, 0, 1, 0}};
    return {
        {"FillPolygonAccelerated", {"D------", "D------", "D------"}, false,
         [=](DDImage& d, MemoryImage&, int32_t m) {
             // The return value tells the caller whether the device took the polygon. Anywhere but
             // on an accelerated target it is false and nothing is touched, hence the dashes.
             EXPECT_EQ(d.FillPolygonAccelerated(poly, 3, &all, white, m, 0, 0), d.IsAcceleratedTarget());
         }},
        {"FillRect", {"DSMMMMS", "DSMMMMS", "D_MMMM_"}, false,
         [=](DDImage& d, MemoryImage&, int32_t m) { d.FillRect(IntRect(1, 1, 4, 4), white, m); }},
        {"DrawLine", {"DSMMMMS", "DSMMMMS", "D_MMMM_"}, false,
         [=](DDImage& d, MemoryImage&, int32_t m) { d.DrawLine(1.5, 1.5, 6.5, 4.5, white, m); }},
        {"DrawLineSmooth", {"DSMMMMS", "DSMMMMS", "D_MMMM_"}, false,
         [=](DDImage& d, MemoryImage&, int32_t m) { d.DrawLineSmooth(1.5, 1.5, 6.5, 4.5, white, m); }},
        {"FillSpansWithCoverage", {"DSSMSSS", "DSSMSSS", "DSSMSSS"}, false,
         [=](DDImage& d, MemoryImage&, int32_t m) {
             // A span is row, first column, width: this one covers columns 1 to 4 of row 2.
             const Vivra::Span spans[1] = {{2, 1, 4}};
             d.FillSpansWithCoverage(spans, 1, white, m, kCoverage, sizeof kCoverage, 0, 0, 16);
         }},
        {"Blit", {"DSMMMSS", "DSMMMSS", "DS---SS"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.Blit(&s, 2, 2, src, white, m); }},
        {"BlitAt", {"DSMMMM-", "DSMMMM-", "DSMMMM-"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.BlitAt(&s, 2, 2, src, all, white, m); }},
        {"BlitRotated", {"DSMMMM-", "DSMMMM-", "DSMMMM-"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.BlitRotated(&s, 4, 4, src, all, white, m, 0.3, 2, 2); }},
        {"StretchBlit", {"DSSSSSS", "DSSSSSS", "DSSSSSS"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) {
             d.StretchBlit(&s, IntRect(1, 1, 8, 8), src, all, white, m, true);
         }},
        {"StretchBlitMirrored", {"DSSSSSS", "DSSSSSS", "DSSSSSS"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) {
             d.StretchBlitMirrored(&s, IntRect(1, 1, 8, 8), src, all, white, m, false);
         }},
        {"BlitTransformed", {"DRR-RRR", "DRR-RRR", "DRR-RRR"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.BlitTransformed(&s, 8, 8, Vivra::Matrix3x3(), all, white, m, src, false); }},
        {"BlitTexturedTriangles", {"DRR-RRR", "DRR-RRR", "DRR-RRR"}, true,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.BlitTexturedTriangles(&s, tri, 1, all, white, m, 0, 0, false); }},
        {"BlitMirrored", {"DSS-SSS", "DSS-SSS", "D__-___"}, false,
         [=](DDImage& d, MemoryImage& s, int32_t m) { d.BlitMirrored(&s, 2, 2, src, white, m); }},
    };
}

// Runs 13 slots in 3 modes and 7 situations, 273 combinations. The path is inferred from the
// traces a call leaves: recorded device calls, recorded surface routines, the change counter and
// the number of locks.
TEST_F(DispatchTest, EverySlotTakesItsPath)
{
    Start(k888);
    MemoryImage source(app);
    const std::vector<uint32_t> sourcePixels(16, 0xFFFFFFFF);
    source.SetPixels(sourcePixels.data(), 4, 4, true);

    for (const SlotCase& slot : Slots()) {
        for (int32_t mode = 0; mode < 3; ++mode) {
            for (int s = kTarget; s <= kDisplayTarget; ++s) {
                SCOPED_TRACE(std::string(slot.name) + " mode " + std::to_string(mode) + " " + kSituationNames[s]);
                // A fresh image for every combination, because a slot may drop the pixels or the
                // surface that the next one relies on.
                auto image = Make(Situation(s));
                // The device recorder and the source are shared by all combinations, so traces of
                // the previous call have to be cleared first.
                device.calls.clear();
                source.drawn = false;
                // These three values are taken after Make, so that its uploads and read-backs do
                // not count as work of the slot.
                const bool hadPixels = image->pixels != nullptr;
                const int32_t changes = image->changeCount;
                const int locks = DDrawCallCount("Lock");

                slot.call(*image, source, mode);

                char path = '-';
                // The order matters. A lock can accompany other paths too, so it stands for the
                // rasteriser only when no device call, surface routine or change of the pixels was
                // seen.
                if (!device.calls.empty())
                    path = 'D';
                else if (!image->calls.empty())
                    path = 'S';
                else if (image->changeCount != changes)
                    path = 'M';
                else if (DDrawCallCount("Lock") != locks)
                    path = 'R';
                const char expected = slot.expected[mode][s];
                // Both signs for "nothing drawn" look alike from the traces. What separates '_'
                // from '-' is whether the memory pixels survive, which is checked below.
                const char drawnPath = (expected == '_' || expected == '-') ? '-' : expected;
                EXPECT_EQ(path, drawnPath);
                // Whether copies were dropped can only be told for an image that had pixels before
                // the call.
                if (hadPixels) {
                    bool dropped = false;
                    // A surface routine or the rasteriser makes the memory pixels stale, but only
                    // if there is a surface to hold the result. A translucent image has none:
                    // StretchBlit still reaches its routine there, and the pixels must stay
                    // because they are the only picture.
                    switch (expected) {
                    case 'S':
                    case 'R': dropped = image->surface != nullptr; break;
                    case '_': dropped = true; break;
                    default: dropped = false;
                    }
                    EXPECT_EQ(image->pixels == nullptr, dropped);
                    // After drawing into memory the surface is out of date, so it must have been
                    // released; the next one is built from the new pixels.
                    if (expected == 'M') {
                        EXPECT_EQ(image->surface, nullptr);
                    }
                }
                if (slot.setsDrawn) {
                    EXPECT_TRUE(source.drawn);
                }
                // This slot takes a source like the other blits but leaves its flag alone. A false
                // setsDrawn only skips the check above, so the unset flag is asserted here.
                if (std::string(slot.name) == "BlitMirrored") {
                    EXPECT_FALSE(source.drawn);
                }
                // The image dies at the end of this round, so the display must stop pointing at it
                // first.
                if (display->oldAreaImage == image.get())
                    display->oldAreaImage = m_savedArea;
            }
        }
    }
}

// Each block has an image of its own. The recorded calls or the surviving pixels show what the
// dispatch did before any routine would draw.
TEST_F(DispatchTest, EdgeCasesOfTheDispatch)
{
    Start(k888);
    MemoryImage source(app);
    const std::vector<uint32_t> white(16, 0xFFFFFFFF);
    source.SetPixels(white.data(), 4, 4, true);

    {  // A blit wholly outside: nothing, not even the drawn flag.
        auto image = Make(kOpaque);
        // The image is 16 wide, so a blit starting at column 20 has no pixel in common with it.
        image->Blit(&source, 20, 3, IntRect(0, 0, 4, 4), Color::White, 0);
        EXPECT_FALSE(source.drawn);
        EXPECT_TRUE(image->calls.empty());
        EXPECT_NE(image->pixels, nullptr);
    }
    {  // A horizontal line becomes a rectangle fill.
        auto image = Make(kOpaque);
        image->DrawLine(10.7, 5.2, 3.2, 5.2, Color::White, 0);
        ASSERT_EQ(image->calls.size(), 1u);
        EXPECT_EQ(image->calls[0].name, "SurfaceFillRect");
        // The ends are put in order and truncated to columns 3 and 10. Both are included, so the
        // width is 10 - 3 + 1 = 8, on row 5.
        EXPECT_EQ(image->calls[0].rect, IntRect(3, 5, 8, 1));
    }
    {  // The smooth additive line with no surface to be had keeps the copies.
        auto image = Make(kOpaque);
        // Make has already created a surface. It has to go, or the slot would use it and never
        // meet the failing creation.
        image->DeleteSurface();
        FailDDrawCall("CreateSurface", DDERR_OUTOFMEMORY, FaultRepeat::Always);
        image->DrawLineSmooth(1.5, 1.5, 6.5, 4.5, Color::White, 1);
        EXPECT_TRUE(image->calls.empty());
        EXPECT_NE(image->pixels, nullptr);
        // The failure was set to repeat, and the reset ends it. The reset also discards the
        // configuration, so that is carried across to keep the layout for the next block.
        const DDrawConfig saved = GetDDrawConfig();
        ResetDDrawForTesting();
        SetDDrawConfig(saved);
    }
    {  // The rotated blit keeps mode 2 for the surface routine.
        auto image = Make(kOpaque);
        image->BlitRotated(&source, 4, 4, IntRect(0, 0, 4, 4), IntRect(-5, -5, 100, 100), Color::White, 2, 0.5,
                           0, 0);
        ASSERT_EQ(image->calls.size(), 1u);
        // One routine serves all modes of the rotated blit and is told which one to use, unlike
        // FillRect or Blit, which choose a separate routine for each mode.
        EXPECT_EQ(image->calls[0].name, "SurfaceBlitRotated");
        EXPECT_EQ(image->calls[0].mode, 2);
        EXPECT_EQ(image->calls[0].rect, IntRect(0, 0, 16, 16));  // the clip cut to the image
    }
}

// On the accelerated target BlitAt chooses the device call by how the destination lies in the
// clip: plain pieces if wholly inside, a transformed blit with the clip if cut, and no call if
// wholly outside.
TEST_F(DispatchTest, AcceleratedBlitAtAndSpans)
{
    Start(k888);
    MemoryImage source(app);
    const std::vector<uint32_t> white(16, 0xFFFFFFFF);
    source.SetPixels(white.data(), 4, 4, true);
    auto target = Make(kTarget);
    const IntRect src(0, 0, 4, 4);

    target->BlitAt(&source, 10, 10, src, IntRect(0, 0, 32, 32), Color::White, 0);  // wholly inside
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].name, "BlitPieces");
    EXPECT_TRUE(device.calls[0].smooth);
    device.calls.clear();
    // The destination covers columns 10 to 13 and the clip ends before column 12, so two of the
    // four columns are cut off.
    target->BlitAt(&source, 10, 10, src, IntRect(0, 0, 12, 32), Color::White, 0);  // half outside
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].name, "BlitTransformed");
    EXPECT_TRUE(device.calls[0].clipped);
    EXPECT_EQ(device.calls[0].rect, IntRect(0, 0, 12, 32));
    device.calls.clear();
    target->BlitAt(&source, 40, 10, src, IntRect(0, 0, 12, 32), Color::White, 0);  // wholly outside
    EXPECT_TRUE(device.calls.empty());

    // Spans go through a picture of their box, blitted at its corner; the
    // caller's list is not moved.
    const Vivra::Span spans[2] = {{7, 5, 3}, {9, 4, 2}};
    const Vivra::Span before[2] = {spans[0], spans[1]};
    std::vector<uint8_t> coverage(64 * 48, 255);
    target->FillSpansWithCoverage(spans, 2, Color(255, 0, 0), 1, coverage.data(), coverage.size(), 0, 0, 64);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].name, "BlitPieces");
    // The spans cover columns 5 to 7 of row 7 and columns 4 to 5 of row 9. Their box therefore
    // starts at (4, 7) and is 4 wide and 3 high, with row 8 inside it left empty.
    EXPECT_EQ(device.calls[0].x, 4.0f);
    EXPECT_EQ(device.calls[0].y, 7.0f);
    EXPECT_EQ(device.calls[0].source, IntRect(0, 0, 4, 3));
    EXPECT_EQ(device.calls[0].mode, 1);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(spans[i].x, before[i].x);
        EXPECT_EQ(spans[i].y, before[i].y);
    }
}

// The corners of the source rectangle through the matrix each blit builds.
TEST_F(DispatchTest, TheFiveBlitsOfTheDeviceMapTheCorners)
{
    Start(k888);
    MemoryImage image(app);
    const std::vector<uint32_t> px(8, 0xFFFFFFFF);
    image.SetPixels(px.data(), 4, 2, true);
    const IntRect src(0, 0, 4, 2);
    const IntRect clip(0, 0, 64, 48);
    // Reads the most recent device call, so each group of expectations must directly follow the
    // blit it is about.
    auto corner = [&](float x, float y) { return device.calls.back().matrix.TransformPoint(x, y); };
    // Takes the source point first, then where it should land. The tolerance absorbs float
    // rounding, for instance in the sine and cosine of the quarter turn.
    auto expectAt = [&](float sx, float sy, float x, float y) {
        const Vivra::Vector2 p = corner(sx, sy);
        EXPECT_NEAR(p.x, x, 1e-4);
        EXPECT_NEAR(p.y, y, 1e-4);
    };

    device.BlitClipped(image, 10, 20, src, clip, Color::White, 0);
    EXPECT_TRUE(device.calls.back().clipped && device.calls.back().smooth);
    expectAt(0, 0, 10, 20);
    expectAt(4, 2, 14, 22);

    // Mirroring maps x to 10 + 4 - x, so the left edge lands at 14 and the right edge at 10, while
    // y is only shifted.
    device.BlitMirrored(image, 10, 20, src, Color::White, 0, false);
    EXPECT_FALSE(device.calls.back().clipped);
    expectAt(0, 0, 14, 20);
    expectAt(4, 2, 10, 22);

    // From 4 × 2 to 8 × 4 is a factor of 2 both ways: the corner (4, 2) lands at (10 + 8, 20 + 4).
    // The first flag turns smoothing off, the second asks for mirroring.
    device.StretchBlit(image, IntRect(10, 20, 8, 4), src, clip, Color::White, 0, true, false);
    EXPECT_FALSE(device.calls.back().smooth);
    expectAt(0, 0, 10, 20);
    expectAt(4, 2, 18, 24);

    // Scaled and mirrored at once, x becomes 18 - 2x, so the picture stays within columns 10 to 18
    // of the same rectangle.
    device.StretchBlit(image, IntRect(10, 20, 8, 4), src, clip, Color::White, 0, false, true);
    EXPECT_TRUE(device.calls.back().smooth);
    expectAt(0, 0, 18, 20);
    expectAt(4, 2, 10, 24);

    // A quarter turn about (2, 1): the centre stays where it lands, and the
    // x axis turns toward negative y.
    device.BlitRotated(image, 10, 20, clip, Color::White, 0, M_PI / 2, 2, 1, src);
    expectAt(2, 1, 12, 21);
    // Seen from the centre, the corner is at (-2, -1). The turn makes that (-1, 2), which added to
    // (12, 21) gives (11, 23).
    expectAt(0, 0, 11, 23);

    // Blit: straight pieces, or under a pushed transform a translated matrix.
    device.calls.clear();
    device.Blit(image, 10, 20, src, Color::White, 0, false);
    EXPECT_EQ(device.calls.back().name, "BlitPieces");
    // Acts as if a transform had been pushed. BlitPieces records a position and no matrix, so from
    // here Blit has to take the route that carries one.
    device.stackEmpty = false;
    device.Blit(image, 10, 20, src, Color::White, 0, false);
    EXPECT_EQ(device.calls.back().name, "BlitTransformed");
    EXPECT_FALSE(device.calls.back().clipped);
    EXPECT_TRUE(device.calls.back().smooth);
    expectAt(0, 0, 10, 20);
}

// A sprite that has a surface reaches the accelerated target through DirectDraw's own Blt, unseen
// by the device. If Blt fails, the same call must fall back to the device.
TEST_F(DispatchTest, HardwareBlitThroughTheKeyAndItsFallback)
{
    Start(k888);
    auto target = Make(kTarget);
    DDImage sprite(display);
    const uint32_t px[4] = {0x00000000, 0xFF112233, 0xFF445566, 0xFF778899};
    sprite.SetPixels(px, 2, 2, true);
    // The surface is made beforehand, and the transparent first pixel gives it a colour key, which
    // is what lets Blt leave that pixel out.
    ASSERT_TRUE(sprite.CreateSurface());

    target->Blit(&sprite, 3, 4, IntRect(0, 0, 2, 2), Color::White, 0);
    EXPECT_TRUE(device.calls.empty());
    // The transparent corner leaves the draw surface as it was.
    display->is3D = false;
    // Reading needs a lock, and LockSurface refuses on an accelerated target. The display is
    // therefore switched to software for this one read and back again before the next blit.
    const std::vector<uint32_t> frame = SurfaceValues(*target);
    display->is3D = true;
    // The draw surface is 64 wide, so 4 * 64 + 3 is column 3 of row 4, where the sprite's
    // transparent corner falls. The top byte is masked off in the other two checks because it
    // holds no colour in this layout.
    EXPECT_EQ(frame[size_t(4 * 64 + 3)], 0u);
    EXPECT_EQ(frame[size_t(4 * 64 + 4)] & 0xFFFFFF, 0x112233u);
    EXPECT_EQ(frame[size_t(5 * 64 + 4)] & 0xFFFFFF, 0x778899u);

    FailDDrawCall("Blt", DDERR_SURFACEBUSY);
    target->Blit(&sprite, 3, 4, IntRect(0, 0, 2, 2), Color::White, 0);
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].name, "BlitPieces");
}

// A hardware blit onto a locked image has to give up the lock and take it again. When that second
// lock fails, the guard object must learn of it, or its caller would go on writing through a
// pointer that is no longer valid.
TEST_F(DispatchTest, FailedRelockLeavesNoPointerBehind)
{
    Start(k565);
    auto image = Make(kOpaque);
    DDImage sprite(display);
    const uint32_t px[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    sprite.SetPixels(px, 2, 2, true);
    ASSERT_TRUE(sprite.CreateSurface());

    Vivra::SurfaceLock lock(*image);
    ASSERT_NE(lock.Pixels(), nullptr);
    // Set only once the guard holds its lock, so the failure hits the relock inside HardwareBlit.
    FailDDrawCall("Lock", DDERR_SURFACELOST);
    const RECT to{0, 0, 2, 2};
    const RECT from{0, 0, 2, 2};
    EXPECT_EQ(image->HardwareBlit(sprite, to, from), RecordingDDImage::HardwareBlitResult::RelockFailed);
    EXPECT_EQ(image->lockCount, 0);
    EXPECT_FALSE(lock.Locked());
    EXPECT_EQ(lock.Pixels(), nullptr);
    // The lock is already gone, so releasing the guard must not unlock again or push the count
    // below zero.
    lock.Release();
    EXPECT_EQ(image->lockCount, 0);
    // The blit itself landed, and the surface locks again.
    EXPECT_EQ(SurfaceValues(*image)[0], 0xFFFFu);
}

// The identity matrix blit of an opaque white 8 × 8 picture writes white in
// the surface's own layout, over exactly one 8 × 8 block.
TEST_F(DispatchTest, TransformedBlitWritesTheSurfaceLayout)
{
    struct Case {
        Layout layout;
        uint32_t white;
        uint32_t mask;
    };
    // In 5-5-5 white is 0x7FFF, yet the mask keeps all 16 bits, so a stray top bit would show up.
    // In the 32-bit layout the unused top byte is masked out.
    const Case cases[] = {{k565, 0xFFFF, 0xFFFF}, {k555, 0x7FFF, 0xFFFF}, {k888, 0xFFFFFF, 0xFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout.name);
        // Deletes the display of the previous round, which is possible because the images of that
        // round were local to it and are gone.
        Start(c.layout);
        DDImage dest(display);
        const std::vector<uint32_t> black(16 * 16, 0xFF000000);
        dest.SetPixels(black.data(), 16, 16, true);
        MemoryImage source(app);
        const std::vector<uint32_t> white(64, 0xFFFFFFFF);
        source.SetPixels(white.data(), 8, 8, true);

        dest.BlitTransformed(&source, 8, 8, Vivra::Matrix3x3(), IntRect(0, 0, 16, 16), Color::White, 0,
                             IntRect(0, 0, 8, 8), false);
        ASSERT_NE(dest.surface, nullptr);
        EXPECT_EQ(dest.pixels, nullptr);  // the surface holds the picture
        const std::vector<uint32_t> values = SurfaceValues(dest);
        // The bounds start inside out, so the first white pixel found sets all four of them.
        int left = 16, top = 16, right = -1, bottom = -1, count = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint32_t v = values[size_t(y * 16 + x)] & c.mask;
                if (v == 0)
                    continue;
                EXPECT_EQ(v, c.white) << x << "," << y;
                ++count;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        // 64 pixels within bounds of 8 × 8 leave no room for a hole or a stray pixel. The position
        // of the block is not checked.
        EXPECT_EQ(count, 64);
        EXPECT_EQ(right - left + 1, 8);
        EXPECT_EQ(bottom - top + 1, 8);
    }
}

// However a slot ends, the picture is there afterwards: as drawn, or as
// it was when nothing could be drawn.
TEST_F(DispatchTest, NoPictureIsLost)
{
    // Three ways to end up without a usable surface, each of which has to leave the memory pixels
    // as the only holder of the picture.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool translucent;
    };
    const Case cases[] = {
        {"translucent", [] {}, true},
        {"24-bit surfaces only",
         [] {
             // A 24-bit surface is one that CreateSurface turns down, so this fails after
             // DirectDraw has delivered a surface, not before.
             DDrawConfig c = GetDDrawConfig();
             c.offscreenBitCount = 24;
             SetDDrawConfig(c);
         },
         false},
        {"creation fails", [] { FailDDrawCall("CreateSurface", DDERR_OUTOFMEMORY, FaultRepeat::Always); }, false},
    };
    for (const Case& c : cases) {
        Start(k888);
        // Comes after Start, which writes its own configuration and needs working surface creation
        // for the display itself.
        c.arrange();
        MemoryImage source(app);
        const std::vector<uint32_t> white(16, 0xFFFFFFFF);
        source.SetPixels(white.data(), 4, 4, true);
        for (const SlotCase& slot : Slots()) {
            for (int32_t mode = 0; mode < 3; ++mode) {
                SCOPED_TRACE(std::string(c.name) + " " + slot.name + " mode " + std::to_string(mode));
                // The plain class and not the recorder, so the real surface routines run and
                // whatever they do to the copies is part of the test.
                DDImage image(display);
                std::vector<uint32_t> px(16 * 16, 0xFF000000);
                px[0] = c.translucent ? 0x80102030 : 0xFF102030;
                image.SetPixels(px.data(), 16, 16, true);
                slot.call(image, source, mode);
                EXPECT_EQ(image.surface, nullptr);
                const uint32_t* after = image.Pixels();
                ASSERT_NE(after, nullptr);
                // The corner was never drawn over; the picture is intact
                // there whatever else the slot did.
                EXPECT_EQ(after[0], px[0]);
                EXPECT_EQ(after[16 * 16 - 1], 0xFF000000u);
            }
        }
        // Ends the repeating failure and the 24-bit setting, which would otherwise reach into the
        // next round's Start.
        ResetDDrawForTesting();
    }
}

} // namespace
} // namespace dd_image_dispatch_test
} // namespace dd_image_test
