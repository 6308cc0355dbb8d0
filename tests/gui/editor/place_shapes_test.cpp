// The developer's shapes overlay over the level editor's places: a place has
// no game object, so its renderer answers for its shape and presentation.
#include "editor_fixture.h"
#include "gui/scene/game_desktop_impl.h"
#include "gui/scene/obj_renderer.h"

#include "engine/graphics/Graphics.h"
#include "engine/images/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

namespace editor_test {
namespace place_shapes_test {
namespace {

class PlaceShapesThreads : public EditorThreads {
protected:
    // The whole desktop drawn over a white page.
    void draw()
    {
        target.Allocate(800, 600);
        std::fill(target.Pixels(), target.Pixels() + 800 * 600, 0xFFFFFFFFu);
        Vivra::Graphics g(&target);
        desktop()->draw(&g);
    }
    bool black(int x, int y) { return (target.Pixels()[y * 800 + x] & 0xFFFFFFu) == 0; }

    Vivra::MemoryImage target;
};

TEST_F(PlaceShapesThreads, ThePlacesHitShapeAndBoxAreDrawnInBlack)
{
    play(core::LevelID(0, 0, 1), editor_level);
    edit();
    step();
    draw();
    const std::shared_ptr<gui::PlaceRenderer> renderer = editor().renderers().at(&*place(0)).lock();
    ASSERT_TRUE(renderer);
    // The ball is a static description: its one presentation, named by its
    // file, shows.
    EXPECT_EQ(renderer->presentation(), "cup.png");
    const std::shared_ptr<logic::Shape> shape = renderer->shape();
    ASSERT_TRUE(shape->is_ready());
    const logic::Box box = shape->bounding_box();
    const int l = std::max(0, static_cast<int>(box.left)), t = static_cast<int>(box.top);
    const int r = static_cast<int>(box.right), b = static_cast<int>(box.bottom);
    ASSERT_LT(l, r);
    ASSERT_LE(0, t);
    ASSERT_LT(t, b);

    // Without the overlay the place's pixels are its picture's.
    int covered = 0, black_before = 0;
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (shape->contains(logic::Point(static_cast<float>(x), static_cast<float>(y)))) {
                ++covered;
                black_before += black(x, y);
            }
    ASSERT_GT(covered, 0);
    EXPECT_LT(black_before, covered);

    cheat.set("debug/@draw_shapes", true, gui::g_draw_shapes);
    draw();
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x)
            if (shape->contains(logic::Point(static_cast<float>(x), static_cast<float>(y)))) {
                ASSERT_TRUE(black(x, y)) << x << ", " << y;
            }

    cheat.set("debug/@draw_shapes", false, gui::g_draw_shapes);
    cheat.set("debug/@draw_shapes_rects", true, gui::g_draw_shapes_rects);
    draw();
    for (int x = l; x < r; ++x)
        EXPECT_TRUE(black(x, t)) << x;
}

} // namespace
} // namespace place_shapes_test
} // namespace editor_test
