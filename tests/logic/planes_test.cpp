/*
 * Checks how planes wider than the screen scroll, how planes and windows convert between their own
 * and level coordinates, and how both kinds of list are written to and read from a stream. The
 * scrolling and centring expectations are worked out for a fixed screen size, which the fixture
 * loads before the test body runs. The stream tests write into a memory buffer, compare raw bytes
 * where the layout matters, then load into another list and compare the contents.
 */
#include "logic/planes.h"

#include "record_bytes.h"
#include "logic/settings.h"
#include "nelvo/brisko/config.h"
#include "nelvo/io/factory.h"
#include "nelvo/io/membuf.h"
#include "nelvo/io/shared.h"
#include "nelvo/io/stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace planes_test {

using logic_tests::Bytes;
using nelvo::brannoc::logic::LevelWindow;
using nelvo::brannoc::logic::Plane;
using nelvo::brannoc::logic::PlaneList;
using nelvo::brannoc::logic::Point;
using nelvo::brannoc::logic::WindowList;
using nelvo::io::IStream;
using nelvo::io::MemBuf;
using nelvo::io::OStream;

namespace {

// The scroll limits and centred positions depend on the screen settings, so these must be loaded
// before a plane list is used.
class Planes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The screen the cases are laid out for: the default 800 × 600.
        nelvo::brannoc::logic::screen_lx.load();
        nelvo::brannoc::logic::screen_ly.load();
        // A fatal failure here keeps the test body from running, so a different screen width shows
        // up as one clear failure and not as many wrong positions.
        ASSERT_EQ(nelvo::brannoc::logic::screen_lx.value(), 800);
    }

    // Planes are 600 high and start at (0, 5); afterwards the first alone is moved to first_x. At
    // least one width is needed, because plane(0) is used without a null check.
    static PlaneList planes(std::initializer_list<float> widths, float first_x)
    {
        PlaneList list;
        for (float w : widths)
            list.add(std::make_shared<Plane>(Point(0, 5), Point(w, 600)));
        list.plane(0)->set_position(Point(first_x, 5));
        return list;
    }
};

} // namespace

TEST_F(Planes, FirstPlaneScrollsWithinTheScreen)
{
    // The step is subtracted from x, and x has to stay between lx - w and 0. For width 1600 the
    // lower end is 800 - 1600 = -800, so from -750 a step of 100 is cut to 50. For width 600 the
    // lower end is 200, above 0, and that bound wins: the limit is 0 - 200 = -200, which puts the
    // plane at 200.
    struct Case {
        float width, x, dx, limit, x_after;
    };
    const Case cases[] = {
        {1600, 0, 100, 100, -100},
        {1600, -750, 100, 50, -800},
        {1600, 0, -50, 0, 0},
        {1600, -800, 10, 0, -800},
        {1600, -100, -30, -30, -70},
        // Narrower than the screen: pinned to lx - w.
        {600, 0, 10, -200, 200},
    };
    for (const Case& c : cases) {
        PlaneList list = planes({c.width}, c.x);
        EXPECT_FLOAT_EQ(list.scroll_limit(c.dx), c.limit);
        list.scroll(c.dx);
        EXPECT_FLOAT_EQ(list.plane(0)->position().x, c.x_after);
        EXPECT_FLOAT_EQ(list.plane(0)->position().y, 5);
    }
}

// A plane moves by its own spare width relative to that of the first. The spare widths are 800,
// 400 and 0, so a step of 100 moves the planes by 100, 50 and 0.
TEST_F(Planes, OtherPlanesFollowInProportion)
{
    PlaneList list = planes({1600, 1200, 800}, 0);
    list.scroll(100);
    EXPECT_FLOAT_EQ(list.plane(0)->position().x, -100);
    EXPECT_FLOAT_EQ(list.plane(1)->position().x, -50);
    EXPECT_FLOAT_EQ(list.plane(2)->position().x, 0);
}

// With a first plane of exactly 800 the spare width is 0, and a plain ratio would divide zero by
// zero. The NaN check guards against that reaching the other positions.
TEST_F(Planes, ScreenWideFirstPlaneLeavesTheOthersInPlace)
{
    PlaneList list = planes({800, 1600, 1200}, 0);
    list.scroll(100);
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FALSE(std::isnan(list.plane(i)->position().x)) << i;
        EXPECT_EQ(list.plane(i)->position().x, 0) << i;
    }
    // An empty list accepts scrolling, and an index past the end gives a null plane.
    PlaneList empty;
    empty.scroll(10);
    EXPECT_EQ(empty.scroll_limit(10), 0);
    EXPECT_EQ(empty.plane(0), nullptr);
    EXPECT_EQ(list.plane(3), nullptr);
}

// Centring takes half the difference to the screen: (800 - 1600) / 2 = -400 and (600 - 700) / 2 =
// -50. Going to level coordinates adds that position, and coming back subtracts it.
TEST_F(Planes, NewPlanesStartCentredAndMapPoints)
{
    PlaneList list;
    list.add_centred(Point(1600, 700));
    const Plane& plane = *list.plane(0);
    EXPECT_EQ(plane.position(), Point(-400, -50));
    EXPECT_EQ(plane.to_level(Point(10, 20)), Point(-390, -30));
    EXPECT_EQ(plane.from_level(Point(-390, -30)), Point(10, 20));

    // The window adds its origin (100, 200) on top of the plane's offset: -390 + 100 = -290 and
    // -30 + 200 = 170. Its size has no part in the mapping.
    LevelWindow window(100, 200, 50, 60);
    EXPECT_EQ(window.to_level(plane.to_level(Point(10, 20))), Point(-290, 170));
    EXPECT_EQ(window.from_level(Point(110, 220)), Point(10, 20));
}

// Sharing has to survive saving: pointers to one plane must come back as pointers to one plane,
// both inside the list and beside it in the stream.
TEST_F(Planes, PlaneListWritesASharedPlaneOnce)
{
    auto shared = std::make_shared<Plane>(Point(1, 2), Point(3, 4));
    PlaneList list;
    list.add(shared);
    list.add(shared);
    list.add(std::make_shared<Plane>(Point(5, 6), Point(7, 8)));

    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        list.save(out);
        out << shared;  // held elsewhere in the same stream
        EXPECT_EQ(out.state(), 0u);
    }
    // One plane body: the second mention is only references.
    std::string bytes = buffer.str();
    std::string body = Bytes().u8(0).f32(1).f32(2).f32(3).f32(4).data();
    EXPECT_NE(bytes.find(body), std::string::npos);
    // The search resumes one byte after the first match. If the body were missing, npos + 1 would
    // wrap to 0 and this check would pass anyway, which is why the presence check comes first.
    EXPECT_EQ(bytes.find(body, bytes.find(body) + 1), std::string::npos);

    PlaneList back;
    std::shared_ptr<Plane> elsewhere;
    {
        // Reading follows the order of writing, list first and single pointer second, through one
        // stream, so the later reference can resolve to a plane already read.
        IStream in(&buffer, nullptr);
        back.load(in);
        in >> elsewhere;
        EXPECT_EQ(in.state(), 0u);
    }
    ASSERT_EQ(back.size(), 3u);
    EXPECT_EQ(back.shared_plane(0), back.shared_plane(1));
    EXPECT_EQ(back.shared_plane(0), elsewhere);
    EXPECT_NE(back.shared_plane(0), back.shared_plane(2));
    EXPECT_EQ(back.plane(0)->position(), Point(1, 2));
    EXPECT_EQ(back.plane(0)->dimensions(), Point(3, 4));
    EXPECT_EQ(back.plane(2)->dimensions(), Point(7, 8));
}

// The lookup key is the full type name including the word "class", so renaming or moving the type
// changes the key.
TEST(PlaneFactory, IsRegisteredUnderItsTypeName)
{
    nelvo::AbstractFactory* factory = nelvo::find_factory("class nelvo::brannoc::logic::Plane");
    ASSERT_NE(factory, nullptr);
}

// Both ends of a window count as inside: 390 belongs to the first window and 800 = 410 + 390 to
// the second. The gap at 400, points just outside and an empty list give -1.
TEST(Windows, WindowIndexCountsEdgesAsInside)
{
    WindowList windows;
    EXPECT_EQ(windows.window_index(Point(0, 0)), -1);
    windows.add(LevelWindow(0, 0, 390, 600));
    windows.add(LevelWindow(410, 0, 390, 600));
    struct Case {
        Point point;
        int index;
    };
    const Case cases[] = {
        {{0, 0}, 0}, {{390, 600}, 0}, {{390, 300}, 0}, {{400, 300}, -1},
        {{410, 0}, 1}, {{800, 600}, 1}, {{800.5f, 10}, -1}, {{10, -0.5f}, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(windows.window_index(c.point), c.index) << c.point.x << "," << c.point.y;
}

// The count may stand directly after the leading byte or follow a mark that announces it. Saving
// two windows uses the direct form, while loading has to accept both.
TEST(Windows, ListRoundTripsAndTakesTheLongCountMark)
{
    WindowList windows;
    windows.add(LevelWindow(1, 2, 3, 4));
    windows.add(LevelWindow(400, 0, 400, 600));
    Bytes window0 = Bytes().u8(0).f32(1).f32(2).f32(3).f32(4);
    Bytes window1 = Bytes().u8(0).f32(400).f32(0).f32(400).f32(600);

    MemBuf buffer;
    {
        OStream out(&buffer, nullptr);
        windows.save(out);
    }
    EXPECT_EQ(buffer.str(), Bytes().u8(0).u32(2).append(window0).append(window1).data());

    const std::string marked = Bytes().u8(0).u32(0xFFFFFFFEu).u32(2).append(window0).append(window1).data();
    for (const std::string& bytes : {buffer.str(), marked}) {
        MemBuf in_buffer;
        in_buffer.sputn(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        IStream in(&in_buffer, nullptr);
        WindowList back;
        // This window must be gone after loading, which shows that load replaces the contents and
        // does not append.
        back.add(LevelWindow(9, 9, 9, 9));
        back.load(in);
        EXPECT_EQ(in.state(), 0u);
        EXPECT_EQ(back.windows(), windows.windows());
    }

    // A count beyond the data: the windows read stay, the stream fails.
    const std::string short_bytes = Bytes().u8(0).u32(1000).append(window0).data();
    MemBuf short_buffer;
    short_buffer.sputn(short_bytes.data(), static_cast<std::streamsize>(short_bytes.size()));
    IStream in(&short_buffer, nullptr);
    // With stream exceptions switched off, the failed read can be examined through the state bits.
    in.set_exceptions(0);
    WindowList back;
    back.load(in);
    EXPECT_NE(in.state() & nelvo::io::Stream::fail, 0u);
    // The count promises 1000 windows but the data holds one, so the list must end up with what
    // was read and not with the promised size.
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back.window(0), LevelWindow(1, 2, 3, 4));
}

} // namespace planes_test
