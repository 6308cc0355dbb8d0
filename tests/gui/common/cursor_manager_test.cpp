#include "gui/common/cursor_manager.h"

#include "engine/graphics/Graphics.h"
#include "gui/picture_support.h"
#include "nelvo/brisko/config_value.h"
#include "nelvo/brisko/skin.h"
#include "support/config_guard.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/toolkit_skin.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace cursor_manager_test {


using nelvo::brannoc::CursorManager;
using view_test::pixel;
using Point = nelvo::math::Point2<int>;

namespace {

// The engine's cursor number is the test's; what the manager hands it is
// recorded.
class RecordingCursors : public CursorManager {
public:
    int engine = 0;
    std::vector<int> handed;

protected:
    int engine_cursor() const override { return engine; }
    void set_engine_cursor(int n) override { handed.push_back(n); }
};

struct Picture {
    int w, h;
    std::uint32_t argb;
};

// The fixture skin (hot spots of pointer, hand and dragging) and pictures
// made here: 4 × 4 in a colour of their own, lock 5 × 3, match missing.
class CursorManagerTest : public testing::Test {
protected:
    CursorManagerTest()
    {
        nelvo::brisko::set_image_loader_for_testing([this](const std::string& file) {
            const std::string name = file.substr(file.rfind('/') + 1);
            loads.push_back(name);
            const auto found = pictures.find(name);
            if (found == pictures.end())
                return std::shared_ptr<Vivra::Image>();
            return std::shared_ptr<Vivra::Image>(
                view_test::solid(found->second.w, found->second.h, found->second.argb));
        });
    }
    ~CursorManagerTest() override { nelvo::brisko::set_image_loader_for_testing(nullptr); }

    testing_support::ToolkitSkin skin{"cursors"};
    std::map<std::string, Picture> pictures{
        {"pointer", {4, 4, 0xFF000010}},  {"candle", {4, 4, 0xFF000020}},
        {"lock_open", {4, 4, 0xFF000030}}, {"lock", {5, 3, 0xFF000040}},
        {"magnify", {4, 4, 0xFF000050}},  {"attach", {4, 4, 0xFF000060}},
        {"turn_on", {4, 4, 0xFF000070}},  {"turn_off", {4, 4, 0xFF000080}},
        {"ghost_inside", {4, 4, 0xFF000090}}, {"ghost_outside", {4, 4, 0xFF0000A0}},
        {"hand", {4, 4, 0xFF0000B0}},     {"dragging", {4, 4, 0xFF0000C0}},
    };
    std::vector<std::string> loads;
};

// The w × h block at (x, y) has colour, and the pixels left of and below it
// are untouched.
void expect_block(Vivra::MemoryImage& screen, int x, int y, int w, int h, std::uint32_t colour)
{
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            EXPECT_EQ(pixel(screen, x + i, y + j), colour) << "at " << x + i << ", " << y + j;
    EXPECT_EQ(pixel(screen, x - 1, y), 0u);
    EXPECT_EQ(pixel(screen, x, y + h), 0u);
}

} // namespace

TEST(CursorManager, WithoutCustomCursorsEachKindShowsAnEngineCursor)
{
    // Kind −1 to 12: none, the arrow for pointer and ghost_outside, the
    // dragging hand for dragging, the hand for the rest.
    const int expected[] = {11, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 2};
    RecordingCursors cursors;
    for (int kind = -1; kind <= 12; ++kind)
        cursors.set_cursor(kind);
    EXPECT_EQ(cursors.handed, std::vector<int>(std::begin(expected), std::end(expected)));
    EXPECT_EQ(cursors.kind(), -1);  // the kind is only followed with custom cursors

    const std::pair<int, int> reverse[] = {{1, 11}, {2, 12}, {11, -1}, {7, 0}, {0, 0}, {-3, 0}};
    for (const auto& [engine, kind] : reverse)
        EXPECT_EQ(CursorManager::kind_from_engine_cursor(engine), kind) << engine;
}

TEST_F(CursorManagerTest, SwitchingOnLoadsEveryPictureWithItsHotSpot)
{
    RecordingCursors cursors;
    EXPECT_FALSE(cursors.enabled());
    cursors.set_enabled(true);
    EXPECT_TRUE(cursors.enabled());
    EXPECT_EQ(cursors.kind(), 0);
    EXPECT_EQ(cursors.current_hot_spot(), Point(1, 1));  // the skin's offset
    ASSERT_NE(cursors.current_image(), nullptr);
    EXPECT_EQ(cursors.current_image()->Width(), 4);

    struct Case {
        int kind;
        int expected_kind;
        bool picture;
        Point hot_spot;
    };
    const Case cases[] = {
        {5, 5, true, {2, 2}},    // no offset: the middle of 4 × 4
        {4, 4, true, {2, 1}},    // integer halves of 5 × 3
        {11, 11, true, {3, 0}},  // the skin's offset
        {2, 2, false, {0, 0}},   // match did not load: its kind shows nothing
        {-1, -1, false, {0, 0}},
        {13, -1, false, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        cursors.set_cursor(c.kind);
        EXPECT_EQ(cursors.kind(), c.expected_kind);
        EXPECT_EQ(cursors.current_image() != nullptr, c.picture);
        EXPECT_EQ(cursors.current_hot_spot(), c.hot_spot);
    }
    EXPECT_TRUE(cursors.handed.empty());  // the engine's cursor is left alone

    // Unchanged, nothing is loaded again; off and on again reloads all and
    // chooses the pointer.
    loads.clear();
    cursors.set_enabled(true);
    EXPECT_TRUE(loads.empty());
    cursors.set_cursor(5);
    cursors.set_enabled(false);
    EXPECT_EQ(cursors.kind(), 5);
    nelvo::brisko::skin()->clear_image_cache();
    cursors.set_enabled(true);
    EXPECT_FALSE(loads.empty());
    EXPECT_EQ(cursors.kind(), 0);
}

// A cursor without its picture is invisible; the log says which picture.
TEST_F(CursorManagerTest, APictureThatDoesNotLoadIsLoggedByName)
{
    testing_support::TempDir dir;
    testing_support::LogCapture log(dir / "log.txt");
    RecordingCursors cursors;
    cursors.set_enabled(true);
    const std::string text = log.text();
    EXPECT_NE(text.find("'data/gui/cursors/match' cannot be loaded"), std::string::npos) << text;
    EXPECT_EQ(text.find("cursors/pointer"), std::string::npos) << text;
}

TEST_F(CursorManagerTest, DrawsThePictureAtThePositionLessTheHotSpot)
{
    RecordingCursors cursors;
    auto screen = view_test::solid(32, 32, 0);
    auto draw = [&] {
        screen = view_test::solid(32, 32, 0);
        Vivra::Graphics g(screen.get());
        cursors.draw(&g);
    };
    cursors.set_cursor_pos({10, 10});

    // Off: nothing, whatever the kind.
    cursors.set_cursor(5);
    draw();
    EXPECT_TRUE(view_test::untouched(*screen));

    cursors.set_enabled(true);
    cursors.set_cursor(5);
    draw();
    expect_block(*screen, 8, 8, 4, 4, 0xFF000050);

    struct Case {
        int engine;
        Point at;
        std::uint32_t colour;
    };
    // An engine cursor of its own shows its picture: 2 dragging (hot spot
    // (0, 3)), 1 hand ((3, 0)), 7 the pointer ((1, 1)); 11 leaves the kind.
    const Case cases[] = {
        {2, {10, 7}, 0xFF0000C0},
        {1, {7, 10}, 0xFF0000B0},
        {7, {9, 9}, 0xFF000010},
        {11, {8, 8}, 0xFF000050},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engine);
        cursors.engine = c.engine;
        draw();
        expect_block(*screen, c.at.x, c.at.y, 4, 4, c.colour);
    }

    // A kind without a picture draws nothing of its own.
    cursors.engine = 0;
    cursors.set_cursor(2);
    draw();
    EXPECT_TRUE(view_test::untouched(*screen));
}

TEST_F(CursorManagerTest, TheDebugCrossMarksTheExactPosition)
{
    testing_support::ConfigGuard config;
    config.set("debug/@cursor_pos", true, nelvo::brannoc::g_debug_cursor_pos);
    RecordingCursors cursors;
    cursors.set_enabled(true);
    cursors.set_cursor(-1);
    cursors.set_cursor_pos(16, 12);
    auto screen = view_test::solid(32, 32, 0);
    Vivra::Graphics g(screen.get());
    cursors.draw(&g);
    for (int d = -4; d <= 4; ++d) {
        EXPECT_EQ(pixel(*screen, 16 + d, 12), 0xFF000000u) << d;
        EXPECT_EQ(pixel(*screen, 16, 12 + d), 0xFF000000u) << d;
    }
    EXPECT_EQ(pixel(*screen, 15, 11), 0u);
    EXPECT_EQ(pixel(*screen, 22, 12), 0u);
    EXPECT_EQ(pixel(*screen, 16, 18), 0u);
}

} // namespace cursor_manager_test
