// The level editor's object choice, re-reading, level switching, drawing
// order and the frame step's cursor, texts and pointer, through the desktop
// of the running game over the fixture of tests/data/editor: the demo's 40 ×
// 40 object pictures, the saw's anchored at (10, 30); the object records on
// plane 1 (anvil kettle.png at (100, 100) level 3, nail rose.png at (120,
// 110) level 5, kite cup.png at (140, 120) level 7).
#include "gui/editor/editor_interface.h"

#include "gui/editor/editor_fixture.h"
#include "gui/scene/obj_drawer.h"
#include "gui/scene/obj_renderer.h"
#include "logic/level_marking.h"
#include "nelvo/brisko/screen_system.h"
#include "nelvo/brisko/skin.h"
#include "support/image_fixtures.h"

#include "engine/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace editor_objects_test {

namespace {

using namespace editor_test;
using logic::Point;

class EditorObjectsThreads : public EditorThreads {
protected:
    void SetUp() override
    {
        EditorThreads::SetUp();
        play(core::LevelID(0, 0, 1), editor_level);
    }
    logic::AnimationKey& shown(int index) { return place(index)->current_placement(desktop()->game()); }
    // Selects the item of that text; false when the list has none.
    static bool pick(nelvo::brisko::ListBox& list, const std::u16string& text)
    {
        for (std::int32_t i = 0; i < list.count(); ++i) {
            if (list.item_text(i) == text) {
                list.SelectItem(i);
                return true;
            }
        }
        return false;
    }
    // The quad places its corners by subdividing itself, to a few
    // hundredths of a pixel.
    static void expect_corners(const logic::ObjDrawingParams& quad, const std::array<Point, 4>& corners)
    {
        for (unsigned i = 0; i < 4; ++i) {
            EXPECT_NEAR(quad.corner(i).x, corners[i].x, 0.05) << "corner " << i;
            EXPECT_NEAR(quad.corner(i).y, corners[i].y, 0.05) << "corner " << i;
        }
    }
    // The calls of text drawn in black with the skin's "DebugFont" at (x, y).
    static std::vector<std::string> text_calls(const std::u16string& text, int x, int y)
    {
        testing_support::RecordingImage target(800, 600);
        Vivra::Graphics g(&target);
        g.SetColor(Vivra::Color(0, 0, 0));
        g.SetFont(nelvo::brisko::skin()->font("DebugFont"));
        g.DrawString(text, x, y);
        return target.calls;
    }
    bool frame_shows(const std::vector<std::string>& part) const
    {
        return !part.empty() && std::search(calls.begin(), calls.end(), part.begin(), part.end()) != calls.end();
    }
    std::size_t count_of(const std::string& prefix) const
    {
        return std::size_t(std::count_if(calls.begin(), calls.end(),
                                         [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
    }
};

TEST_F(EditorObjectsThreads, ChoosingAnObjectRefitsTheQuadAndEmptyKeepsIt)
{
    edit();
    gui::EditorInterface& e = editor();
    e.select_place(place(0));  // the ball, on the default 128 × 128 quad
    const logic::ObjDrawingParams before = shown(0).object_quad;
    ASSERT_TRUE(pick(e.groups_list(), u"tools"));
    ASSERT_TRUE(pick(e.group_list(), u"<empty>"));
    EXPECT_EQ(place(0)->obj_name, "");
    EXPECT_EQ(shown(0).object_quad, before);

    // The saw's picture is 40 × 40 with the anchor (10, 30): (0.25, 0.75) of
    // its cel, so the quad runs from (−10, −30) to (30, 10).
    const std::size_t at = snapshots();
    ASSERT_TRUE(pick(e.group_list(), u"saw"));
    EXPECT_EQ(snapshots(), at + 1);
    EXPECT_EQ(place(0)->obj_name, "saw");
    EXPECT_EQ(shown(0).object_quad.size(), Point(40, 40));
    EXPECT_EQ(shown(0).object_quad.anchor(), Point(0.25f, 0.75f));
    expect_corners(shown(0).object_quad, {Point(-10, -30), Point(30, -30), Point(30, 10), Point(-10, 10)});

    // An undo takes the choice back.
    press(key_z);
    EXPECT_EQ(place(0)->obj_name, "");
    EXPECT_EQ(shown(0).object_quad, before);
}

TEST_F(EditorObjectsThreads, APlaceNamingNoDescriptionLeavesBothGroupListsUnselected)
{
    edit();
    gui::EditorInterface& e = editor();
    e.select_place(place(0));
    ASSERT_GE(e.groups_list().selected(), 0);
    ASSERT_GE(e.group_list().selected(), 0);
    place(2)->obj_name = "missing";
    e.select_place(place(2));
    EXPECT_EQ(e.groups_list().selected(), -1);
    EXPECT_EQ(e.group_list().selected(), -1);
}

TEST_F(EditorObjectsThreads, RereadingRefitsTheQuadsToGrownPicturesAndEmptiesTheDrawersCaches)
{
    edit();
    place(0)->obj_name = "saw";
    const auto renderer = editor().renderers().at(&*place(0)).lock();
    ASSERT_NE(renderer, nullptr);
    testing_support::RecordingImage target(800, 600);
    Vivra::Graphics g(&target);
    renderer->draw(&g);  // the saw's picture is now in the drawer's cache
    ASSERT_NE(renderer->drawer().cache_of("rose.png"), nullptr);

    // The picture grows to 80 × 60; the anchor (10, 30) stays: (0.125, 0.5).
    testing_support::PngSpec grown;
    grown.width = 80;
    grown.height = 60;
    grown.rows.assign(60, std::string(80 * 4, '\x7F'));
    {
        std::ofstream out(fs::path(state.program.path()) / "data" / "gui" / "objects" / "rose.png", std::ios::binary);
        out << testing_support::png_file(grown);
    }
    editor().on_reread_objs();
    EXPECT_EQ(place(0)->placements[0].object_quad.size(), Point(80, 60));
    expect_corners(place(0)->placements[0].object_quad,
                   {Point(-10, -30), Point(70, -30), Point(70, 30), Point(-10, 30)});
    EXPECT_EQ(renderer->drawer().cache_of("rose.png"), nullptr);
    // A place whose object has no picture keeps its quad.
    EXPECT_EQ(place(1)->placements[0].object_quad, logic::ObjDrawingParams());
}

TEST_F(EditorObjectsThreads, TheCurrentLevelIsNotLoadedAgainAnotherReplacesTheGameAndThePlaces)
{
    edit();
    gui::EditorInterface& e = editor();
    const logic::Game* game = &desktop()->game();
    const std::string attached = bytes_of(places());
    std::vector<std::shared_ptr<gui::PlaceRenderer>> old_renderers;
    for (const auto& entry : e.renderers())
        old_renderers.push_back(entry.second.lock());
    ASSERT_EQ(old_renderers.size(), 3u);

    const std::int32_t current = e.levels().selected();
    ASSERT_GE(current, 0);
    e.on_levels_select();
    EXPECT_EQ(&desktop()->game(), game);
    EXPECT_TRUE(desktop()->game().editing());
    EXPECT_EQ(bytes_of(places()), attached);
    for (const auto& renderer : old_renderers)
        EXPECT_NE(renderer->place(), nullptr);

    // Item 3: the dialog scene "first", a level without places. The
    // renderers of the old places go first, then the new game (editing off)
    // gives its places.
    const std::size_t history = snapshots();
    e.levels().set_selected(3);
    e.on_levels_select();
    EXPECT_EQ(desktop()->level_ref().file_name, dialog_level);
    EXPECT_EQ(desktop()->game().level_marking().name(), dialog_level);
    EXPECT_FALSE(desktop()->game().editing());
    for (const auto& renderer : old_renderers)
        EXPECT_EQ(renderer->place(), nullptr);
    EXPECT_TRUE(places().empty());
    EXPECT_EQ(e.selected_place(), places().end());
    EXPECT_TRUE(e.renderers().empty());
    // The history stays: an undo brings the old level's places back.
    EXPECT_EQ(snapshots(), history);
    EXPECT_TRUE(e.places_doc().can_undo());
}

TEST_F(EditorObjectsThreads, AnUndoAfterUpRestoresThePlacesLevelsButNotTheRecords)
{
    edit();
    // The ball's place, now the hammer (kettle.png, anchored at its corner) at (120, 120) on plane
    // 1, level 2: its rectangle (120, 120)–(160, 160) overlaps the anvil's
    // (100, 100)–(140, 140) at level 2. Up: just in front of it, at 3; the
    // nail and the kite make room.
    logic::AnimationKey& s = shown(0);
    place(0)->obj_name = "hammer";
    s.position = Point(120, 120);
    s.level = 2;
    s.plane_index = 1;
    editor().set_plane_for_testing(1);
    editor().select_place(place(0));
    auto& markings = desktop()->game().level_marking().markings();
    const auto record_level = [&](const char* name) {
        for (const auto& marking : markings)
            if (marking.name == name)
                return marking.states.at(0).placement.level;
        ADD_FAILURE() << "no record " << name;
        return -1;
    };
    ASSERT_EQ(record_level("anvil"), 2);
    ASSERT_EQ(record_level("nail"), 3);
    ASSERT_EQ(record_level("kite"), 4);

    editor().on_obj_up();
    EXPECT_EQ(shown(0).level, 3);
    EXPECT_EQ(record_level("anvil"), 2);
    EXPECT_EQ(record_level("nail"), 4);
    EXPECT_EQ(record_level("kite"), 5);

    press(key_z);
    EXPECT_EQ(shown(0).level, 2);
    EXPECT_EQ(record_level("nail"), 4);
    EXPECT_EQ(record_level("kite"), 5);
}

TEST_F(EditorObjectsThreads, MaskEditingShowsTheBrushCursorOffThePanelOnly)
{
    edit();
    press(key_m);
    ASSERT_EQ(editor().mode(), 2u);
    move(100, 100);
    editor_frame();
    EXPECT_EQ(system()->cursor(), 11);
    const auto panel = editor().position();
    move(panel.x + 10, panel.y + 10);
    editor_frame();
    EXPECT_EQ(system()->cursor(), 0);
}

TEST_F(EditorObjectsThreads, ThePanelsTextsAndColourLinesGoWithItTheMarkersStay)
{
    edit();
    press(key_plus);  // plane 2 of 3
    press(key_e);     // select
    move(300, 300);
    const auto skin_at = [](const char* child) {
        return nelvo::brisko::skin()->position(std::string(gui::editor_skin) + child);
    };
    const auto mode = skin_at("/mode_info");
    const auto plane = skin_at("/planes_info");
    const auto mode_text = text_calls(u"Mode (D,T,M,S,E): select", mode.x, mode.y);
    const auto plane_text = text_calls(u"Plane: 2 of 3", plane.x, plane.y);
    const auto count_text = text_calls(u"3", 600, 500);
    const std::string marker = "FillRect (397,247,6,6) #255,0,0,255 m0";  // the place at (400, 250)

    editor_frame();
    EXPECT_TRUE(frame_shows(mode_text));
    EXPECT_TRUE(frame_shows(plane_text));
    EXPECT_TRUE(frame_shows(count_text));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), marker), 1);
    // Two hue lines 204 wide: step 1530 / 204 = 7, so 219 lines each.
    EXPECT_EQ(count_of("DrawLine "), 2u * 219u);

    press(key_f6);
    ASSERT_FALSE(editor().is_visible());
    editor_frame();
    EXPECT_FALSE(frame_shows(mode_text));
    EXPECT_FALSE(frame_shows(plane_text));
    EXPECT_TRUE(frame_shows(count_text));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), marker), 1);
    EXPECT_EQ(count_of("DrawLine "), 0u);
}

TEST_F(EditorObjectsThreads, TheLastCursorFollowsThePointerWithEditingOff)
{
    ASSERT_FALSE(desktop()->game().editing());
    for (const auto& at : {nelvo::math::Point2<int>(123, 45), nelvo::math::Point2<int>(700, 580)}) {
        move(at.x, at.y);
        editor_frame();
        EXPECT_EQ(editor().last_cursor(), at);
        EXPECT_TRUE(calls.empty());
    }
}

} // namespace

} // namespace editor_objects_test
