#include "logic/spatial_index.h"

#include "record_bytes.h"
#include "logic/settings.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/stream.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <list>

namespace spatial_index_test {

using logic_tests::names;
using logic_tests::Scene;
using nelvo::brannoc::logic::Box;
using nelvo::brannoc::logic::Obj;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::SpatialIndex;
using testing_support::FixedObj;
using Names = std::vector<std::string>;

namespace {

struct Spec {
    const char* name;
    const char* presentation;
    Point position;
    std::int32_t level;
    std::int32_t plane;
    bool visible;
};

Spec at(const char* name, float x, float y, std::int32_t level = 0, std::int32_t plane = 0,
        const char* presentation = "cup_b.png", bool visible = true)
{
    return {name, presentation, Point(x, y), level, plane, visible};
}

} // namespace

// Shapes are 40 × 40 around the object's position unless sized below; the
// window is (0, 0, 800, 600) and both planes lie at (0, 0). The search box
// has the default side 5.
TEST(SpatialIndex, FindsByRectangleShapeAndLevel)
{
    nelvo::brannoc::logic::objs_box_search_size.load();
    struct Case {
        const char* what;
        std::vector<Spec> objects;
        Point click;
        Names first;
        Names all;
    };
    const Case cases[] = {
        {"zero width and plane -1",
         {at("flat", 100, 100, 1, 0, "flat.png"), at("minus", 100, 100, 1, -1)}, Point(100, 100), {}, {}},
        // 250..550: its key lies 290 left of the click; the query starts
        // max_width (300) left of the box.
        {"the 300-wide object", {at("small", 700, 300), at("wide", 400, 100, 0, 0, "wide.png")},
         Point(540, 100), {"wide"}, {"wide"}},
        // 80..120: x = 120 overlaps nothing, but the corner (117.5, 102.5)
        // of the search square lies in the shape, a near hit.
        {"the right edge x = x1", {at("a", 100, 100)}, Point(120, 100), {}, {"a"}},
        // The lower exact hit is replaced, not kept as a near hit.
        {"levels 5 and 7", {at("l5", 100, 100, 5), at("l7", 100, 100, 7)}, Point(100, 100), {"l7"}, {"l7"}},
        {"levels 7 and 5", {at("l7", 100, 100, 7), at("l5", 100, 100, 5)}, Point(100, 100), {"l7"}, {"l7"}},
        // a (x0 80) comes before b (x0 85) in key order, though added later.
        {"equal levels", {at("b", 105, 100, 4), at("a", 100, 100, 4)}, Point(100, 100), {"a"}, {"a"}},
        {"planes 0 and 1", {at("p1", 100, 100, 9, 1), at("p0", 100, 100, 1, 0)}, Point(100, 100), {"p0"},
         {"p0", "p1"}},
        // n7 (101..141) and n9 (y 101..141) hold a corner of the square;
        // low (59..99) too, but it lies below the exact hit.
        {"near hits before an exact hit of their level",
         {at("e", 100, 100, 7), at("n7", 121, 100, 7), at("n9", 100, 121, 9), at("low", 79, 100, 3)},
         Point(100, 100), {"e"}, {"n9", "n7", "e"}},
        {"a point outside every window", {at("edge", 790, 100)}, Point(805, 100), {}, {}},
        {"an invisible placement", {at("hidden", 100, 100, 0, 0, "cup_b.png", false)}, Point(100, 100), {}, {}},
        // 2 × 2 shapes beside the click: no corner of the square lies in
        // either, but the book's picture overlaps it and the book is taken
        // by its box.
        {"taken by box", {at("book", 102, 100, 0, 0, "book.png"), at("cup", 98, 100, 0, 0, "cup_a.png")},
         Point(100, 100), {}, {"book"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene;
        auto& sizes = *scene.creator.shape_sizes;
        sizes["flat.png"] = Point(0, 40);
        sizes["wide.png"] = Point(300, 20);
        sizes["book.png"] = Point(2, 2);
        sizes["cup_a.png"] = Point(2, 2);
        for (const Spec& spec : c.objects)
            scene.add(spec.name, spec.presentation, spec.position, spec.level, spec.plane, spec.visible);
        scene.game.update(0);
        const SpatialIndex& index = scene.game.spatial_index();
        EXPECT_EQ(names(index.find_first(scene.game, c.click)), c.first);
        EXPECT_EQ(names(index.find_all(scene.game, c.click)), c.all);
    }
}

TEST(SpatialIndex, AMovedObjectIsRefiledByTheNextRebuild)
{
    Scene scene;
    auto obj = scene.add("cup", "cup_b.png", Point(100, 100), 1);
    scene.game.update(0);
    const auto* ranger = scene.game.spatial_index().ranger(0, 0);
    ASSERT_NE(ranger, nullptr);

    auto placement = obj->placement();
    placement.position = Point(300, 100);
    obj->set_placement(placement);
    // Until the rebuild the entry keeps the old rectangle, so a click at the
    // new place (280..320) finds nothing.
    ASSERT_EQ(ranger->size(), 1u);
    EXPECT_EQ(ranger->entries().begin()->second.rect, (SpatialIndex::Ranger::Rect{80, 80, 120, 120}));
    EXPECT_TRUE(names(scene.game.spatial_index().find_all(scene.game, Point(300, 100))).empty());

    scene.game.update(0);
    ASSERT_EQ(ranger->size(), 1u);
    EXPECT_EQ(ranger->entries().begin()->second.rect, (SpatialIndex::Ranger::Rect{280, 80, 320, 120}));
    EXPECT_EQ(names(scene.game.spatial_index().find_first(scene.game, Point(300, 100))), Names{"cup"});
    EXPECT_TRUE(names(scene.game.spatial_index().find_all(scene.game, Point(100, 100))).empty());
}

TEST(SpatialIndex, PlacementsOutsideTheGameAreNeitherFiledNorGrowTheTables)
{
    Scene scene;
    // The window (50, 20) and plane 1 at (10, 5) move the rectangle.
    scene.game.windows().window(0) = nelvo::brannoc::logic::LevelWindow(50, 20, 800, 600);
    scene.game.planes().plane(1)->set_position(Point(10, 5));
    auto good = scene.add("good", "cup_b.png", Point(100, 100), 0, 1);
    auto far_window = scene.add("far_window", "cup_b.png", Point(100, 100));
    auto placement = far_window->placement();
    placement.window_index = 0xFFFFFFF0u;
    far_window->set_placement(placement);
    auto far_plane = scene.add("far_plane", "cup_b.png", Point(100, 100), 0, 7);
    scene.creator.shapes = false;
    auto shapeless = scene.add("shapeless", "cup_b.png", Point(100, 100));

    // Scene point 50 + 10 + 100 = 160 (and 20 + 5 + 100 = 125): the box
    // 140..180 × 105..145 is filed in plane coordinates, 80..120.
    EXPECT_EQ(good->bounding_rect(), (Box{80, 80, 120, 120}));
    for (const auto& obj : {far_window, far_plane, shapeless})
        EXPECT_EQ(obj->bounding_rect(), (Box{0, 0, 0, 0})) << obj->name();
    EXPECT_EQ(shapeless->shape(), nullptr);

    scene.game.update(0);
    const SpatialIndex& index = scene.game.spatial_index();
    EXPECT_EQ(index.size(), 1u);
    EXPECT_TRUE(index.contains(good.get()));
    EXPECT_EQ(index.ranger(1, 0), nullptr);
    EXPECT_EQ(index.ranger(0, 7), nullptr);
    EXPECT_EQ(names(index.find_all(scene.game, Point(160, 125))), Names{"good"});
}

TEST(SpatialIndex, EntriesOfObjectsThatLeftTheListGo)
{
    Scene scene;
    auto a = scene.add("a", "cup_b.png", Point(100, 100));
    auto b = scene.add("b", "cup_b.png", Point(300, 100));
    SpatialIndex index;
    std::list<std::shared_ptr<Obj>> objects{a, b};
    index.rebuild(objects);
    EXPECT_EQ(index.size(), 2u);

    objects.pop_front();
    index.rebuild(objects);
    EXPECT_EQ(index.size(), 1u);
    EXPECT_FALSE(index.contains(a.get()));
    EXPECT_TRUE(names(index.find_all(scene.game, Point(100, 100))).empty());
    EXPECT_EQ(names(index.find_all(scene.game, Point(300, 100))), Names{"b"});

    index.erase(b.get());
    index.erase(b.get());  // a second erase is nothing
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.ranger(0, 0)->size(), 0u);
}

TEST(SpatialIndex, RecordIsTheVersionByteAndReadingEmptiesTheIndex)
{
    Scene scene;
    scene.add("a", "cup_b.png", Point(100, 100));
    scene.game.update(0);
    SpatialIndex index;
    index.rebuild(scene.game.objects());
    ASSERT_EQ(index.size(), 1u);

    nelvo::io::MemBuf buffer;
    {
        nelvo::io::OStream out(&buffer, nullptr);
        index.write(out);
    }
    EXPECT_EQ(buffer.str(), logic_tests::Bytes().u8(0).data());
    nelvo::io::IStream in(&buffer, nullptr);
    index.read(in);
    EXPECT_EQ(in.state(), 0u);
    EXPECT_EQ(index.size(), 0u);
    EXPECT_EQ(index.ranger(0, 0), nullptr);
}

} // namespace spatial_index_test
