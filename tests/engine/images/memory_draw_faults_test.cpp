// The memory image's drawing slots against what a direct caller can hand
// them: an image without pixels (as a surface image without a lock is),
// colours outside 0..255.
#include "engine/images/MemoryImage.h"
#include "test_pictures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace memory_draw_faults_test {

namespace {

using images_test::MakeImage;
using images_test::Picture;
using images_test::PictureMaker;
using images_test::PixelsOf;
using Vivra::BasicImageServices;
using Vivra::Color;
using Vivra::IntRect;
using Vivra::MemoryImage;
using Vivra::Span;

// Answers no pixels, as a surface image does for the display's own surface
// or when its lock fails.
class NoPixelsImage : public MemoryImage {
public:
    // Allocate gives the image a size of 8 × 8, so the rectangles and lines of the slots lie
    // inside it. What stops the drawing must then be the null from Pixels(), not the cut to the
    // image.
    explicit NoPixelsImage(Vivra::ImageServices& services) : MemoryImage(services) { Allocate(8, 8); }
    uint32_t* Pixels() override { return nullptr; }
};

// Eight rows of 8 bytes, read with origin (0, 0) and row length 8: the span in row 1 reads bytes 8
// to 12, the one in row 3 bytes 26 to 29.
const std::vector<uint8_t> kCoverage(64, 200);
const Span kSpans[] = {{1, 0, 5}, {3, 2, 4}};

// Every slot of the memory image, drawn with the given colour onto dest,
// with source as the blits' source.
struct Slot {
    std::string name;
    std::function<void(MemoryImage& dest, MemoryImage& source, const Color& color)> draw;
};

// Only the blits read source, and ClearRect ignores the colour. A drawing method added to
// MemoryImage needs an entry here to be covered by both tests.
std::vector<Slot> Slots()
{
    std::vector<Slot> slots = {
        {"FillRect", [](MemoryImage& d, MemoryImage&, const Color& c) { d.FillRect(IntRect(1, 1, 4, 3), c, 0); }},
        {"FillSpansWithCoverage",
         [](MemoryImage& d, MemoryImage&, const Color& c) {
             d.FillSpansWithCoverage(kSpans, 2, c, 0, kCoverage.data(), kCoverage.size(), 0, 0, 8);
         }},
        {"DrawLine row", [](MemoryImage& d, MemoryImage&, const Color& c) { d.DrawLine(0, 2, 6, 2, c, 0); }},
        {"DrawLine", [](MemoryImage& d, MemoryImage&, const Color& c) { d.DrawLine(0, 0, 6, 3, c, 0); }},
        {"DrawLine additive", [](MemoryImage& d, MemoryImage&, const Color& c) { d.DrawLine(0, 0, 6, 3, c, 1); }},
        {"DrawLineSmooth", [](MemoryImage& d, MemoryImage&, const Color& c) { d.DrawLineSmooth(0.5, 0.2, 6.3, 3.7, c, 0); }},
        {"NormalDrawLine", [](MemoryImage& d, MemoryImage&, const Color& c) { d.NormalDrawLine(0, 0, 6, 3, c); }},
        {"AdditiveDrawLine", [](MemoryImage& d, MemoryImage&, const Color& c) { d.AdditiveDrawLine(0, 0, 6, 3, c); }},
        {"NormalDrawLineSmooth",
         [](MemoryImage& d, MemoryImage&, const Color& c) { d.NormalDrawLineSmooth(0.5, 0.2, 6.3, 3.7, c); }},
        {"ClearRect", [](MemoryImage& d, MemoryImage&, const Color&) { d.ClearRect(IntRect(0, 0, 2, 2)); }},
    };
    for (int32_t mode : {0, 1}) {
        // mode is captured by value because the lambda runs after the loop variable is gone.
        slots.push_back({"Blit mode " + std::to_string(mode), [mode](MemoryImage& d, MemoryImage& s, const Color& c) {
                             // A 6 × 6 source placed at (1, 1) ends at column and row 6, inside
                             // the 8 × 8 destination.
                             d.Blit(&s, 1, 1, IntRect(0, 0, s.Width(), s.Height()), c, mode);
                         }});
    }
    return slots;
}

class MemoryDrawFaultsTest : public ::testing::Test {
protected:
    BasicImageServices services;
    PictureMaker maker;
};

TEST_F(MemoryDrawFaultsTest, NoPixelsDrawsNothingAsDestinationOrSource)
{
    const Picture sprite = maker.Sprite(6, 6);
    for (const Slot& slot : Slots()) {
        NoPixelsImage none(services);
        auto source = MakeImage(services, sprite);
        // Read after construction, so that only notices sent by the slot itself can move it.
        const int32_t before = none.changeCount;
        slot.draw(none, *source, Color(10, 20, 30, 140));
        EXPECT_EQ(none.changeCount, before) << slot.name;
        // The member is read directly, since Pixels() answers null here whatever happens: no slot
        // may allocate an array on its own.
        EXPECT_FALSE(none.pixels) << slot.name;
    }
    // The other direction: a real destination and a source without pixels. Mode 2, which Slots()
    // leaves out, is tried too.
    for (int32_t mode : {0, 1, 2}) {
        NoPixelsImage none(services);
        auto dest = MakeImage(services, PictureMaker::Solid(8, 8, 0xFF336699));
        const int32_t before = dest->changeCount;
        // White and a tinted colour, because blits treat white on paths of its own; both have to
        // check the source.
        dest->Blit(&none, 0, 0, IntRect(0, 0, 8, 8), Color::White, mode);
        dest->Blit(&none, 0, 0, IntRect(0, 0, 8, 8), Color(1, 2, 3, 4), mode);
        EXPECT_EQ(dest->changeCount, before) << mode;
        // Comparing the pixels as well catches a write that sends no notice.
        EXPECT_EQ(PixelsOf(*dest), PictureMaker::Solid(8, 8, 0xFF336699).pixels) << mode;
    }
}

TEST_F(MemoryDrawFaultsTest, ColoursAreClampedAtEntry)
{
    const Picture under = maker.AlphaCheckerboard(8, 8, 2);
    const Picture sprite = maker.Sprite(6, 6);
    for (const Slot& slot : Slots()) {
        auto wild = MakeImage(services, under);
        auto tame = MakeImage(services, under);
        // Separate but equal sources and destinations, so the two draws differ in nothing but the
        // colour.
        auto s1 = MakeImage(services, sprite);
        auto s2 = MakeImage(services, sprite);
        // Clamped channel by channel: 300 becomes 255, −5 becomes 0, 255 stays and 400 becomes
        // 255, which is the tame colour below.
        slot.draw(*wild, *s1, Color(300, -5, 255, 400));
        slot.draw(*tame, *s2, Color(255, 0, 255, 255));
        EXPECT_EQ(PixelsOf(*wild), PixelsOf(*tame)) << slot.name;
        // 8 × 8 pixels fill indexes 0 to 63; the guard word sits at 64 and changes if a slot
        // writes past the end.
        EXPECT_EQ(wild->pixels[64], MemoryImage::kGuardWord) << slot.name;
    }
    // A white that only clamping makes white takes the white paths.
    auto wild = MakeImage(services, under);
    auto tame = MakeImage(services, under);
    auto s = MakeImage(services, sprite);
    // 256, 1000 and 999 all clamp to 255. A test for white made before the clamping would miss
    // this colour and send it down the tinted path.
    wild->Blit(s.get(), 0, 0, IntRect(0, 0, 6, 6), Color(256, 1000, 255, 999), 1);
    tame->Blit(s.get(), 0, 0, IntRect(0, 0, 6, 6), Color::White, 1);
    EXPECT_EQ(PixelsOf(*wild), PixelsOf(*tame));
}

} // namespace

} // namespace memory_draw_faults_test
