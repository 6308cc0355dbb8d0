// The demo's pointer tooltip frame drawn as the game draws it: its tail
// survives the nine-piece slicing, and its tip ends where the placement puts
// the target (20 pixels in from the box's right edge, on the row below it),
// also once the frame is mirrored.
#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"
#include "nelvo/brisko/tooltip.h"
#include "tests/tools/demo_content/demo_content.h"

#include <cstdint>
#include <vector>

namespace pointer_tooltip_frame_test {

namespace {

constexpr std::uint32_t backdrop = 0xFFFF00FFu;

class DemoPointerTooltip : public demo_testing::ContentTest {
protected:
    void SetUp() override
    {
        nelvo::brisko::create_skin(&resources);
        load_group("Init");
        load_group("Common");
    }

    // The frame drawn at width × height over an opaque backdrop.
    std::vector<std::uint32_t> drawn(nelvo::brisko::Tooltip& tip, int width, int height)
    {
        tip.set_dimensions({width, height});
        Vivra::MemoryImage target(app);
        const std::vector<std::uint32_t> fill(std::size_t(width) * std::size_t(height), backdrop);
        target.SetPixels(fill.data(), width, height, true);
        Vivra::Graphics g(&target);
        tip.draw(&g);
        return std::vector<std::uint32_t>(target.Pixels(), target.Pixels() + target.PixelCount());
    }
};

TEST_F(DemoPointerTooltip, TheTailSurvivesTheSlicingAndEndsAtTheTarget)
{
    constexpr int w = 300;
    constexpr int h = 150;
    nelvo::brisko::Tooltip tip("menu/tutor/tooltip_with_pointer");
    const auto covered = [&](const std::vector<std::uint32_t>& pixels, int x, int y) {
        return pixels[std::size_t(y) * w + std::size_t(x)] != backdrop;
    };

    // Unmirrored the target is at (w - 20, h): the tip on the last row just
    // above it; the rest of that row and the strip below the box are clear.
    auto pixels = drawn(tip, w, h);
    EXPECT_TRUE(covered(pixels, w - 20, h - 1));
    EXPECT_TRUE(covered(pixels, w / 2, h / 2));
    for (int x : {0, 20, w / 2, w - 40, w - 10, w - 1})
        EXPECT_FALSE(covered(pixels, x, h - 1)) << x;
    EXPECT_FALSE(covered(pixels, w / 2, h - 10));
    // The text and the button end a padding above the frame's bottom: that
    // must be inside the box, clear of its edge (outline and bevel, 4 rows),
    // not down on the tail.
    int box_bottom = h - 1;
    while (box_bottom > 0 && !covered(pixels, w / 2, box_bottom))
        --box_bottom;
    EXPECT_LE(h - tip.padding_bottom(), box_bottom + 1 - 4);

    // Mirrored left to right, the target is at (20, h).
    tip.layout_first();
    pixels = drawn(tip, w, h);
    EXPECT_TRUE(covered(pixels, 20, h - 1));
    for (int x : {0, w / 2, w - 20, w - 1})
        EXPECT_FALSE(covered(pixels, x, h - 1)) << x;

    // Mirrored top to bottom as well, the box starts on the target's row:
    // the target is at (20, 0), the tip on the first row.
    tip.layout_second();
    pixels = drawn(tip, w, h);
    EXPECT_TRUE(covered(pixels, 20, 0));
    EXPECT_TRUE(covered(pixels, w / 2, h / 2));
    for (int x : {0, w / 2, w - 20, w - 1})
        EXPECT_FALSE(covered(pixels, x, 0)) << x;
    EXPECT_FALSE(covered(pixels, w / 2, 9));
    int box_top = 0;
    while (box_top < h - 1 && !covered(pixels, w / 2, box_top))
        ++box_top;
    EXPECT_GE(tip.padding_top(), box_top + 4);
    // The box now reaches the last row: no strip is left clear below it.
    EXPECT_TRUE(covered(pixels, w / 2, h - 1));
}

} // namespace

} // namespace pointer_tooltip_frame_test
