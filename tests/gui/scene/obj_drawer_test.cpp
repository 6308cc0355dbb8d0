// The object drawer over pictures made in memory, behind a test loader that
// counts its loads: when a presentation's cache is built and rebuilt, the
// shrinking and the warp, the blit position, the contour, and the shape
// queries. The desktop is a demo level's (the level-loading worker runs, so
// the suite is a threaded one).
#include "gui/scene/obj_drawer.h"

#include "gui/scene/obj_pictures_fixture.h"
#include "support/config_guard.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace obj_drawer_test {

namespace {

namespace gui = nelvo::brannoc::gui;
namespace logic = nelvo::brannoc::logic;
using view_test::argb;

class ObjDrawerThreads : public testing_support::ObjPicturesFixture {
protected:
    void SetUp() override
    {
        // The base plays the level first, because the drawer is built on that level's desktop.
        // TearDown goes the other way round, so the drawer is gone before the fixture takes the
        // level down.
        ObjPicturesFixture::SetUp();
        drawer = std::make_unique<gui::ObjDrawer>(desktop());
    }
    void TearDown() override
    {
        drawer.reset();
        ObjPicturesFixture::TearDown();
    }
    std::vector<std::string> draw(const std::string& name, logic::Point pos, const logic::ObjDrawingParams& params,
                                  bool highlight = false)
    {
        // Each call records on a new target, so the result holds this draw alone, while the drawer
        // and its caches live on from one draw to the next.
        return record([&](Vivra::Graphics* g) { drawer->draw(g, name, pos, params, highlight); });
    }

    std::unique_ptr<gui::ObjDrawer> drawer;
};

TEST_F(ObjDrawerThreads, AnUnknownPresentationDrawsNothingAndIsNotReady)
{
    EXPECT_TRUE(draw("no_such_picture.png", {10, 10}, {}).empty());
    EXPECT_EQ(drawer->presentation_cache("no_such_picture.png", {}), nullptr);
    // The failed draw leaves no shape behind, so the queries below answer with empty values
    // instead of failing.
    EXPECT_FALSE(drawer->is_ready());
    EXPECT_EQ(drawer->bounds(), logic::Box{});
    EXPECT_EQ(drawer->visible_box(), logic::Box{});
    EXPECT_FALSE(drawer->hit_test({10, 10}));
    EXPECT_EQ(drawer->image(), nullptr);
    EXPECT_EQ(drawer->image_to_scene({1, 1}), logic::Point());
}

TEST_F(ObjDrawerThreads, EqualParametersBuildOnceAndANewScaleRebuildsTheSameCache)
{
    add_solid("t_cup.png", 128, 128, argb(255, 200, 0, 0));
    const logic::ObjDrawingParams params;
    draw("t_cup.png", {100, 100}, params);
    const auto cache = drawer->cache_of("t_cup.png");
    ASSERT_NE(cache, nullptr);
    draw("t_cup.png", {100, 100}, params);
    EXPECT_EQ(loader->loads(path("t_cup.png")), 1);
    // Still the first generation and one load after two draws: equal parameters find the built
    // picture and do not go back to the loader.
    EXPECT_EQ(cache->generation, 1u);
    EXPECT_TRUE(drawer->is_ready());

    draw("t_cup.png", {100, 100}, scaled(0.75f));
    // The cache object is kept and refilled, so the pointer taken before the new scale sees
    // generation 2. The rebuild starts from the source picture, hence the second load.
    EXPECT_EQ(drawer->cache_of("t_cup.png"), cache);
    EXPECT_EQ(cache->generation, 2u);
    EXPECT_EQ(loader->loads(path("t_cup.png")), 2);
}

TEST_F(ObjDrawerThreads, AChangedRegionIsRebuiltAloneAndThenCleared)
{
    // The first load is red and later ones are blue, so a pixel's colour tells which build it came
    // from.
    int served = 0;
    const auto pd = add("t_box.png", [&served] {
        return view_test::solid(128, 128, served++ == 0 ? argb(255, 255, 0, 0) : argb(255, 0, 0, 255));
    });
    const logic::ObjDrawingParams params;
    draw("t_box.png", {0, 0}, params);
    // Marks columns 0..9 and rows 0..4 as changed. Pixel (9, 4) is the last one inside and turns
    // blue; (10, 4) and (9, 5) lie just outside and must stay red.
    pd->bounds = {0, 0, 10, 5};
    draw("t_box.png", {0, 0}, params);
    // The drawer empties the region itself once it is rebuilt; if it stayed set, each later draw
    // would load and build again.
    EXPECT_TRUE(pd->bounds.empty());
    const auto cache = drawer->cache_of("t_box.png");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->generation, 2u);
    EXPECT_EQ(view_test::pixel(*cache->image, 9, 4), argb(255, 0, 0, 255));
    EXPECT_EQ(view_test::pixel(*cache->image, 10, 4), argb(255, 255, 0, 0));
    EXPECT_EQ(view_test::pixel(*cache->image, 9, 5), argb(255, 255, 0, 0));
    // Cleared: the next draw builds nothing.
    draw("t_box.png", {0, 0}, params);
    EXPECT_EQ(cache->generation, 2u);
    EXPECT_EQ(loader->loads(path("t_box.png")), 2);
}

TEST_F(ObjDrawerThreads, HalfScaleIsShrunkAndDrawnAsItIsWhileJustBelowFullScaleIsWarped)
{
    add_solid("t_lamp.png", 128, 128, argb(255, 0, 200, 0), logic::Point(64, 100));
    const auto half = drawer->presentation_cache("t_lamp.png", scaled(0.5f));
    ASSERT_NE(half, nullptr);
    // The width stays that of the source picture, while the built picture is 128 * 0.5 = 64 pixels
    // wide.
    EXPECT_EQ(half->width, 128.0f);
    EXPECT_EQ(half->built->Width(), 64);
    EXPECT_EQ(half->built->Height(), 64);
    // The same image object: after shrinking there is no warp and no second copy.
    EXPECT_EQ(half->image, half->built);
    // The junction shrinks with the picture: (64, 100) * 0.5 = (32, 50).
    EXPECT_EQ(half->offset, logic::Point(32, 50));

    const auto almost = drawer->presentation_cache("t_lamp.png", scaled(0.96f));
    EXPECT_EQ(almost, half);  // one cache per presentation
    // At 0.96 the built picture keeps its full size and the warp makes a separate image from it.
    EXPECT_EQ(almost->built->Width(), 128);
    ASSERT_NE(almost->image, nullptr);
    EXPECT_NE(almost->image, almost->built);
    // The quad's box: 122.88 pixels, one pixel more for the truncated size.
    EXPECT_EQ(almost->image->Width(), 123);
}

TEST_F(ObjDrawerThreads, TheBlitIsTruncatedWithoutAccelerationAndExactWithIt)
{
    add_solid("t_key.png", 128, 128, argb(255, 10, 10, 10));
    testing_support::ConfigGuard user(nelvo::brisko::user_config());
    user.set("screen/@acceleration_3d", false);
    std::vector<std::string> calls = draw("t_key.png", {10.7f, -3.2f}, {});
    ASSERT_EQ(calls.size(), 1u);
    // Clipped at the top: the three rows above the target are cut off
    // (truncation toward zero; flooring would cut four).
    EXPECT_EQ(calls[0].rfind("Blit ? @10,0 (0,3,128,125) ", 0), 0u) << calls[0];

    // The same drawer and picture are used again, so the setting has to take effect from one draw
    // to the next without a rebuild.
    user.set("screen/@acceleration_3d", true);
    calls = draw("t_key.png", {10.7f, -3.2f}, {});
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].rfind("BlitAt ? @10.7,-3.2 ", 0), 0u) << calls[0];
}

TEST_F(ObjDrawerThreads, TheContourIsDrawnAdditivelyUpAndLeftAndRemadeAfterEachBuild)
{
    add_solid("t_vase.png", 128, 128, argb(255, 90, 90, 90));
    testing_support::ConfigGuard user(nelvo::brisko::user_config());
    user.set("screen/@acceleration_3d", false);
    std::vector<std::string> calls = draw("t_vase.png", {50, 60}, {}, true);
    ASSERT_EQ(calls.size(), 2u);
    // The contour picture has a margin of 4 on each side, so it starts at 50 - 4, 60 - 4 to lie
    // around the object. It comes second, over the picture.
    EXPECT_EQ(calls[1].rfind("BlitAt ? @46,56 ", 0), 0u) << calls[1];
    EXPECT_NE(calls[1].find(" m1"), std::string::npos) << calls[1];
    const auto cache = drawer->cache_of("t_vase.png");
    ASSERT_NE(cache->contour, nullptr);
    EXPECT_EQ(cache->contour->Width(), 128 + 2 * 4);
    // Kept for comparison only: a raw pointer does not keep the contour alive, and the rebuild
    // below drops it.
    const Vivra::MemoryImage* first = cache->contour.get();

    draw("t_vase.png", {50, 60}, {}, true);
    EXPECT_EQ(cache->contour.get(), first);
    draw("t_vase.png", {50, 60}, scaled(0.5f), false);
    // The build at the new scale throws the old contour away, and without the highlight no other
    // is made until a draw asks for it.
    EXPECT_EQ(cache->contour, nullptr);
    draw("t_vase.png", {50, 60}, scaled(0.5f), true);
    ASSERT_NE(cache->contour, nullptr);
    EXPECT_EQ(cache->contour->Width(), 64 + 2 * 4);
}

TEST_F(ObjDrawerThreads, ClicksHitPixelsAboveAlphaTenAndTheVisibleBoxDropsTransparentMargins)
{
    // Alpha 10 at x = 0, 11 at x = 1, opaque in the block (2..5, 3..6).
    add("t_coin.png", [] {
        return testing_support::make_image(128, 128, [](int x, int y) -> std::uint32_t {
            if (y == 0 && x < 2)
                return argb(x == 0 ? 10 : 11, 0, 0, 0);
            return x >= 2 && x <= 5 && y >= 3 && y <= 6 ? argb(255, 1, 2, 3) : 0;
        });
    });
    draw("t_coin.png", {100, 200}, {});
    ASSERT_TRUE(drawer->is_ready());
    // The offset (0.5, 0.5) falls in pixel (0, 0) with alpha 10, which does not count as solid.
    // One pixel to the right, alpha 11 does.
    EXPECT_FALSE(drawer->hit_test({100.5f, 200.5f}));
    EXPECT_TRUE(drawer->hit_test({101.5f, 200.5f}));
    // Offset 5.9, 6.9 is still inside pixel (5, 6), the block's last one; 106.0 below already
    // begins column 6.
    EXPECT_TRUE(drawer->hit_test({105.9f, 206.9f}));
    EXPECT_FALSE(drawer->hit_test({106.0f, 206.0f}));
    EXPECT_FALSE(drawer->hit_test({400, 300}));
    // Far beyond the range of int, so the point has to be rejected before it is turned into a
    // pixel index; that conversion would be undefined.
    EXPECT_FALSE(drawer->hit_test({-1e30f, 200}));
    EXPECT_EQ(drawer->bounds(), (logic::Box{100, 200, 228, 328}));
    // Solid columns 1..5 and rows 0..6.
    EXPECT_EQ(drawer->visible_box(), (logic::Box{101, 200, 106, 207}));

    drawer->reset_presentation();
    EXPECT_FALSE(drawer->is_ready());
    EXPECT_FALSE(drawer->hit_test({101.5f, 200.5f}));
    EXPECT_EQ(drawer->bounds(), logic::Box{});
}

TEST_F(ObjDrawerThreads, AnAllTransparentPictureCollapsesTheVisibleBoxToTheBottomRightCorner)
{
    add_solid("t_ghost.png", 128, 128, argb(10, 255, 255, 255));
    add_solid("t_brick.png", 128, 128, argb(255, 255, 255, 255));
    draw("t_ghost.png", {10, 20}, {});
    // Alpha 10 is never solid, so no pixel moves the box from its starting corner, 10 + 128 and 20
    // + 128.
    EXPECT_EQ(drawer->visible_box(), (logic::Box{138, 148, 138, 148}));
    // Another presentation of the same generation is measured again.
    draw("t_brick.png", {10, 20}, {});
    // Both caches are at generation 1, so a measurement remembered by generation alone would
    // return the ghost's empty box here.
    EXPECT_EQ(drawer->visible_box(), (logic::Box{10, 20, 138, 148}));
}

TEST_F(ObjDrawerThreads, APictureThatDoesNotLoadLeavesTheCacheWithoutAnImage)
{
    // The presentation is in the objects data, but the loader has no picture for it. Unlike an
    // unknown name, it does get a cache, only one without an image.
    add("t_missing.png", nullptr);
    EXPECT_TRUE(draw("t_missing.png", {10, 10}, scaled(0.5f)).empty());
    const auto cache = drawer->cache_of("t_missing.png");
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->image, nullptr);
    EXPECT_FALSE(drawer->is_ready());
    EXPECT_EQ(drawer->image_to_scene({1, 1}), logic::Point());
}

TEST_F(ObjDrawerThreads, PicturePixelsMapToTheSceneThroughTheQuad)
{
    add_solid("t_map.png", 128, 128, argb(255, 1, 1, 1), logic::Point(64, 64));
    draw("t_map.png", {300, 200}, {});
    // Drawn as it is, junction at the centre: pixel (10, 20) is at 236 + 10, 136 + 20.
    logic::Point p = drawer->image_to_scene({10, 20});
    EXPECT_NEAR(p.x, 246, 0.05);
    EXPECT_NEAR(p.y, 156, 0.05);
    draw("t_map.png", {300, 200}, scaled(0.5f));
    // Half size about the junction: the corner at 268, 168, then half the pixel.
    p = drawer->image_to_scene({10, 20});
    EXPECT_NEAR(p.x, 273, 0.05);
    EXPECT_NEAR(p.y, 178, 0.05);
}

TEST(PresentationAtomsThreads, EqualNamesShareOneAtomFromAnyThread)
{
    std::vector<gui::PresentationAtom> seen(4);
    std::vector<std::thread> threads;
    // Each thread writes only its own element and the vector is not resized, so seen needs no
    // lock. The 200 names are the same in each thread, which makes the threads meet in the atom
    // table.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] {
            for (int k = 0; k < 200; ++k)
                gui::presentation_atom("atom_test_" + std::to_string(k));
            seen[i] = gui::presentation_atom("atom_test_shared");
        });
    // The results may be read only after the joins, since the threads write to seen by reference.
    for (std::thread& thread : threads)
        thread.join();
    for (gui::PresentationAtom atom : seen)
        EXPECT_EQ(atom, seen[0]);
    EXPECT_EQ(gui::atom_text(seen[0]), "atom_test_shared");
    EXPECT_NE(gui::presentation_atom("atom_test_1"), gui::presentation_atom("atom_test_2"));
}

} // namespace

} // namespace obj_drawer_test
